// Key hints on the status line (row 25): key names in red on grey, their
// meanings in black on grey.
#pragma once

#include <cstdint>

namespace statuskeys {

inline constexpr uint8_t kKeyNameAttr = 0x74;
inline constexpr uint8_t kKeyMeaningAttr = 0x70;

// Writes the text from (x, 25) in the attribute.
void WriteAt(uint8_t x, uint8_t attribute, const char* text);

// "ENTER Yes" and "ESC No", the keys of a yes-or-no question.
void WriteYesNoKeys();

}  // namespace statuskeys
