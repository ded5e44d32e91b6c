// Whether the terminal, sent UTF-8, still draws its line-drawing set when
// switched to it. The Linux console ignores the switch in UTF-8 mode, and
// screen and tmux entries say the same of themselves (their U8 capability):
// there a glyph goes out as Unicode. The rule is ncurses' own for its ACS
// characters, NCURSES_NO_UTF8_ACS included; it is taken only where it keeps
// the set out.
#pragma once

namespace consoles {

// After ncurses has set the terminal up.
bool TerminalDrawsLineDrawingInUtf8();

}  // namespace consoles
