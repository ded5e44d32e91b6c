/*
 * Checks the scrolling selection list by feeding it keys and reading back which items are visible
 * and which row is highlighted. The fixture builds the item texts and wraps the long call, and its
 * helpers turn a recorded screen into item numbers and a highlight position. A recorded screen at
 * index i shows the list after i keys. Choosing an item returns its zero-based index, ESC returns
 * -1, and enabled function keys return a code that includes the index.
 */
#include <string>
#include <vector>

#include "tests/ui/ui_screen.h"
#include "ui/cdispctl.h"
#include "ui/keys.h"

namespace uitest {
namespace {

// Eight items of one group in a window at (4, 9): item text from column 5,
// list rows 10 onwards; items are "item 0" .. "item 7" padded to 20.
class SelectionListTest : public UiTest {
protected:
    SelectionListTest()
    {
        for (int i = 0; i < 8; ++i) {
            m_texts.push_back("item " + std::to_string(i) + std::string(14, '.'));
        }
        // The pointers are taken in a second loop, once m_texts is complete: a growing vector
        // moves its strings and could leave earlier c_str() pointers dangling. For the same reason
        // m_texts must not change afterwards.
        for (const std::string& t : m_texts) {
            m_items.push_back(t.c_str());
        }
    }

    // Opens the list as a single group without title or frame. Normal rows appear as 0x30, the
    // highlight as 0x70 and the window's edge as 0x33. The two key flags switch on the function
    // keys, which are off by default.
    int16_t Select(int16_t visibleRows, uint8_t firstKeys = 0, uint8_t secondKeys = 0)
    {
        const int16_t groups[] = {static_cast<int16_t>(m_items.size())};
        return CDispCtl::SelectFromList(4, 9, 0, kFrameNone, 3, 0, 3, 0, nullptr, 1, m_items.data(),
                                        static_cast<int16_t>(m_items.size()), visibleRows, 1, groups, 7,
                                        kEdgeNone, 0, firstKeys, secondKeys);
    }

    // The items shown on the list rows of a screen, and the highlighted row.
    std::vector<int> Shown(const Screen& s, int rows) const
    {
        std::vector<int> shown;
        for (int row = 0; row < rows; ++row) {
            // "item " fills columns 5 to 9, so the digit stands in column 10. This works for
            // one-digit numbers; a separator line would give '-' - '0' = -3.
            shown.push_back(CharOf(s, 10, 10 + row) - '0');
        }
        return shown;
    }
    // Returns the row of the highlight, or -1 if there is none. A row counts when both ends of its
    // 20 columns, 5 and 24, are 0x70; a row lit just at its left end falls into the else branch
    // and fails there. EXPECT is used because ASSERT needs a function returning void.
    int HighlightRow(const Screen& s, int rows) const
    {
        int found = -1;
        for (int row = 0; row < rows; ++row) {
            if (AttrOf(s, 5, 10 + row) == 0x70 && AttrOf(s, 24, 10 + row) == 0x70) {
                EXPECT_EQ(found, -1) << "two highlighted rows";
                found = row;
            } else {
                EXPECT_EQ(AttrOf(s, 5, 10 + row), 0x30) << "row " << row;
            }
        }
        return found;
    }

