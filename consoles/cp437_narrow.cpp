#include "consoles/cp437_narrow.h"

#include <array>
#include <string_view>

namespace consoles {
namespace {

// The stand-ins, 32 codes a row: a letter for its accented or Greek
// look-alike, '+' '-' '=' '|' for frames, '#' for shades and blocks.
constexpr std::string_view kStandIns =
    " oo****.#o#*****><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFOOd8fen=+><||/~o..vn2# ";
static_assert(kStandIns.size() == 256);

struct LineDrawingGlyph {
    uint8_t code;
    char letter;
};

// Double and mixed frames take the single line of the same shape.
constexpr LineDrawingGlyph kLineDrawing[] = {
    {0x04, '`'},  // ♦ diamond
    {0x07, '~'},  // • bullet
    {0x10, '+'},  // ► right arrow
    {0x11, ','},  // ◄ left arrow
    {0x18, '-'},  // ↑ up arrow
    {0x19, '.'},  // ↓ down arrow
    {0x1A, '+'},  // → right arrow
    {0x1B, ','},  // ← left arrow
    {0x1E, '-'},  // ▲ up arrow
    {0x1F, '.'},  // ▼ down arrow
    {0x9C, '}'},  // £ pound sign
    {0xB0, 'h'},  // ░ board of squares
    {0xB1, 'a'},  // ▒ checker board
    {0xB2, 'a'},  // ▓ checker board
    {0xB3, 'x'},  // │
    {0xB4, 'u'},  // ┤
    {0xB5, 'u'},  // ╡
    {0xB6, 'u'},  // ╢
    {0xB7, 'k'},  // ╖
    {0xB8, 'k'},  // ╕
    {0xB9, 'u'},  // ╣
    {0xBA, 'x'},  // ║
    {0xBB, 'k'},  // ╗
    {0xBC, 'j'},  // ╝
    {0xBD, 'j'},  // ╜
    {0xBE, 'j'},  // ╛
    {0xBF, 'k'},  // ┐
    {0xC0, 'm'},  // └
    {0xC1, 'v'},  // ┴
    {0xC2, 'w'},  // ┬
    {0xC3, 't'},  // ├
    {0xC4, 'q'},  // ─
    {0xC5, 'n'},  // ┼
    {0xC6, 't'},  // ╞
    {0xC7, 't'},  // ╟
    {0xC8, 'm'},  // ╚
    {0xC9, 'l'},  // ╔
    {0xCA, 'v'},  // ╩
    {0xCB, 'w'},  // ╦
    {0xCC, 't'},  // ╠
    {0xCD, 'q'},  // ═
    {0xCE, 'n'},  // ╬
    {0xCF, 'v'},  // ╧
    {0xD0, 'v'},  // ╨
    {0xD1, 'w'},  // ╤
    {0xD2, 'w'},  // ╥
    {0xD3, 'm'},  // ╙
    {0xD4, 'm'},  // ╘
    {0xD5, 'l'},  // ╒
    {0xD6, 'l'},  // ╓
    {0xD7, 'n'},  // ╫
    {0xD8, 'n'},  // ╪
    {0xD9, 'j'},  // ┘
    {0xDA, 'l'},  // ┌
    {0xDB, '0'},  // █ block
    {0xDC, '0'},  // ▄ block
    {0xDD, '0'},  // ▌ block
    {0xDE, '0'},  // ▐ block
    {0xDF, '0'},  // ▀ block
    {0xE3, '{'},  // π
    {0xF1, 'g'},  // ± plus-minus
    {0xF2, 'z'},  // ≥
    {0xF3, 'y'},  // ≤
    {0xF8, 'f'},  // ° degree
    {0xF9, '~'},  // ∙ bullet
    {0xFA, '~'},  // · bullet
};

constexpr std::array<NarrowGlyph, 256> kGlyphs = [] {
    std::array<NarrowGlyph, 256> glyphs{};
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        glyphs[code].standIn = kStandIns[code];
    }
    for (const LineDrawingGlyph& glyph : kLineDrawing) {
        glyphs[glyph.code].lineDrawing = glyph.letter;
    }
    return glyphs;
}();

}  // namespace

NarrowGlyph Cp437ToNarrow(uint8_t code) { return kGlyphs[code]; }

}  // namespace consoles
