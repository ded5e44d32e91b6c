// Code page 437 without UTF-8: frames, shades, blocks and arrows in the
// terminal's line-drawing set (the VT100 letters of ncurses' ACS
// capabilities), a printable ASCII stand-in for every code.
#include <gtest/gtest.h>

#include <string>

#include "consoles/cp437_narrow.h"

namespace {

// The letters of the line-drawing characters ncurses knows (its acs_map).
const std::string kAcsLetters = "`afgjklmnopqrstuvwxyz{|}~+,-.0hi";

TEST(Cp437Narrow, FramesShadesBlocksAndArrowsComeFromTheLineDrawingSet)
{
    // The set has single lines only, so a double frame shares the letters of the single one: 0xC9
    // and 0xDA both expect 'l'. Medium and dark shade share 'a' in the same way, and the full and
    // lower half blocks share '0'.
    const struct {
        uint8_t code;
        char letter;
        const char* glyph;
    } cases[] = {
        {0xDA, 'l', "single top left"},
        {0xBF, 'k', "single top right"},
        {0xC0, 'm', "single bottom left"},
        {0xD9, 'j', "single bottom right"},
        {0xC4, 'q', "single horizontal"},
        {0xB3, 'x', "single vertical"},
        {0xC9, 'l', "double top left"},
        {0xBB, 'k', "double top right"},
        {0xC8, 'm', "double bottom left"},
        {0xBC, 'j', "double bottom right"},
        {0xCD, 'q', "double horizontal"},
        {0xBA, 'x', "double vertical"},
        {0xC3, 't', "tee right"},
        {0xB4, 'u', "tee left"},
        {0xC2, 'w', "tee down"},
        {0xC1, 'v', "tee up"},
        {0xC5, 'n', "cross"},
        {0xCE, 'n', "double cross"},
        {0xB0, 'h', "light shade"},
        {0xB1, 'a', "medium shade"},
        {0xB2, 'a', "dark shade"},
        {0xDB, '0', "full block"},
        {0xDC, '0', "lower half block"},
        {0x18, '-', "up arrow"},
        {0x19, '.', "down arrow"},
        {0x1A, '+', "right arrow"},
        {0x1B, ',', "left arrow"},
        {0x10, '+', "right triangle"},
        {0x11, ',', "left triangle"},
        {0x1E, '-', "up triangle"},
        {0x1F, '.', "down triangle"},
        {0xF8, 'f', "degree"},
        {0xF1, 'g', "plus-minus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyph);
        EXPECT_EQ(consoles::Cp437ToNarrow(c.code).lineDrawing, c.letter);
    }
}

// The 40 codes from 0xB3 to 0xDA include the joints of mixed single and double lines, which the
// table above does not list. A zero here would leave a gap in a frame otherwise drawn with lines.
TEST(Cp437Narrow, EveryBoxDrawingCodeHasALineDrawingCharacter)
{
    for (int code = 0xB3; code <= 0xDA; ++code) {
        SCOPED_TRACE(code);
        EXPECT_NE(consoles::Cp437ToNarrow(static_cast<uint8_t>(code)).lineDrawing, 0);
    }
}

TEST(Cp437Narrow, EveryCodeHasAPrintableStandInAndOnlyKnownLetters)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const consoles::NarrowGlyph glyph = consoles::Cp437ToNarrow(static_cast<uint8_t>(code));
        // These bounds hold whether char is signed or not: a byte from 0x80 on is either negative
        // and fails here, or too large and fails the next check.
        EXPECT_GE(glyph.standIn, 0x20);
        EXPECT_LE(glyph.standIn, 0x7E);
        // Zero means that the code has no line-drawing letter, so it must not be looked up among
        // the letters.
        if (glyph.lineDrawing != 0) {
            EXPECT_NE(kAcsLetters.find(glyph.lineDrawing), std::string::npos) << glyph.lineDrawing;
        }
    }
}

TEST(Cp437Narrow, StandIns)
{
    const struct {
        uint8_t code;
        char standIn;
        const char* glyph;
    } cases[] = {
        {'A', 'A', "ASCII letter"},
        {'~', '~', "ASCII tilde"},
        {0x00, ' ', "null"},
        {0xFF, ' ', "no-break space"},
        {0x82, 'e', "e acute"},
        {0x8E, 'A', "A diaeresis"},
        {0xE1, 'B', "sharp s"},
        {0xC9, '+', "double top left"},
        {0xCD, '=', "double horizontal"},
        {0xC4, '-', "single horizontal"},
        {0xBA, '|', "double vertical"},
        {0xB1, '#', "medium shade"},
        {0xDB, '#', "full block"},
        {0x1A, '>', "right arrow"},
        {0x1E, '^', "up triangle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyph);
        EXPECT_EQ(consoles::Cp437ToNarrow(c.code).standIn, c.standIn);
    }
}

TEST(Cp437Narrow, LettersAndDigitsHaveNoLineDrawingCharacter)
{
    // The range stops before 0x7F, the first code here that is not printable ASCII and so cannot
    // stand for itself. A letter must have no line-drawing character: plain 'a' (0x61) would
    // otherwise come out as the shade that 'a' selects in that set.
    for (int code = 0x20; code < 0x7F; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(consoles::Cp437ToNarrow(static_cast<uint8_t>(code)).lineDrawing, 0);
        EXPECT_EQ(consoles::Cp437ToNarrow(static_cast<uint8_t>(code)).standIn, static_cast<char>(code));
    }
}

}  // namespace
