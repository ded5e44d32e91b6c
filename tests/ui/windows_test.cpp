/*
 * Draws windows, shadows, titles and the status line through CDispCtl and checks the resulting
 * cells on the TestConsole screen. Positions count from 1, and an expected attribute is background
 * times 16 plus foreground. A window ends at start plus size minus 1. Tests that draw in a loop
 * clear or refill the screen themselves, because SetUp runs once per test. The opening animation
 * is checked through the screen copies the console takes at each delay.
 */
#include <cstring>
#include <vector>

#include "tests/ui/ui_screen.h"
#include "ui/cdispctl.h"

namespace uitest {
namespace {

using WindowsTest = UiTest;

struct FrameCase {
    FrameStyle style;
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

class FrameTest : public UiTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, DrawWindowPutsTheFrameCharactersOfItsStyle)
{
    const FrameCase& c = GetParam();
    // Background 1 and frame colour 14 give 1 * 16 + 14 = 0x1E, for the frame as for the blank
    // inside.
    CDispCtl::DrawWindow(10, 5, 20, 6, 1, c.style, 14, 0, 0, nullptr, kEdgeNone, 1, 7);
    // Columns 10..29, rows 5..10.
    EXPECT_EQ(Char(10, 5), c.topLeft);
    EXPECT_EQ(Char(29, 5), c.topRight);
    EXPECT_EQ(Char(10, 10), c.bottomLeft);
    EXPECT_EQ(Char(29, 10), c.bottomRight);
    for (int x = 11; x <= 28; ++x) {
        EXPECT_EQ(Char(x, 5), c.horizontal);
        EXPECT_EQ(Char(x, 10), c.horizontal);
    }
    for (int y = 6; y <= 9; ++y) {
        EXPECT_EQ(Char(10, y), c.vertical);
        EXPECT_EQ(Char(29, y), c.vertical);
        EXPECT_EQ(Char(15, y), ' ');
        EXPECT_EQ(Attr(15, y), 0x1E);
    }
    for (int x : {10, 29}) {
        for (int y : {5, 10}) {
            EXPECT_EQ(Attr(x, y), 0x1E);
        }
    }
    // The neighbours right of and below the frame keep the cleared screen, so 20 by 6 includes the
    // frame.
    EXPECT_EQ(Char(30, 5), ' ');
    EXPECT_EQ(Attr(30, 5), 0x07);
    EXPECT_EQ(Char(10, 11), ' ');
}

INSTANTIATE_TEST_SUITE_P(Styles, FrameTest,
                         ::testing::Values(FrameCase{kFrameSingle, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
                                           FrameCase{kFrameDouble, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}));

TEST_F(WindowsTest, PatternFillUsesTheShadeInThePatternColour)
{
    // Fill 0 paints the shade 0xB1 in pattern colour 9 on background 7, so 0x79. Without a frame
    // it reaches columns 1 and 80; the rows end at 6 + 19 - 1 = 24.
    CDispCtl::DrawWindow(1, 6, 80, 19, 7, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 0, 9);
    for (int y = 6; y <= 24; ++y) {
        EXPECT_EQ(Char(1, y), 0xB1);
        EXPECT_EQ(Attr(80, y), 0x79);
    }
    EXPECT_EQ(Char(1, 5), ' ');
    EXPECT_EQ(Char(1, 25), ' ');
}

TEST_F(WindowsTest, WindowsEndingOnTheLastCellDoNotScroll)
{
    // The window ends on column 61 + 20 - 1 = 80 and row 20 + 6 - 1 = 25. If writing that last
    // cell scrolled the screen, "first row" would leave row 1.
    for (FrameStyle style : {kFrameNone, kFrameSingle}) {
        for (uint8_t fill : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "style " << int(style) << " fill " << int(fill));
            CDispCtl::ClearScreen();
            CDispCtl::MoveCursor(1, 1);
            CDispCtl::PutString("first row");
            CDispCtl::DrawWindow(61, 20, 20, 6, 4, style, 15, 0, 0, nullptr, kEdgeNone, fill, 9);
            EXPECT_EQ(Text(1, 1, 9), "first row");
            const uint8_t corner = style == kFrameNone ? (fill == 1 ? ' ' : 0xB1) : 0xD9;
            EXPECT_EQ(Char(80, 25), corner);
            // Just the frameless shade uses pattern colour 9, 4 * 16 + 9 = 0x49; the other three
            // combinations give 4 * 16 + 15 = 0x4F.
            EXPECT_EQ(Attr(80, 25), fill == 1 || style != kFrameNone ? 0x4F : 0x49);
            EXPECT_EQ(Char(61, 20), style == kFrameNone ? corner : 0xDA);
        }
    }
    CDispCtl::ClearScreen();
    CDispCtl::MoveCursor(1, 1);
    CDispCtl::PutString("first row");
    CDispCtl::ExplodeWindow(61, 20, 20, 6, 5, 4, kFrameDouble, 15, 0, 0, nullptr, kEdgeNone);
    EXPECT_EQ(Text(1, 1, 9), "first row");
    EXPECT_EQ(Char(80, 25), 0xBC);
    CDispCtl::DrawStatusLine("status", 0, 7);
    EXPECT_EQ(Text(1, 1, 9), "first row");
    // The text has six characters, yet column 80 has the line's colours, 0 on 7, so the colours
    // reach the end of the row.
    EXPECT_EQ(Attr(80, 25), 0x70);
}

TEST_F(WindowsTest, DrawShadowPaintsTwoColumnsAndOneRowOffsetByTwoAndOne)
{
    FillTestPattern();
    const Screen before = console.screen;
    CDispCtl::DrawShadow(10, 5, 29, 10);
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            // For a window on columns 10..29 and rows 5..10 the bottom strip is row 11 from 10 + 2
            // to 29 + 2, and the right strip is columns 30 and 31 from row 5 + 1 to 11. They share
            // the cells (30, 11) and (31, 11).
            const bool shadow =
                (y == 11 && x >= 12 && x <= 31) || ((x == 30 || x == 31) && y >= 6 && y <= 11);
            if (shadow) {
                EXPECT_EQ(Char(x, y), ' ') << x << "," << y;
                EXPECT_EQ(Attr(x, y), 0x07) << x << "," << y;
            } else {
                EXPECT_EQ(CharOf(before, x, y), Char(x, y)) << x << "," << y;
                EXPECT_EQ(AttrOf(before, x, y), Attr(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(WindowsTest, ShadowFlagAddsTheShadowAndEdgeStylesRecolourTwoSides)
{
    FillTestPattern();
    const Screen before = console.screen;
    CDispCtl::DrawWindow(10, 5, 20, 6, 3, kFrameSingle, 15, 1, 0, nullptr, kEdgeBottomRight, 1, 7);
    // The shadow starts one row down and two columns in: (30, 6) and (12, 11) belong to it, while
    // (30, 5) and (11, 11) keep the pattern.
    EXPECT_EQ(Attr(30, 6), 0x07);
    EXPECT_EQ(Attr(12, 11), 0x07);
    EXPECT_EQ(Attr(11, 11), AttrOf(before, 11, 11));
    EXPECT_EQ(Attr(30, 5), AttrOf(before, 30, 5));
    // Recoloured sides have foreground 0 on background 3, 0x30; the others keep 15, 0x3F. The
    // right side includes its top corner (29, 5), but the bottom row leaves the corner (10, 10) to
    // the left side. The second window mirrors this: (40, 10) changes and (59, 5) does not.
    EXPECT_EQ(Attr(29, 5), 0x30);
    EXPECT_EQ(Attr(20, 10), 0x30);
    EXPECT_EQ(Attr(10, 10), 0x3F);
    EXPECT_EQ(Char(29, 10), 0xD9);

    CDispCtl::DrawWindow(40, 5, 20, 6, 3, kFrameSingle, 15, 0, 0, nullptr, kEdgeTopLeft, 1, 7);
    EXPECT_EQ(Attr(40, 5), 0x30);
    EXPECT_EQ(Attr(40, 10), 0x30);
    EXPECT_EQ(Attr(50, 5), 0x30);
    EXPECT_EQ(Attr(59, 5), 0x3F);
}

TEST_F(WindowsTest, DrawTitleCentresTheTitleBetweenTwoBlanks)
{
    CDispCtl::DrawWindow(5, 6, 71, 18, 3, kFrameDouble, 15, 0, 14, "D I S C L A I M E R", kEdgeNone, 1,
                         7);
    // offset = 70/2 - 19/2 = 26: blank at 30, title 31..49, blank at 50.
    EXPECT_EQ(Text(30, 6, 21), " D I S C L A I M E R ");
    EXPECT_EQ(Attr(30, 6), 0x3E);
    EXPECT_EQ(Attr(50, 6), 0x3E);
    EXPECT_EQ(Char(29, 6), 0xCD);
    EXPECT_EQ(Char(51, 6), 0xCD);
}

TEST_F(WindowsTest, ExplodeWindowEndsAsTheSameWindowDrawnAtOnce)
{
    // An odd and an even width: the right half of 71 columns takes 71 / 2 = 35 steps and each half
    // of 72 takes 72 / 2 - 1 = 35, so both expect the same total delay.
    for (uint8_t width : {71, 72}) {
        CDispCtl::SetTextAttr(0x07);
        CDispCtl::ClearScreen();
        CDispCtl::DrawWindow(5, 6, width, 18, 3, kFrameDouble, 15, 1, 14, "D I S C L A I M E R",
                             kEdgeNone, 1, 7);
        // Screen is an array, so this is a copy that the next ClearScreen cannot change.
        const Screen expected = console.screen;
        CDispCtl::SetTextAttr(0x07);
        CDispCtl::ClearScreen();
        console.delayedMs = 0;
        CDispCtl::ExplodeWindow(5, 6, width, 18, 25, 3, kFrameDouble, 15, 1, 14, "D I S C L A I M E R",
                                kEdgeNone);
        EXPECT_EQ(console.screen, expected) << "width " << int(width);
        // 35 steps of 25 ms: the columns on either side of the middle pair.
        EXPECT_EQ(console.delayedMs, 25u * 35);
        EXPECT_EQ(console.cursorShape, 0);
    }
}

TEST_F(WindowsTest, FramelessExplodeWindowIsBlankEverywhere)
{
    FillTestPattern();
    CDispCtl::ExplodeWindow(20, 8, 11, 4, 1, 2, kFrameNone, 14, 0, 0, nullptr, kEdgeNone);
    for (int y = 8; y <= 11; ++y) {
        for (int x = 20; x <= 30; ++x) {
            EXPECT_EQ(Char(x, y), ' ') << x << "," << y;
            EXPECT_EQ(Attr(x, y), 0x2E) << x << "," << y;
        }
    }
    // The pattern's attributes lie in 0x40..0x46, so 0x2E here would mean a window drawn too wide.
    EXPECT_NE(Attr(19, 8), 0x2E);
    EXPECT_NE(Attr(31, 8), 0x2E);
}

TEST_F(WindowsTest, UntitledExplodeWindowOpensAtLeastFiveWideAndTwoHigh)
{
    // The requested 3 by 1 becomes 5 by 2, so the edges are at column 30 + 5 - 1 = 34 and row 10 +
    // 2 - 1 = 11, and no row is left for an inside.
    CDispCtl::ExplodeWindow(30, 10, 3, 1, 1, 1, kFrameSingle, 15, 0, 0, nullptr, kEdgeNone);
    EXPECT_EQ(Char(30, 10), 0xDA);
    EXPECT_EQ(Char(34, 10), 0xBF);
    EXPECT_EQ(Char(30, 11), 0xC0);
    EXPECT_EQ(Char(34, 11), 0xD9);
    EXPECT_EQ(Char(31, 10), 0xC4);
    EXPECT_EQ(Char(33, 11), 0xC4);
    EXPECT_EQ(Char(35, 10), ' ');
    EXPECT_EQ(Char(30, 12), ' ');
}

TEST_F(WindowsTest, TitledExplodeWindowAtColumn80IsWideEnoughForItsTitleAndEndsAtColumn80)
{
    const char* title = "ERROR";
    // From column 80 on just one column is left, less than the title needs, so the left edge moves
    // to 80 - 11 + 1 = 70.
    CDispCtl::ExplodeWindow(80, 10, 20, 4, 1, 4, kFrameDouble, 14, 0, 14, title, kEdgeNone);
    // strlen + 6 = 11 columns: 70..80.
    EXPECT_EQ(Char(70, 10), 0xC9);
    EXPECT_EQ(Char(80, 10), 0xBB);
    EXPECT_EQ(Char(70, 13), 0xC8);
    EXPECT_EQ(Char(80, 13), 0xBC);
    EXPECT_EQ(Char(69, 10), ' ');
    EXPECT_EQ(Attr(69, 10), 0x07);
    // offset = 10/2 - 5/2 = 3: blank at 72, title 73..77, blank at 78.
    EXPECT_EQ(Text(72, 10, 7), " ERROR ");
    // In the text buffer the cell after (80, 10) is (1, 11), so an overrun at the right edge would
    // show up here.
    EXPECT_EQ(Char(1, 11), ' ');
}

// The screen at each step delay of an opening window: edges drawn at L and
// R, the columns inside them already repainted as interior.
TEST_F(WindowsTest, ExplodeWindowOpensOutwardFromTheMiddleColumns)
{
    struct Step {
        int left;  // edge column drawn at this step, 0 for none
        int right;
        int inside;   // a column already repainted as interior, 0 for none
        int outside;  // a column not yet drawn, 0 for none
    };
    struct Case {
        uint8_t width;
        std::vector<Step> steps;
    };
    // Columns 10..17 (even width: middle pair 13, 14) and 10..16 (odd: 12, 13,
    // the right half one column wider).
    const Case cases[] = {
        {8, {{12, 15, 13, 11}, {11, 16, 12, 10}, {10, 17, 11, 0}}},
        {7, {{11, 14, 12, 10}, {10, 15, 14, 16}, {0, 16, 15, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << int(c.width));
        FillTestPattern();
        const Screen before = console.screen;
        // The console appends to these lists, so they are emptied to make entry i belong to step i
        // of this width.
        console.screensAtDelay.clear();
        console.delays.clear();
        CDispCtl::ExplodeWindow(10, 5, c.width, 4, 7, 1, kFrameDouble, 14, 0, 0, nullptr, kEdgeNone);
        // Stops the test on a mismatch, since the loop below indexes the copies by step.
        ASSERT_EQ(console.screensAtDelay.size(), c.steps.size());
        EXPECT_EQ(console.delays, std::vector<uint32_t>(c.steps.size(), 7));
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Screen& s = console.screensAtDelay[i];
            const Step& step = c.steps[i];
            // With width 7 the left edge arrives at column 10 in the second step, and the third
            // moves just the right edge, from 15 to 16.
            if (step.left != 0) {
                EXPECT_EQ(CharOf(s, step.left, 5), 0xC9) << "step " << i;
                EXPECT_EQ(CharOf(s, step.left, 6), 0xBA) << "step " << i;
                EXPECT_EQ(CharOf(s, step.left, 8), 0xC8) << "step " << i;
                EXPECT_EQ(AttrOf(s, step.left, 5), 0x1E) << "step " << i;
            }
            EXPECT_EQ(CharOf(s, step.right, 5), 0xBB) << "step " << i;
            EXPECT_EQ(CharOf(s, step.right, 7), 0xBA) << "step " << i;
            EXPECT_EQ(CharOf(s, step.right, 8), 0xBC) << "step " << i;
            EXPECT_EQ(AttrOf(s, step.right, 8), 0x1E) << "step " << i;
            // A column the edge has passed turns into frame line and blanks: with width 8, column
            // 12 is the left edge in the first step and inside in the second.
            EXPECT_EQ(CharOf(s, step.inside, 5), 0xCD) << "step " << i;
            EXPECT_EQ(CharOf(s, step.inside, 6), ' ') << "step " << i;
            EXPECT_EQ(CharOf(s, step.inside, 8), 0xCD) << "step " << i;
            if (step.outside != 0) {
                EXPECT_EQ(CharOf(s, step.outside, 6), CharOf(before, step.outside, 6)) << "step " << i;
                EXPECT_EQ(AttrOf(s, step.outside, 6), AttrOf(before, step.outside, 6)) << "step " << i;
            }
        }
    }
}

TEST_F(WindowsTest, ExplodeWindowSizeRules)
{
    struct Case {
        const char* what;
        uint8_t x, y, w, h, shadow;
        const char* title;
        int left, top, right, bottom;
    };
    // In the third case 70 + 20 - 1 passes column 80, so the width becomes 81 - 70 = 11, and the
    // title raises height 2 to 3, rows 10..12. In the last two, row 20 + 10 - 1 = 29 is cut to 25,
    // or to 24 so that the shadow still fits on row 25.
    const Case cases[] = {
        {"titled, too narrow: title + 6 wide", 30, 10, 3, 4, 0, "ERROR", 30, 10, 40, 13},
        {"titled, too low: 3 high", 30, 10, 20, 1, 0, "ERROR", 30, 10, 49, 12},
        {"titled past column 80: cut to 81 - x", 70, 10, 20, 2, 0, "ERROR", 70, 10, 80, 12},
        {"past row 25: ends on row 25", 10, 20, 20, 10, 0, nullptr, 10, 20, 29, 25},
        {"past row 25 with a shadow: ends on row 24", 10, 20, 20, 10, 1, nullptr, 10, 20, 29, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDispCtl::SetTextAttr(0x07);
        CDispCtl::ClearScreen();
        CDispCtl::ExplodeWindow(c.x, c.y, c.w, c.h, 1, 4, kFrameSingle, 15, c.shadow, 14, c.title,
                                kEdgeNone);
        EXPECT_EQ(Char(c.left, c.top), 0xDA);
        EXPECT_EQ(Char(c.right, c.top), 0xBF);
        EXPECT_EQ(Char(c.left, c.bottom), 0xC0);
        EXPECT_EQ(Char(c.right, c.bottom), 0xD9);
        EXPECT_EQ(Attr(c.right, c.bottom), 0x4F);
        // The guards keep the look-ups on the 80 by 25 screen. The left neighbour is checked with
        // a shadow too, because the shadow falls to the right and below.
        if (c.left > 1) {
            EXPECT_EQ(Attr(c.left - 1, c.top + 1), 0x07);
        }
        if (c.right < 80 && c.shadow == 0) {
            EXPECT_EQ(Attr(c.right + 1, c.top + 1), 0x07);
        }
        if (c.bottom < 25 && c.shadow == 0) {
            EXPECT_EQ(Attr(c.left, c.bottom + 1), 0x07);
        }
    }
}

}  // namespace
}  // namespace uitest
