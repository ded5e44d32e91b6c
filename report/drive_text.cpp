/*
 * Trims a raw drive string at both ends, then masks unprintable bytes in what remains; a string of
 * padding alone comes back empty.
 */
#include "report/drive_text.h"

namespace report {

std::string DriveText(std::string_view raw)
{
    // The explicit length keeps the zero byte in the set.
    constexpr std::string_view kPadding(" \0", 2);
    const std::size_t begin = raw.find_first_not_of(kPadding);
    if (begin == std::string_view::npos) {
        return {};
    }
    std::string text(raw.substr(begin, raw.find_last_not_of(kPadding) - begin + 1));
    for (char& c : text) {
        // Bytes from 0x80 up are caught whether char is signed (below blank) or unsigned (above
        // '~').
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return text;
}

}  // namespace report
