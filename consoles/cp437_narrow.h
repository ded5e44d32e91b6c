// Code page 437 on a terminal that gets no UTF-8 (no UTF-8 locale is
// installed): frames, shades, blocks, arrows and the few symbols of the
// terminal's line-drawing set come from that set, through the letters that
// index ncurses' ACS capabilities (acsc); every glyph also has a printable
// ASCII stand-in for a terminal whose set lacks it. docs/terminal-glyphs.md
// lists them.
#pragma once

#include <cstdint>

namespace consoles {

struct NarrowGlyph {
    // The VT100 letter of the line-drawing character ('l' for a top left
    // corner, 'q' for a horizontal line), or 0 when the set has none.
    char lineDrawing = 0;
    // A printable ASCII character, 0x20 to 0x7E.
    char standIn = ' ';
};

NarrowGlyph Cp437ToNarrow(uint8_t code);

}  // namespace consoles