    std::vector<std::string> m_texts;
    std::vector<const char*> m_items;
};

TEST_F(SelectionListTest, OpensWithTheFirstItemHighlightedOnTheFirstRow)
{
    PressKeys({keys::kWordEnter});
    EXPECT_EQ(Select(6), 0);
    const Screen& s = console.screensAtRead[0];
    EXPECT_EQ(Shown(s, 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(HighlightRow(s, 6), 0);
    EXPECT_EQ(TextOf(s, 5, 10, 20), m_texts[0]);
    // The window is 22 wide, 8 high: columns 4..25, rows 9..16.
    EXPECT_EQ(AttrOf(s, 4, 16), 0x33);
    EXPECT_EQ(AttrOf(s, 25, 10), 0x33);
    EXPECT_EQ(AttrOf(s, 26, 10), 0x07);
    EXPECT_EQ(AttrOf(s, 5, 17), 0x07);
    EXPECT_EQ(console.cursorShape, 0);
}

// With six rows the top line stays put until the highlight has reached the last row. From then on
// it is the item number minus 5: item 6 puts item 1 on top, item 7 puts item 2 there. The eighth
// Down wraps to item 0, which ENTER then returns.
TEST_F(SelectionListTest, DownScrollsOnlyWhenTheHighlightWouldLeaveTheWindow)
{
    PressKeys({keys::kWordDown, keys::kWordDown, keys::kWordDown, keys::kWordDown, keys::kWordDown,
               keys::kWordDown, keys::kWordDown, keys::kWordDown, keys::kWordEnter});
    EXPECT_EQ(Select(6), 0);
    const auto& reads = console.screensAtRead;
    ASSERT_EQ(reads.size(), 9u);
    // After Down five times: first line still at the top, item 5 on the last row.
    EXPECT_EQ(Shown(reads[5], 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(HighlightRow(reads[5], 6), 5);
    EXPECT_EQ(Shown(reads[6], 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(HighlightRow(reads[6], 6), 5);
    EXPECT_EQ(Shown(reads[7], 6), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    // Down on item 7 goes back to the top.
    EXPECT_EQ(Shown(reads[8], 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(HighlightRow(reads[8], 6), 0);
}

// Up on item 0 wraps to item 7 with items 2 to 7 showing. PgUp and PgDn jump to the first and last
// item here. The final Up moves the highlight from row 5 to row 4 without scrolling and so selects
// item 6.
TEST_F(SelectionListTest, UpOnTheFirstItemShowsTheEndAndPgUpTheStart)
{
    PressKeys({keys::kWordUp, keys::kWordPgUp, keys::kWordPgDn, keys::kWordUp, keys::kWordEnter});
    EXPECT_EQ(Select(6), 6);
    const auto& reads = console.screensAtRead;
    EXPECT_EQ(Shown(reads[1], 6), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(HighlightRow(reads[1], 6), 5);
    EXPECT_EQ(Shown(reads[2], 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(HighlightRow(reads[2], 6), 0);
    EXPECT_EQ(Shown(reads[3], 6), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(HighlightRow(reads[3], 6), 5);
    EXPECT_EQ(HighlightRow(reads[4], 6), 4);
}

// A request for 20 rows is cut to the 8 lines there are, plus the two edge rows.
TEST_F(SelectionListTest, MoreVisibleRowsThanLinesShrinkTheWindow)
{
    PressKeys({keys::kWordEnter});
    Select(20);
    const Screen& s = console.screensAtRead[0];
    EXPECT_EQ(Shown(s, 8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Ten rows high: 9..18.
    EXPECT_EQ(AttrOf(s, 5, 18), 0x33);
    EXPECT_EQ(AttrOf(s, 5, 19), 0x07);
}

TEST_F(SelectionListTest, OtherKeysChangeNothing)
{
    // Down comes first so that a key wrongly jumping to the first item would be noticed. F1 and F3
    // belong here because Select leaves both key flags at 0.
    PressKeys({keys::kWordDown, 0x1E61, 0x4700, 0x4F00, keys::kWordF1, keys::kWordF3, keys::kWordEnter});
    EXPECT_EQ(Select(6), 1);
    const auto& reads = console.screensAtRead;
    // Picture 1 shows the list after Down; the later ones must be identical to it.
    for (std::size_t i = 2; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i], reads[1]) << "after key " << i;
    }
}

// The two Downs put the highlight on item 2, and each function key adds its own base to that
// index: F1 gives 100 + 2 = 102, F2 110 + 2 = 112. The first flag enables F1, F2 and F4, the
// second F3 and F8. ESC returns -1 wherever the highlight is.
TEST_F(SelectionListTest, EscAndEnabledFunctionKeysAnswer)
{
    struct Case {
        uint16_t key;
        uint8_t first;
        uint8_t second;
        int16_t result;
    };
    const Case cases[] = {
        {keys::kWordEsc, 0, 0, -1}, {keys::kWordF1, 1, 0, 102}, {keys::kWordF2, 1, 0, 112},
        {keys::kWordF4, 1, 0, 122}, {keys::kWordF3, 0, 1, 132}, {keys::kWordF8, 0, 1, 142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        console.keys.clear();
        PressKeys({keys::kWordDown, keys::kWordDown, c.key});
        EXPECT_EQ(Select(6, c.first, c.second), c.result);
    }
}

// One over-long item is enough to refuse the whole list. No keys are queued, as the call returns 0
// before it would read one.
TEST_F(SelectionListTest, AnItemLongerThan78CharactersDrawsNothing)
{
    const std::string tooLong(79, 'x');
    // The list holds just a pointer, so tooLong has to live until the call is over.
    m_items[3] = tooLong.c_str();
    const Screen before = console.screen;
    EXPECT_EQ(Select(6), 0);
    EXPECT_EQ(console.screen, before);
}

TEST_F(SelectionListTest, ALongTitleWidensTheWindowAndCentresTheItems)
{
    const char* title = "DRIVE NO.        MODEL                SERIAL NO.    STATUS   CODE";
    const int16_t groups[] = {8};
    PressKeys({keys::kWordEnter});
    CDispCtl::SelectFromList(4, 9, 1, kFrameNone, 3, 0, 3, 0, title, 1, m_items.data(), 8, 4, 1, groups,
                             7, kEdgeNone, 0, 0, 0);
    const Screen& s = console.screensAtRead[0];
    // 65 characters, odd: 70 wide (columns 4..73); items from 41 - 20/2 = 31.
    EXPECT_EQ(TextOf(s, 31, 10, 20), m_texts[0]);
    // The highlight spans the whole inner width, columns 5 to 72, and not just the 20 columns of
    // the item text.
    EXPECT_EQ(AttrOf(s, 5, 10), 0x70);
    EXPECT_EQ(AttrOf(s, 72, 10), 0x70);
    EXPECT_EQ(AttrOf(s, 73, 10), 0x33);
    EXPECT_EQ(AttrOf(s, 74, 10), 0x07);
    EXPECT_EQ(TextOf(s, 5, 9, 67), " " + std::string(title) + " ");
}

TEST_F(SelectionListTest, GroupsAreSeparatedByALineTheHighlightSkips)
{
    // Items 0, 1 | 2, 3, 4: six lines, four shown; the window is 22 wide.
    const int16_t groups[] = {2, 3};
    PressKeys({keys::kWordDown, keys::kWordDown, keys::kWordDown, keys::kWordEnter});
    EXPECT_EQ(CDispCtl::SelectFromList(4, 9, 0, kFrameNone, 3, 0, 3, 0, nullptr, 1, m_items.data(), 5, 4,
                                       2, groups, 7, kEdgeNone, 0, 0, 0),
              3);
    const auto& reads = console.screensAtRead;
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(TextOf(reads[0], 5, 12, 20), std::string(20, '-'));
    EXPECT_EQ(AttrOf(reads[0], 5, 12), 0x30);
    EXPECT_EQ(TextOf(reads[0], 5, 13, 20), m_texts[2]);
    // Down from item 1 passes the separator: item 2 on the last row.
    EXPECT_EQ(AttrOf(reads[2], 5, 13), 0x70);
    EXPECT_EQ(TextOf(reads[2], 5, 13, 20), m_texts[2]);
    EXPECT_EQ(AttrOf(reads[2], 5, 12), 0x30);
    // Down once more scrolls by one line: separator, 2 and 3 below item 1.
    EXPECT_EQ(TextOf(reads[3], 5, 10, 20), m_texts[1]);
    EXPECT_EQ(TextOf(reads[3], 5, 11, 20), std::string(20, '-'));
    EXPECT_EQ(TextOf(reads[3], 5, 13, 20), m_texts[3]);
    EXPECT_EQ(AttrOf(reads[3], 5, 13), 0x70);
}

// No key is queued and none may be read: the -1 comes back before the list draws or waits.
TEST_F(SelectionListTest, AnEmptyListAnswersLikeEscWithoutDrawing)
{
    const Screen before = console.screen;
    const int16_t groups[] = {0};
    EXPECT_EQ(CDispCtl::SelectFromList(4, 9, 0, kFrameNone, 3, 0, 3, 0, nullptr, 1, m_items.data(), 0, 4,
                                       1, groups, 7, kEdgeNone, 0, 0, 0),
              -1);
    EXPECT_EQ(console.screen, before);
    EXPECT_TRUE(console.screensAtRead.empty());
}

}  // namespace
}  // namespace uitest
