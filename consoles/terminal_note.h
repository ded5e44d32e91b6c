// A line of the launcher's own beside HDVX's 80 x 25 screen, which it never
// touches: on the terminal's row below the screen when the terminal has one,
// and on the terminal's status line (most often its title) when terminfo
// says that it has one. Used while the terminal console holds the terminal.
#pragma once

#include <string>

namespace consoles {

// The note as it may reach the terminal: every byte outside printable ASCII
// becomes '?', so no escape sequence of a file name ever does.
std::string PrintableNote(const std::string& note);

// Draws the note on the row below the screen (clipped to the width) and on
// the status line; an empty note draws nothing.
void DrawTerminalNote(const std::string& note);

// Empties the status line again before the terminal is given back.
void ClearTerminalStatusLine();

}  // namespace consoles
