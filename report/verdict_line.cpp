/*
 * Builds the lines from the finished JSON report rather than from the recorder. A drive with tests
 * gets its identity followed by the outcome of its last test; if no drive yields a line, the
 * meaning of the exit code, where the report has one, fills a single line. Required fields are
 * read with at(), which throws when they are absent.
 */
#include "report/verdict_line.h"

namespace report {

namespace {

std::string Identity(const Json& drive)
{
    std::string text = "drive " + std::to_string(drive.at("position").get<int>());
    // A drive without a model shows its position alone; one with a model must have a serial too.
    if (drive.contains("model")) {
        text +=
            "  " + drive.at("model").get<std::string>() + "  " + drive.at("serial").get<std::string>();
    }
    return text;
}

std::string BadBlockList(const Json& drive)
{
    std::string list;
    for (const Json& test : drive.at("tests")) {
        for (const Json& block : test.at("bad_blocks")) {
            // The separator depends on the list so far: 500 and 600 give " (LBA 500, 600)", no
            // blocks give nothing.
            list += (list.empty() ? "" : ", ") + std::to_string(block.at("lba").get<uint64_t>());
        }
    }
    return list.empty() ? list : " (LBA " + list + ")";
}

std::string Outcome(const Json& drive)
{
    // The caller must have checked that there is a test. The last one gives the outcome, while the
    // bad blocks come from all tests of the drive.
    const Json& last = drive.at("tests").back();
    const std::string test = last.at("test") == "quick" ? "QUICK TEST" : "COMPREHENSIVE TEST";
    // Checked first, so an aborted test shows no code even if it has one.
    if (last.at("aborted").get<bool>()) {
        return "ABORTED  " + test + " stopped by the user (F10)";
    }
    if (!last.contains("code")) {
        return "NO RESULT  " + test + " recorded no outcome";
    }
    return last.at("status").get<std::string>() + " " + last.at("code").get<std::string>() + "  " +
           last.at("meaning").get<std::string>() + BadBlockList(drive);
}

}  // namespace

std::vector<std::string> VerdictLines(const Json& report)
{
    std::vector<std::string> lines;
    for (const Json& drive : report.at("drives")) {
        if (!drive.at("tests").empty()) {
            lines.push_back(Identity(drive) + "  " + Outcome(drive));
        }
    }
    const Json& run = report.at("run");
    if (lines.empty() && run.contains("exit_meaning")) {
        // Stands when the report lists no drive at position 0.
        std::string identity = "drive 0";
        for (const Json& drive : report.at("drives")) {
            if (drive.at("position") == 0) {
                identity = Identity(drive);
            }
        }
        lines.push_back(identity + "  NOT TESTED  exit code " +
                        std::to_string(run.at("exit_code").get<int>()) + ": " +
                        run.at("exit_meaning").get<std::string>());
    }
    return lines;
}

}  // namespace report
