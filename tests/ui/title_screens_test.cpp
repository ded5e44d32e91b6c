/*
 * Checks the opening screens of theApp: the title banner and the two-page disclaimer. Page one
 * waits for Space or ESC, and page two offers Agree and Quit; ShowDisclaimer returns 1 for
 * agreement and 0 for quitting on either page. Banner checks read the live screen, while
 * disclaimer checks use the copies recorded at key reads and delays, where index 0 is page one and
 * index 1 the first view of page two.
 */
#include <string>

#include "app/chdvx.h"
#include "tests/ui/ui_screen.h"
#include "ui/keys.h"

namespace uitest {
namespace {

using TitleScreensTest = UiTest;

constexpr const char* kProductTitle = "Korvane ATA Hard Disk Drive Diagnostic Tool";

TEST_F(TitleScreensTest, BannerShowsThePatternAndTheTitleBox)
{
    theApp.ShowTitleBanner();
    // The title has 43 characters and the version with its blanks 14, which makes the 57 compared.
    EXPECT_EQ(TextOf(console.screen, 12, 2, 57), std::string(kProductTitle) + " Version 6.80 ");
    EXPECT_EQ(Attr(12, 2), 0x1F);
    EXPECT_EQ(Attr(67, 2), 0x1F);
    // Box columns 9..71, rows 1..4: single yellow frame on blue, shadow.
    EXPECT_EQ(Char(9, 1), 0xDA);
    EXPECT_EQ(Char(71, 4), 0xD9);
    EXPECT_EQ(Attr(9, 1), 0x1E);
    EXPECT_EQ(Char(10, 3), ' ');
    EXPECT_EQ(Char(71, 3), 0xB3);
    EXPECT_EQ(Attr(72, 2), 0x07);
    EXPECT_EQ(Attr(11, 5), 0x07);
    // The notice stays inside the box, in the box's text colour.
    std::string notice;
    for (int x = 10; x <= 70; ++x) {
        // A cell is either text in white on blue or a blank that kept the frame's yellow
        // attribute, so stray characters in another colour fail.
        EXPECT_TRUE(Attr(x, 3) == 0x1F || (Char(x, 3) == ' ' && Attr(x, 3) == 0x1E)) << x;
        notice += static_cast<char>(Char(x, 3));
    }
    EXPECT_NE(notice.find("KORVANE"), std::string::npos);
    // These points lie outside the box and its shadow. (74, 1) is just right of the corner, and
    // (1, 25) shows that the banner has no status line.
    for (auto [x, y] : {std::pair{1, 1}, {8, 3}, {80, 25}, {1, 25}, {40, 10}, {74, 1}}) {
        EXPECT_EQ(Char(x, y), 0xB1) << x << "," << y;
        EXPECT_EQ(Attr(x, y), 0x79) << x << "," << y;
    }
}

// Words expected in the highlight colour 0x34, starting at the 1-based column x and row y.
struct Highlight {
    int x;
    int y;
    const char* words;
};

// Checks that the words stand at their place, are coloured 0x34 throughout, and that the colour
// stops right after them. As a free function it has to index the screen itself.
void ExpectHighlights(const Screen& s, std::initializer_list<Highlight> highlights)
{
    for (const Highlight& h : highlights) {
        const int length = static_cast<int>(std::string(h.words).size());
        EXPECT_EQ(UiTest::TextOfScreen(s, h.x, h.y, length), h.words) << h.x << "," << h.y;
        for (int x = h.x; x < h.x + length; ++x) {
            // A cell takes two bytes, character then attribute, with 80 cells to a row. For (8, 8)
            // the attribute is at (7 * 80 + 7) * 2 + 1 = 1135.
            EXPECT_EQ(s[((h.y - 1) * 80 + x - 1) * 2 + 1], 0x34) << x << "," << h.y;
        }
        EXPECT_NE(s[((h.y - 1) * 80 + h.x + length - 1) * 2 + 1], 0x34) << "after " << h.words;
    }
}

TEST_F(TitleScreensTest, DisclaimerPageOneWaitsForSpaceOrEsc)
{
    PressKeys({keys::kWordEnter, keys::kWordTab, 0x1E61, keys::kWordEsc});
    EXPECT_EQ(theApp.ShowDisclaimer(), 0);
    ASSERT_EQ(console.screensAtRead.size(), 4u);
    const Screen& page = console.screensAtRead[0];
    // ENTER, Tab and the unnamed key must leave page one exactly as it was; the fourth key, ESC,
    // ends it with 0.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(console.screensAtRead[i], page) << "after key " << i;
    }
    EXPECT_EQ(TextOf(page, 2, 25, 43), "Press Space key to continue, ESC to quit...");
    EXPECT_EQ(AttrOf(page, 2, 25), 0x70);
    EXPECT_EQ(TextOf(page, 8, 25, 5), "Space");
    EXPECT_EQ(AttrOf(page, 8, 25), 0x74);
    EXPECT_EQ(TextOf(page, 31, 25, 3), "ESC");
    EXPECT_EQ(AttrOf(page, 31, 25), 0x74);
    EXPECT_EQ(TextOf(page, 30, 6, 21), " D I S C L A I M E R ");
    EXPECT_EQ(AttrOf(page, 31, 6), 0x3E);
    EXPECT_EQ(CharOf(page, 5, 6), 0xC9);
    EXPECT_EQ(CharOf(page, 75, 23), 0xBC);
    EXPECT_EQ(AttrOf(page, 75, 23), 0x3F);
    // The words at (45, 10) and (8, 11) are one phrase broken across two rows, so they are listed
    // as two highlights.
    ExpectHighlights(page, {{8, 8, kProductTitle},
                            {8, 12, kProductTitle},
                            {45, 10, "Korvane ATA Hard"},
                            {8, 11, "Disk Drives"}});
    for (int y = 7; y <= 21; ++y) {
        EXPECT_EQ(CharOf(page, 7, y), ' ') << y;
        // The mask drops the text colour, because just the cyan background matters at the margin.
        EXPECT_EQ(AttrOf(page, 74, y) & 0xF0, 0x30) << y;
    }
}

// Space opens page two with Agree selected. The arrows and Tab toggle between the buttons, ENTER
// answers with the selected one, and ESC quits without regard to the selection.
TEST_F(TitleScreensTest, DisclaimerPageTwoAnswersWithItsButtons)
{
    struct Case {
        std::initializer_list<uint16_t> keys;
        uint8_t answer;
    };
    const Case cases[] = {
        {{keys::kWordSpace, keys::kWordEnter}, 1},
        {{keys::kWordSpace, keys::kWordRight, keys::kWordEnter}, 0},
        {{keys::kWordSpace, keys::kWordTab, keys::kWordLeft, keys::kWordEnter}, 1},
        {{keys::kWordSpace, 0x1E61, keys::kWordEsc}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        console.keys.assign(c.keys.begin(), c.keys.end());
        // Cleared for each run so that index 1 below is page two of the last run, not of an
        // earlier one.
        console.screensAtRead.clear();
        console.delays.clear();
        EXPECT_EQ(theApp.ShowDisclaimer(), c.answer);
        EXPECT_TRUE(console.keys.empty());
    }
    // The last run: page two as it waits for its first key.
    const Screen& page = console.screensAtRead[1];
    ExpectHighlights(
        page,
        {{8, 7, kProductTitle}, {65, 12, "KORVANE"}, {8, 13, "LIMITED"}, {33, 19, "KORVANE LIMITED"}});
    EXPECT_EQ(TextOf(page, 32, 21, 5), "Agree");
    EXPECT_EQ(AttrOf(page, 32, 21), 0x2E);
    EXPECT_EQ(TextOf(page, 44, 21, 4), "Quit");
    EXPECT_EQ(AttrOf(page, 44, 21), 0x20);
    EXPECT_EQ(TextOf(page, 2, 25, 33), "ENTER OK  TAB Toggle  ESC Quit...");
    for (auto [x, word] : {std::pair{2, "ENTER"}, {12, "TAB"}, {24, "ESC"}}) {
        EXPECT_EQ(AttrOf(page, x, 25), 0x74) << word;
    }
    EXPECT_EQ(AttrOf(page, 8, 25), 0x70);
    // Row 21 keeps no text of page one.
    EXPECT_EQ(TextOf(page, 7, 21, 24), std::string(24, ' '));
    // Apart from the product title, page two is written in capitals. A lower-case letter in a row
    // without the title is therefore a remnant of page one.
    for (int y = 7; y <= 20; ++y) {
        std::string line = TextOf(page, 7, y, 66);
        for (char ch : line) {
            EXPECT_FALSE(ch >= 'a' && ch <= 'z' && line.find(kProductTitle) == std::string::npos)
                << "row " << y << ": " << line;
        }
    }
}

TEST_F(TitleScreensTest, RightThenEnterPressesQuit)
{
    PressKeys({keys::kWordSpace, keys::kWordRight, keys::kWordEnter});
    EXPECT_EQ(theApp.ShowDisclaimer(), 0);
    // The last key read is the ENTER, so this picture shows the selection after Right: Quit
    // yellow, Agree black.
    const Screen& toggled = console.screensAtRead.back();
    EXPECT_EQ(AttrOf(toggled, 44, 21), 0x2E);
    EXPECT_EQ(AttrOf(toggled, 32, 21), 0x20);
    const Screen& pressed = console.screensAtDelay.back();
    EXPECT_EQ(console.delays.back(), 50u);
    // The face moved from columns 42-49 to 43-50. Column 42 and the shadow row below now show the
    // plain cyan background.
    EXPECT_EQ(AttrOf(pressed, 42, 21), 0x33);
    EXPECT_EQ(TextOf(pressed, 45, 21, 4), "Quit");
    EXPECT_EQ(AttrOf(pressed, 45, 21), 0x2E);
    EXPECT_EQ(AttrOf(pressed, 50, 21), 0x20);
    EXPECT_EQ(AttrOf(pressed, 43, 22), 0x33);
}

TEST_F(TitleScreensTest, KeysTypedBeforeTheDisclaimerAreDiscarded)
{
    // If it were kept, this ESC would end page one with 0 instead of the expected 1.
    TypeAhead({keys::kWordEsc});
    PressKeys({keys::kWordSpace, keys::kWordEnter});
    EXPECT_EQ(theApp.ShowDisclaimer(), 1);
    EXPECT_TRUE(console.typedAhead.empty());

    // ESC typed right after Space would quit page two unless discarded.
    PressKeys({keys::kWordSpace, keys::kWordEnter});
    console.typedRightAfter.assign({keys::kWordEsc});
    EXPECT_EQ(theApp.ShowDisclaimer(), 1);
    EXPECT_TRUE(console.typedAhead.empty());
    EXPECT_TRUE(console.keys.empty());
}

}  // namespace
}  // namespace uitest
