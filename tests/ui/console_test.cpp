/*
 * Checks the CDispCtl screen and keyboard calls against the fixture's console: where text lands
 * and in which attribute, how the cursor moves, when the screen scrolls, and how key words are
 * peeked, read and flushed. CDispCtl keeps a cursor and an attribute between calls, so the tests
 * set them before they write. Its columns and rows count from 1, while the console's own cursor
 * counts from 0.
 */
#include <string>

#include "tests/ui/ui_screen.h"
#include "ui/cdispctl.h"
#include "ui/keys.h"

namespace uitest {
namespace {

using ConsoleTest = UiTest;

TEST_F(ConsoleTest, PutStringWritesInTheCurrentAttributeAndWrapsPastColumn80)
{
    CDispCtl::SetTextAttr(0x1E);
    CDispCtl::MoveCursor(78, 3);
    // Five characters from column 78: "abc" fills columns 78 to 80, "de" goes on in row 4, and the
    // cursor ends at column 3.
    CDispCtl::PutString("abcde");
    EXPECT_EQ(Text(78, 3, 3), "abc");
    EXPECT_EQ(Text(1, 4, 2), "de");
    EXPECT_EQ(Attr(80, 3), 0x1E);
    EXPECT_EQ(Attr(2, 4), 0x1E);
    EXPECT_EQ(CDispCtl::CursorColumn(), 3);
    EXPECT_EQ(CDispCtl::CursorRow(), 4);
    EXPECT_EQ(console.cursorColumn, 2);
    EXPECT_EQ(console.cursorRow, 3);
}

TEST_F(ConsoleTest, PutStringOnTheLastCellScrollsButPutCellDoesNot)
{
    CDispCtl::MoveCursor(1, 1);
    CDispCtl::PutString("top");
    CDispCtl::MoveCursor(1, 2);
    CDispCtl::PutString("second");

    // Writing the last cell directly must leave row 1 in place, unlike the string written there
    // below.
    CDispCtl::PutCell(80, 25, 'Z', 0x4F);
    EXPECT_EQ(Text(1, 1, 3), "top");
    EXPECT_EQ(Char(80, 25), 'Z');
    EXPECT_EQ(Attr(80, 25), 0x4F);

    CDispCtl::SetTextAttr(0x07);
    CDispCtl::MoveCursor(80, 25);
    // The cursor passes the last cell, so everything moves up a row: "second" reaches row 1, the X
    // row 24, and row 25 is blank.
    CDispCtl::PutString("X");
    EXPECT_EQ(Text(1, 1, 6), "second");
    EXPECT_EQ(Char(80, 24), 'X');
    EXPECT_EQ(Char(80, 25), ' ');
}

TEST_F(ConsoleTest, ControlBytesOfATextAreCellsNotCommands)
{
    CDispCtl::MoveCursor(10, 5);
    // Six bytes take six cells. Had the newline acted as a command, the B would not stand at
    // column 15 of row 5.
    CDispCtl::PutString("A\x1B\n\r\bB");
    EXPECT_EQ(Text(10, 5, 6), "A\x1B\n\r\bB");
    EXPECT_EQ(Char(10, 6), ' ');
}

TEST_F(ConsoleTest, PutFormattedWritesTheFormattedText)
{
    CDispCtl::MoveCursor(15, 12);
    CDispCtl::PutFormatted("Error Code  : %X%c%c", 0xA101, 'B', '7');
    EXPECT_EQ(Text(15, 12, 20), "Error Code  : A101B7");
    CDispCtl::MoveCursor(1, 1);
    CDispCtl::PutFormatted("%s Version %d.%02d", "Tool", 6, 80);
    EXPECT_EQ(Text(1, 1, 17), "Tool Version 6.80");
    // A zero character of "%c" takes its cell; what follows it is written.
    CDispCtl::MoveCursor(15, 13);
    // The 18 characters from column 15 end at column 32, the zero takes 33 and the '2' takes 34,
    // which leaves the cursor at 35.
    CDispCtl::PutFormatted("Error Code  : %X%c%c", 0xA000, '\0', '2');
    EXPECT_EQ(Text(15, 13, 18), "Error Code  : A000");
    EXPECT_EQ(Char(33, 13), 0x00);
    EXPECT_EQ(Char(34, 13), '2');
    EXPECT_EQ(CDispCtl::CursorColumn(), 35);
}

TEST_F(ConsoleTest, ClearScreenBlanksEveryCellInTheCurrentAttributeAndHomesTheCursor)
{
    // Fills the screen first, so that a cell ClearScreen misses shows up.
    FillTestPattern();
    CDispCtl::MoveCursor(40, 12);
    CDispCtl::SetTextAttr(0x77);
    CDispCtl::ClearScreen();
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            // An assertion, not an expectation: it stops at the first wrong cell instead of
            // reporting up to 2000 of them.
            ASSERT_EQ(Char(x, y), ' ');
            ASSERT_EQ(Attr(x, y), 0x77);
        }
    }
    EXPECT_EQ(CDispCtl::CursorColumn(), 1);
    EXPECT_EQ(CDispCtl::CursorRow(), 1);
}

