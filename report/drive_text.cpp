#include "report/drive_text.h"

namespace report {

std::string DriveText(std::string_view raw)
{
    const std::size_t end = raw.find_last_not_of(std::string_view(" \0", 2));
    std::string text(raw.substr(0, end == std::string_view::npos ? 0 : end + 1));
    for (char& c : text) {
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return text;
}

}  // namespace report
