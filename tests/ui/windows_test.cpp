#include <cstring>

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
    EXPECT_EQ(Char(30, 5), ' ');
    EXPECT_EQ(Attr(30, 5), 0x07);
    EXPECT_EQ(Char(10, 11), ' ');
}

INSTANTIATE_TEST_SUITE_P(Styles, FrameTest,
                         ::testing::Values(FrameCase{kFrameSingle, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
                                           FrameCase{kFrameDouble, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}));

TEST_F(WindowsTest, PatternFillUsesTheShadeInThePatternColour)
{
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
    EXPECT_EQ(Attr(80, 25), 0x70);
}

TEST_F(WindowsTest, DrawShadowPaintsTwoColumnsAndOneRowOffsetByTwoAndOne)
{
    FillTestPattern();
    const Screen before = console.screen;
    CDispCtl::DrawShadow(10, 5, 29, 10);
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const bool shadow = (y == 11 && x >= 12 && x <= 31) || ((x == 30 || x == 31) && y >= 6 && y <= 11);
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
    EXPECT_EQ(Attr(30, 6), 0x07);
    EXPECT_EQ(Attr(12, 11), 0x07);
    EXPECT_EQ(Attr(11, 11), AttrOf(before, 11, 11));
    EXPECT_EQ(Attr(30, 5), AttrOf(before, 30, 5));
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
    CDispCtl::DrawWindow(5, 6, 71, 18, 3, kFrameDouble, 15, 0, 14, "D I S C L A I M E R", kEdgeNone, 1, 7);
    // offset = 70/2 - 19/2 = 26: blank at 30, title 31..49, blank at 50.
    EXPECT_EQ(Text(30, 6, 21), " D I S C L A I M E R ");
    EXPECT_EQ(Attr(30, 6), 0x3E);
    EXPECT_EQ(Attr(50, 6), 0x3E);
    EXPECT_EQ(Char(29, 6), 0xCD);
    EXPECT_EQ(Char(51, 6), 0xCD);
}

TEST_F(WindowsTest, ExplodeWindowEndsAsTheSameWindowDrawnAtOnce)
{
    for (uint8_t width : {71, 72}) {
        CDispCtl::SetTextAttr(0x07);
        CDispCtl::ClearScreen();
        CDispCtl::DrawWindow(5, 6, width, 18, 3, kFrameDouble, 15, 1, 14, "D I S C L A I M E R", kEdgeNone, 1, 7);
        const Screen expected = console.screen;
        CDispCtl::SetTextAttr(0x07);
        CDispCtl::ClearScreen();
        console.delayedMs = 0;
        CDispCtl::ExplodeWindow(5, 6, width, 18, 25, 3, kFrameDouble, 15, 1, 14, "D I S C L A I M E R", kEdgeNone);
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
    EXPECT_NE(Attr(19, 8), 0x2E);
    EXPECT_NE(Attr(31, 8), 0x2E);
}

TEST_F(WindowsTest, UntitledExplodeWindowOpensAtLeastFiveWideAndTwoHigh)
{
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
    EXPECT_EQ(Char(1, 11), ' ');
}

}  // namespace
}  // namespace uitest
