// Answers from the environment and the terminal's entry in turn, where each check can only refuse
// and the name decides last.
#define NCURSES_WIDECHAR 1
#include "consoles/utf8_line_drawing.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string_view>

namespace consoles {

bool TerminalDrawsLineDrawingInUtf8()
{
    const char* refused = std::getenv("NCURSES_NO_UTF8_ACS");
    if (refused != nullptr && std::atoi(refused) != 0) {
        return false;
    }
    // -1 when the entry has no such number.
    if (tigetnum("U8") > 0) {
        return false;
    }
    const char* term = std::getenv("TERM");
    const std::string_view name = term != nullptr ? term : "";
    // An unset TERM passes as an empty name; linux counts anywhere in the name, screen and tmux
    // only at its start.
    return name.find("linux") == std::string_view::npos && !name.starts_with("screen") &&
           !name.starts_with("tmux");
}

}  // namespace consoles
