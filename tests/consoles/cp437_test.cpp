// The glyphs of code page 437 that the VT100 line-drawing set has too: each
// is that very glyph, never a look-alike.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "consoles/cp437.h"

namespace {

// The VT100 line-drawing set, letter by letter, as Unicode draws it.
const std::map<char, std::string> kVt100LineDrawing = {
    {'`', "◆"}, {'a', "▒"}, {'f', "°"}, {'g', "±"}, {'j', "┘"}, {'k', "┐"}, {'l', "┌"},
    {'m', "└"}, {'n', "┼"}, {'o', "⎺"}, {'p', "⎻"}, {'q', "─"}, {'r', "⎼"}, {'s', "⎽"},
    {'t', "├"}, {'u', "┤"}, {'v', "┴"}, {'w', "┬"}, {'x', "│"}, {'y', "≤"}, {'z', "≥"},
    {'{', "π"}, {'|', "≠"}, {'}', "£"}, {'~', "·"}};

TEST(Cp437LineDrawing, EveryLetterDrawsTheCodesOwnGlyph)
{
    int letters = 0;
    for (int code = 0; code < 256; ++code) {
        const char letter = consoles::Cp437LineDrawingLetter(static_cast<uint8_t>(code));
        if (letter == 0) {
            continue;
        }
        ++letters;
        ASSERT_EQ(kVt100LineDrawing.count(letter), 1u) << "code " << code;
        EXPECT_EQ(kVt100LineDrawing.at(letter), consoles::Cp437ToUtf8(static_cast<uint8_t>(code)))
            << "code " << code;
    }
    EXPECT_EQ(letters, 19);
}

TEST(Cp437LineDrawing, ShadeAndSingleFramesHaveALetterDoubleFramesAndOtherShadesNone)
{
    const struct {
        uint8_t code;
        char letter;
    } cases[] = {{0xB1, 'a'}, {0xC4, 'q'}, {0xB3, 'x'}, {0xDA, 'l'}, {0xD9, 'j'},
                 {0xC5, 'n'}, {0xB0, 0},   {0xB2, 0},   {0xCD, 0},   {0xBA, 0},
                 {0xC9, 0},   {0xDB, 0},   {0x04, 0},   {0xF9, 0},   {'a', 0}};
    for (const auto& entry : cases) {
        EXPECT_EQ(consoles::Cp437LineDrawingLetter(entry.code), entry.letter)
            << "code " << int(entry.code);
    }
}

}  // namespace