TEST_F(ConsoleTest, RestoreScreenBringsBackEveryCharacterAndAttribute)
{
    FillTestPattern();
    const Screen before = console.screen;
    // 80 columns by 25 rows, with a character and an attribute byte for each cell.
    uint8_t saved[4000];
    CDispCtl::SaveScreen(saved);
    CDispCtl::SetTextAttr(0x1F);
    CDispCtl::ClearScreen();
    CDispCtl::PutCell(80, 25, 0xDB, 0x8C);
    CDispCtl::RestoreScreen(saved);
    EXPECT_EQ(console.screen, before);
}

TEST_F(ConsoleTest, SetCellAttrKeepsTheCharacter)
{
    CDispCtl::MoveCursor(5, 5);
    CDispCtl::PutString("Q");
    // PutString has moved the cursor on to column 6, and SetCellAttr works on the cell at the
    // cursor.
    CDispCtl::MoveCursor(5, 5);
    CDispCtl::SetCellAttr(0x34);
    EXPECT_EQ(Char(5, 5), 'Q');
    EXPECT_EQ(Attr(5, 5), 0x34);
}

TEST_F(ConsoleTest, ReadKeyCharGivesZeroForExtendedKeys)
{
    // The result is the low byte of the key word: 0x1E61 gives 0x61, which is 'a', while extended
    // keys have 0 there.
    PressKeys({keys::kWordLeft, keys::kWordRight, keys::kWordF10, keys::kWordEnter, 0x1E61});
    EXPECT_EQ(CDispCtl::ReadKeyChar(), 0);
    EXPECT_EQ(CDispCtl::ReadKeyChar(), 0);
    EXPECT_EQ(CDispCtl::ReadKeyChar(), 0);
    EXPECT_EQ(CDispCtl::ReadKeyChar(), 13);
    EXPECT_EQ(CDispCtl::ReadKeyChar(), 'a');
}

TEST_F(ConsoleTest, PeekKeyLeavesTheKeyAndMarksAZeroWord)
{
    EXPECT_EQ(CDispCtl::PeekKey(), 0);
    EXPECT_EQ(CDispCtl::KeyAvailable(), 0);
    TypeAhead({0x0000, keys::kWordEsc});
    // A result of 0 means that no key waits, so a waiting zero word is reported as 0xFFFF. Reading
    // it still gives the true 0x0000.
    EXPECT_EQ(CDispCtl::PeekKey(), 0xFFFF);
    EXPECT_EQ(CDispCtl::KeyAvailable(), 1);
    EXPECT_EQ(CDispCtl::ReadKeyWord(), 0x0000);
    EXPECT_EQ(CDispCtl::PeekKey(), keys::kWordEsc);
    EXPECT_EQ(CDispCtl::ReadKeyWord(), keys::kWordEsc);
}

TEST_F(ConsoleTest, FlushKeysEmptiesTheQueueEvenOfZeroWords)
{
    // The zero word sits in the middle: a flush that took it for an empty queue would leave F1
    // behind.
    TypeAhead({keys::kWordSpace, 0x0000, keys::kWordF1});
    PressKeys({keys::kWordEnter});
    CDispCtl::FlushKeys();
    EXPECT_TRUE(console.typedAhead.empty());
    // The Enter was not typed ahead, so the flush must neither consume it nor wait for it.
    EXPECT_EQ(CDispCtl::ReadKeyWord(), keys::kWordEnter);
}

}  // namespace
}  // namespace uitest
