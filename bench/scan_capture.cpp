/*
 * Turns a capture into text and back, so that it can pass between programs. The first line holds
 * four numbers, the two flags as 0 or 1, and each later line holds one port access. Parsing gives
 * nullopt for a bad header, an unreadable access line or no accesses.
 */
#include "bench/scan_capture.h"

#include <sstream>

namespace bench {

std::string CaptureText(const ScanCapture& capture)
{
    std::string text = std::to_string(capture.passed) + " " + std::to_string(capture.lba48) + " " +
                       std::to_string(capture.commands) + " " +
                       std::to_string(capture.verifyCommands) + "\n";
    for (const PortAccess& access : capture.accesses) {
        text += TraceLine(access) + "\n";
    }
    return text;
}

std::optional<ScanCapture> ParseCapture(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    ScanCapture capture;
    // Extraction also fails on a flag other than 0 or 1; text after the fourth number is ignored.
    if (!std::getline(in, line) ||
        !(std::istringstream(line) >> capture.passed >> capture.lba48 >> capture.commands >>
          capture.verifyCommands)) {
        return std::nullopt;
    }
    while (std::getline(in, line)) {
        const std::optional<PortAccess> access = ParseTraceLine(line);
        if (!access) {
            return std::nullopt;
        }
        capture.accesses.push_back(*access);
    }
    if (capture.accesses.empty()) {
        return std::nullopt;
    }
    return capture;
}

}  // namespace bench
