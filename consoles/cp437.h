// Code page 437 glyphs as UTF-8, for every one of the 256 codes, so that no
// byte of the text buffer ever reaches a terminal or a file raw.
#pragma once

#include <cstdint>

namespace consoles {

// The UTF-8 encoding of the glyph the VGA text mode draws for a code.
const char* Cp437ToUtf8(uint8_t code);

// The letter of the VT100 line-drawing character that is this very glyph
// ('a' for the medium shade, 'q' for a single horizontal line), or 0 when
// the set has none: a double frame, say, is never drawn as a single one.
char Cp437LineDrawingLetter(uint8_t code);

}  // namespace consoles
