/*
 * Checks CDispCtl's buttons and message boxes by running them on a scripted console and comparing
 * the text screen cell by cell. For a message box, a test queues key words, makes the call and
 * then looks at the screen copies recorded at key reads and delays, because the box has been
 * removed again when the call returns. The copy at index i shows the state after i keys. Columns
 * and rows count from 1. In an attribute byte the high nibble is the background and the low nibble
 * the text colour, so 0x2E is yellow on green.
 */
#include <algorithm>
#include <string>

#include "tests/ui/ui_screen.h"
#include "ui/cdispctl.h"
#include "ui/keys.h"

namespace uitest {
namespace {

using DialogsTest = UiTest;

// 30 characters, which gives a box 34 wide with its left border at column 41 - 34 / 2 = 24.
constexpr const char* kQuitQuestion = "Are you sure you want to quit?";

// Opens a message box in one fixed colour scheme, so the tests can expect 0x7E for the frame, 0x71
// for the message and green buttons. The 100 ms that the pressed-button test expects are measured
// with animate left at 0.
BoxAnswer AskBox(const char* message, ButtonSet set, uint8_t animate = 0)
{
    return CDispCtl::MessageBox(message, animate, 7, 1, kFrameDouble, 14, 1, set, 2, 0, 14, 14, nullptr,
                                kEdgeNone);
}

TEST_F(DialogsTest, DrawButtonDrawsFaceLabelAndHalfBlockShadow)
{
    // The face covers columns 31 to 38 and the label starts one column in. The last argument is
    // the selection: 1 gives the yellow label, 0 the black one checked at the end.
    CDispCtl::DrawButton(31, 21, 2, 0, 3, 14, 32, "Agree", 1, 1);
    for (int x = 31; x <= 38; ++x) {
        EXPECT_EQ(Attr(x, 21), 0x20 | (x >= 32 && x <= 36 ? 0x0E : 0x00)) << x;
    }
    EXPECT_EQ(Text(32, 21, 5), "Agree");
    EXPECT_EQ(Char(31, 21), ' ');
    // 0xDC fills the lower half of a cell. Below the button, 0x03 paints that half cyan and leaves
    // the upper half black. Beside the button, 0x30 swaps the colours, so the lower half is the
    // black one. Together they form a shadow shifted one column right and half a row down.
    for (int x = 32; x <= 39; ++x) {
        EXPECT_EQ(Char(x, 22), 0xDC);
        EXPECT_EQ(Attr(x, 22), 0x03);
    }
    EXPECT_EQ(Char(39, 21), 0xDC);
    EXPECT_EQ(Attr(39, 21), 0x30);
    // The shadow starts one column to the right of the face, so the cell under the face's first
    // column stays blank.
    EXPECT_EQ(Char(31, 22), ' ');

    CDispCtl::DrawButton(31, 21, 2, 0, 3, 14, 32, "Agree", 1, 0);
    EXPECT_EQ(Attr(32, 21), 0x20);
}

TEST_F(DialogsTest, QuitQuestionOpensA34By7BoxWithYesAndNo)
{
    PressKeys({keys::kWordEsc});
    // A filled screen gives the last comparison its value: on an empty one, a box that merely
    // blanked its area would pass too.
    FillTestPattern();
    const Screen before = console.screen;
    EXPECT_EQ(AskBox(kQuitQuestion, kButtonsYesNo, 1), kAnswerEsc);
    // One key means one read. ASSERT stops the test here, because indexing an empty vector on the
    // next line would be undefined.
    ASSERT_EQ(console.screensAtRead.size(), 1u);
    const Screen& box = console.screensAtRead[0];
    // Columns 24..57, rows 10..16.
    EXPECT_EQ(CharOf(box, 24, 10), 0xC9);
    EXPECT_EQ(CharOf(box, 57, 10), 0xBB);
    EXPECT_EQ(CharOf(box, 24, 16), 0xC8);
    EXPECT_EQ(CharOf(box, 57, 16), 0xBC);
    EXPECT_EQ(AttrOf(box, 24, 10), 0x7E);
    EXPECT_EQ(TextOf(box, 26, 12, 30), kQuitQuestion);
    EXPECT_EQ(AttrOf(box, 26, 12), 0x71);
    EXPECT_EQ(CharOf(box, 25, 12), ' ');
    EXPECT_EQ(TextOf(box, 33, 14, 3), "Yes");
    EXPECT_EQ(AttrOf(box, 33, 14), 0x2E);
    EXPECT_EQ(AttrOf(box, 31, 14), 0x20);
    EXPECT_EQ(TextOf(box, 45, 14, 2), "No");
    EXPECT_EQ(AttrOf(box, 45, 14), 0x20);
    EXPECT_EQ(AttrOf(box, 42, 14), 0x20);
    // Column 30 still has the box colours, which pins the left edge of the first button to column
    // 31.
    EXPECT_EQ(AttrOf(box, 30, 14), 0x7E);
    // The shadow begins one column past the right border and one row below the top border.
    EXPECT_EQ(AttrOf(box, 58, 11), 0x07);
    EXPECT_EQ(console.screen, before);
}

// The message alone sets the width here: 26 characters plus 4 make 30 columns, starting at 41 - 30
// / 2 = 26.
TEST_F(DialogsTest, ShortMessageWithOneButtonGetsABoxOfItsOwnWidth)
{
    const std::string message(26, 'm');
    PressKeys({keys::kWordEnter});
    EXPECT_EQ(AskBox(message.c_str(), kButtonsOk), kAnswerOk);
    const Screen& box = console.screensAtRead[0];
    // 30 wide from column 26: 26..55, rows 10..16.
    EXPECT_EQ(CharOf(box, 26, 10), 0xC9);
    EXPECT_EQ(CharOf(box, 55, 10), 0xBB);
    EXPECT_NE(CharOf(box, 56, 10), 0xBB);
    EXPECT_EQ(TextOf(box, 28, 12, 26), message);
    EXPECT_EQ(TextOf(box, 40, 14, 2), "OK");
    EXPECT_EQ(AttrOf(box, 37, 14), 0x20);
    EXPECT_EQ(AttrOf(box, 40, 14), 0x2E);
}

// 130 characters take 130 / 60 + 1 = 3 text rows, so the box grows from 7 rows to 9.
TEST_F(DialogsTest, LongMessageWrapsEvery60Characters)
{
    std::string message;
    for (int i = 0; i < 130; ++i) {
        // The letter changes after 60 characters, giving 60 A, 60 B and 10 C, so a row broken one
        // place off shows a wrong letter.
        message += static_cast<char>('A' + i / 60);
    }
    PressKeys({keys::kWordEsc});
    AskBox(message.c_str(), kButtonsRetryCancel);
    const Screen& box = console.screensAtRead[0];
    // 64 x 9 at (10, 7): columns 10..73, rows 7..15.
    EXPECT_EQ(CharOf(box, 10, 7), 0xC9);
    EXPECT_EQ(CharOf(box, 73, 7), 0xBB);
    EXPECT_EQ(CharOf(box, 10, 15), 0xC8);
    EXPECT_EQ(CharOf(box, 73, 15), 0xBC);
    EXPECT_EQ(TextOf(box, 12, 9, 60), std::string(60, 'A'));
    EXPECT_EQ(TextOf(box, 12, 10, 60), std::string(60, 'B'));
    EXPECT_EQ(TextOf(box, 12, 11, 11), std::string(10, 'C') + " ");
    EXPECT_EQ(TextOf(box, 32, 13, 5), "Retry");
    EXPECT_EQ(TextOf(box, 43, 13, 6), "Cancel");
}

// With two buttons, Tab and the arrows switch between them and wrap, so Left from OK reaches
// Cancel. With three, Tab moves on and the arrows do nothing. ESC in an OK/Cancel box has an
// answer constant of its own. Each run must also restore the screen and use up its keys.
TEST_F(DialogsTest, EnterPressesTheSelectedButtonAndAnswers)
{
    // An initializer_list is just a view of its elements. The key lists stay valid because they
    // are written directly in the braces of the local array; a Case copied out of it must not
    // outlive it.
    struct Case {
        ButtonSet set;
        std::initializer_list<uint16_t> keys;
        BoxAnswer answer;
    };
    const Case cases[] = {
        {kButtonsYesNo, {keys::kWordRight, keys::kWordEnter}, kAnswerNo},
        {kButtonsYesNo, {keys::kWordEnter}, kAnswerYes},
        {kButtonsYesNo, {keys::kWordEsc}, kAnswerEsc},
        {kButtonsYesNo, {keys::kWordTab, keys::kWordLeft, keys::kWordEnter}, kAnswerYes},
        {kButtonsOkCancel, {keys::kWordEsc}, kAnswerEscOkCancel},
        {kButtonsOkCancel, {keys::kWordLeft, keys::kWordEnter}, kAnswerCancel},
        {kButtonsOk, {keys::kWordEsc}, kAnswerEsc},
        {kButtonsOk, {keys::kWordTab, keys::kWordEnter}, kAnswerOk},
        {kButtonsRetryCancel, {keys::kWordEnter}, kAnswerRetry},
        {kButtonsYesNoCancel, {keys::kWordRight, keys::kWordLeft, keys::kWordEnter}, kAnswerYes},
        {kButtonsYesNoCancel,
         {keys::kWordTab, keys::kWordTab, keys::kWordTab, keys::kWordEnter},
         kAnswerYes},
        {kButtonsYesNoCancel, {keys::kWordTab, keys::kWordTab, keys::kWordEnter}, kAnswerCancel},
        {kButtonsAbortRetryIgnore, {keys::kWordTab, keys::kWordEnter}, kAnswerRetry},
        {kButtonsAbortRetryIgnore, {keys::kWordEsc}, kAnswerEsc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << int(c.set) << ", " << c.keys.size() << " keys");
        // Replacing the queue drops keys that a failed case may have left, so one failure does not
        // spill into the next case.
        console.keys.assign(c.keys.begin(), c.keys.end());
        FillTestPattern();
        const Screen before = console.screen;
        EXPECT_EQ(AskBox("Question?", c.set), c.answer);
        EXPECT_EQ(console.screen, before);
        EXPECT_TRUE(console.keys.empty());
    }
}

// Right and Left leave Yes selected in pictures 1 and 2. The three Tabs then lead to No, Cancel
// and back to Yes, and picture 5 is taken while the box waits for ESC.
TEST_F(DialogsTest, TabCyclesThreeButtonsAndArrowsDoNotMoveThem)
{
    PressKeys({keys::kWordRight, keys::kWordLeft, keys::kWordTab, keys::kWordTab, keys::kWordTab,
               keys::kWordEsc});
    AskBox("Save the changes?", kButtonsYesNoCancel);
    ASSERT_EQ(console.screensAtRead.size(), 6u);
    // Labels are appended rather than returned at the first match, so two highlighted buttons give
    // "YesNo" and none gives an empty string; both fail the comparison.
    const auto selectedLabel = [&](int read) {
        const Screen& s = console.screensAtRead[read];
        std::string selected;
        // The first entry names std::pair to fix the element type; the plain braces after it
        // depend on that.
        for (auto [column, label] : {std::pair{28, "Yes"}, {40, "No"}, {49, "Cancel"}}) {
            if (AttrOf(s, column, 14) == 0x2E) {
                selected += label;
            }
        }
        return selected;
    };
    // Box at (22, 10), buttons on row 14.
    EXPECT_EQ(selectedLabel(0), "Yes");
    EXPECT_EQ(selectedLabel(1), "Yes");
    EXPECT_EQ(selectedLabel(2), "Yes");
    EXPECT_EQ(selectedLabel(3), "No");
    EXPECT_EQ(selectedLabel(4), "Cancel");
    EXPECT_EQ(selectedLabel(5), "Yes");
}

// A pressed button is redrawn one column to the right without its shadow. For No, the face goes
// from columns 42-49 to 43-50 and the label from 45 to 46.
TEST_F(DialogsTest, PressedButtonMovesOneColumnRightBeforeTheBoxCloses)
{
    struct Case {
        ButtonSet set;
        // Key that selects the button before ENTER; 0 sends none, because OK is selected from the
        // start.
        uint16_t move;
        // Columns before the press; the checks below add the shift of one.
        int face;
        int labelColumn;
        const char* label;
        // No keeps its yellow label while pressed, but the sole OK button turns black.
        uint8_t labelAttr;
    };
    const Case cases[] = {
        {kButtonsYesNo, keys::kWordRight, 42, 45, "No", 0x2E},
        {kButtonsOk, 0, 37, 40, "OK", 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        console.keys.clear();
        if (c.move != 0) {
            PressKeys({c.move});
        }
        PressKeys({keys::kWordEnter});
        console.delayedMs = 0;
        console.screensAtDelay.clear();
        AskBox(c.set == kButtonsOk ? "This drive is not supported." : kQuitQuestion, c.set);
        EXPECT_EQ(console.delayedMs, 100u);
        const Screen& pressed = console.screensAtDelay.back();
        EXPECT_EQ(CharOf(pressed, c.face, 14), ' ');
        // The column the face has left shows bare box background, grey on grey.
        EXPECT_EQ(AttrOf(pressed, c.face, 14), 0x77);
        for (int x = c.face + 1; x <= c.face + 8; ++x) {
            EXPECT_EQ(AttrOf(pressed, x, 14) & 0xF0, 0x20) << x;
            EXPECT_EQ(CharOf(pressed, x, 15), ' ') << x;
            EXPECT_EQ(AttrOf(pressed, x, 15), 0x77) << x;
        }
        EXPECT_EQ(TextOf(pressed, c.labelColumn + 1, 14, static_cast<int>(std::string(c.label).size())),
                  c.label);
        EXPECT_EQ(AttrOf(pressed, c.labelColumn + 1, 14), c.labelAttr);
    }
}

// A one-row box is length + 4 wide, starts at 41 - width / 2 and has its text at 41 - length / 2.
// Short messages get a fixed width instead: 28 for two buttons up to 20 characters, 38 for three
// up to 30. The box therefore shrinks just past the limit: 20 characters give 28 columns, 21 give
// 25. The height is 7 + length / 60, so exactly 60 characters already add a row, and that box
// starts at column 10.
TEST_F(DialogsTest, BoxLayoutFollowsMessageLengthAndButtonSet)
{
    struct Case {
        int length;
        ButtonSet set;
        // The button row is y + height - 3: 10 + 7 - 3 = 14, or 8 + 8 - 3 = 13 for 60 characters.
        int x, y, width, height, textColumn, buttonRow;
    };
    const Case cases[] = {
        {16, kButtonsYesNo, 27, 10, 28, 7, 33, 14},
        {20, kButtonsRetryCancel, 27, 10, 28, 7, 31, 14},
        {21, kButtonsRetryCancel, 29, 10, 25, 7, 31, 14},
        {16, kButtonsOkCancel, 27, 10, 28, 7, 33, 14},
        {16, kButtonsOk, 31, 10, 20, 7, 33, 14},
        {25, kButtonsYesNoCancel, 22, 10, 38, 7, 29, 14},
        {16, kButtonsAbortRetryIgnore, 22, 10, 38, 7, 33, 14},
        {30, kButtonsYesNoCancel, 22, 10, 38, 7, 26, 14},
        {31, kButtonsYesNoCancel, 24, 10, 35, 7, 26, 14},
        {45, kButtonsOkCancel, 17, 10, 49, 7, 19, 14},
        {59, kButtonsOk, 10, 10, 63, 7, 12, 14},
        {60, kButtonsOk, 10, 8, 64, 8, 12, 13},
        // No caller passes an empty message: it gets the small box.
        {0, kButtonsOk, 27, 10, 28, 7, 41, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " set " << int(c.set));
        const std::string message(static_cast<std::size_t>(c.length), 'q');
        // Clearing to 0x07 gives the probes outside the box a known colour and removes traces of
        // the previous case.
        CDispCtl::SetTextAttr(0x07);
        CDispCtl::ClearScreen();
        console.screensAtRead.clear();
        PressKeys({keys::kWordEsc});
        AskBox(message.c_str(), c.set);
        const Screen& box = console.screensAtRead.at(0);
        const int right = c.x + c.width - 1;
        const int bottom = c.y + c.height - 1;
        EXPECT_EQ(CharOf(box, c.x, c.y), 0xC9);
        EXPECT_EQ(CharOf(box, right, bottom), 0xBC);
        EXPECT_EQ(AttrOf(box, c.x - 1, c.y + 1), 0x07);
        EXPECT_EQ(AttrOf(box, right + 3, c.y + 1), 0x07);
        if (c.length > 0) {
            EXPECT_EQ(CharOf(box, c.textColumn - 1, c.y + 2), ' ');
            EXPECT_EQ(TextOf(box, c.textColumn, c.y + 2, std::min(c.length, 60)),
                      std::string(static_cast<std::size_t>(std::min(c.length, 60)), 'q'));
            EXPECT_EQ(AttrOf(box, c.textColumn, c.y + 2), 0x71);
        }
        // The first button is selected: its label yellow on green.
        const int firstLabelColumn[] = {40, 34, 33, 28, 32, 27};
        // The table is indexed by the value of the ButtonSet, so its order must follow the
        // enumeration.
        EXPECT_EQ(AttrOf(box, firstLabelColumn[c.set], c.buttonRow), 0x2E);
        EXPECT_EQ(AttrOf(box, firstLabelColumn[c.set] - 1, c.buttonRow), 0x20);
    }
}

// Uncut, 300 characters would need 300 / 60 + 1 = 6 text rows. The cut leaves 5, four full ones
// and one of 15 characters, in a box 7 + 4 = 11 rows high.
TEST_F(DialogsTest, MessageIsCutTo255Characters)
{
    const std::string message(300, 'z');
    PressKeys({keys::kWordEsc});
    AskBox(message.c_str(), kButtonsOk);
    const Screen& box = console.screensAtRead.at(0);
    // 255 characters: 7 body rows, a 64 x 11 box at (10, 5), text rows 7..11.
    EXPECT_EQ(CharOf(box, 10, 5), 0xC9);
    EXPECT_EQ(CharOf(box, 73, 15), 0xBC);
    for (int row = 7; row <= 10; ++row) {
        EXPECT_EQ(TextOf(box, 12, row, 60), std::string(60, 'z')) << row;
    }
    EXPECT_EQ(TextOf(box, 12, 11, 16), std::string(15, 'z') + " ");
    EXPECT_EQ(TextOf(box, 40, 13, 2), "OK");
}

}  // namespace
}  // namespace uitest
