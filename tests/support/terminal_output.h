// What the terminal console writes to a terminal: a child process opens the
// console under a 100 x 30 pseudo-terminal of the given type, draws, and
// closes it; every byte it wrote is kept.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "consoles/terminal_console.h"

namespace support {

// Empty when no pseudo-terminal could be had or the console did not open.
std::optional<std::string> TerminalOutput(const char* term,
                                          const std::function<void(consoles::TerminalConsole&)>& draw);

// Puts one cell into the console's text buffer.
void PutConsoleCell(consoles::TerminalConsole& console, int column, int row, uint8_t code,
                    uint8_t attribute);

}  // namespace support
