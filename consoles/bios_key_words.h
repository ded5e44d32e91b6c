// Key words of the PC BIOS keyboard service (scan code << 8 | character) for
// the keys a terminal delivers through ncurses.
#pragma once

#include <cstdint>
#include <optional>

namespace consoles {

// A character the terminal sent (isKeyCode false) or an ncurses KEY_ code
// (isKeyCode true). Keys without a PC counterpart give nothing.
std::optional<uint16_t> BiosKeyWord(int key, bool isKeyCode);

}  // namespace consoles
