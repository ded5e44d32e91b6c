/*
 * Checks the result notice, a window with a title, text lines and one optional extra line, which
 * is closed by a key. Without a question it shows an Ok button that any tested key presses; with
 * one it offers Yes and No and returns 1 or 0. The tests queue keys first and then inspect the
 * screens recorded while the notice waited or paused.
 */
#include <string>

#include "tests/ui/ui_screen.h"
#include "ui/cdispctl.h"
#include "ui/keys.h"

namespace uitest {
namespace {

using ResultNoticeTest = UiTest;

constexpr const char* kLines[] = {"The drive passed the test.", "Second line"};

// Calls the notice with fixed colours, title and lines. The flags ask, code, use and number choose
// the variant; a test sets at most one of them.
uint8_t Notice(uint8_t ask, uint8_t code, uint8_t use, const char* model, uint8_t number = 0)
{
    // Two bare characters without a terminating zero, shown after the hexadecimal 0xA101 as
    // A101B7.
    const char suffix[2] = {'B', '7'};
    return CDispCtl::ShowResultNotice(2, 15, 14, 14, "P A S S", 2, kLines, ask, code, use, 13, model,
                                      0xA101, suffix, number, 40000);
}

TEST_F(ResultNoticeTest, ShowsTitleLinesAndTheErrorCode)
{
    PressKeys({keys::kWordEnter});
    EXPECT_EQ(Notice(0, 1, 0, nullptr), 1);
    const Screen& s = console.screensAtRead[0];
    EXPECT_EQ(TextOf(s, 15, 10, 26), kLines[0]);
    EXPECT_EQ(AttrOf(s, 15, 10), 0x2F);
    EXPECT_EQ(TextOf(s, 15, 11, 11), kLines[1]);
    EXPECT_EQ(TextOf(s, 15, 13, 21), "Error Code  : A101B7 ");
    EXPECT_EQ(AttrOf(s, 15, 13), 0x2F);
    // Window columns 12..69, rows 8..19, double frame, title centred on row 8.
    EXPECT_EQ(CharOf(s, 12, 8), 0xC9);
    EXPECT_EQ(CharOf(s, 69, 19), 0xBC);
    // The title has a blank on either side, so its first letter stands in column 37.
    EXPECT_EQ(TextOf(s, 36, 8, 9), " P A S S ");
    EXPECT_EQ(AttrOf(s, 37, 8), 0x2E);
    EXPECT_EQ(AttrOf(s, 70, 9), 0x07);
    EXPECT_EQ(CharOf(s, 1, 6), 0xB1);
    EXPECT_EQ(AttrOf(s, 1, 6), 0x79);
    EXPECT_EQ(TextOf(s, 2, 25, 26), "Press any key to continue.");
    EXPECT_EQ(AttrOf(s, 2, 25), 0x74);
    EXPECT_EQ(TextOf(s, 39, 17, 2), "Ok");
    EXPECT_EQ(AttrOf(s, 39, 17), 0x2E);
}

// The fixed words take 21 columns, the cut model 20 and the closing blank 1, which makes the 42
// compared.
TEST_F(ResultNoticeTest, UseLineShowsAtMost20CharactersOfTheModel)
{
    const std::string model = "KORVANE KV-2540 A12345678";
    ASSERT_EQ(model.size(), 25u);
    PressKeys({keys::kWordEnter});
    Notice(0, 0, 1, model.c_str());
    const Screen& s = console.screensAtRead[0];
    EXPECT_EQ(TextOf(s, 15, 13, 42), "You can now use your " + model.substr(0, 20) + " ");
}

// The number is an estimate in minutes: above 32,767 it must not turn negative.
TEST_F(ResultNoticeTest, NumberLineShowsTheUnsignedNumber)
{
    // Read as a signed 16-bit value, 40000 would come out as -25536. The blank after the digits
    // shows that nothing follows them.
    PressKeys({keys::kWordEnter});
    Notice(0, 0, 0, nullptr, 1);
    EXPECT_EQ(TextOf(console.screensAtRead[0], 15, 13, 6), "40000 ");
}

TEST_F(ResultNoticeTest, AnyKeyAcknowledgesTheOkNotice)
{
    // The explicit uint16_t keeps the element types equal; a plain int literal would stop the
    // list's type from being deduced.
    for (uint16_t key : {keys::kWordEsc, keys::kWordF10, keys::kWordEnter, uint16_t{0x1E61}}) {
        SCOPED_TRACE(key);
        console.keys.assign({key});
        console.screensAtDelay.clear();
        EXPECT_EQ(Notice(0, 0, 0, nullptr), 1);
        EXPECT_TRUE(console.keys.empty());
        // Pressed "Ok": face from column 37, label at 40.
        const Screen& pressed = console.screensAtDelay.back();
        // The face moved from column 36 to 37, and the freed cell shows the window's own green.
        EXPECT_EQ(AttrOf(pressed, 36, 17), 0x22);
        EXPECT_EQ(TextOf(pressed, 40, 17, 2), "Ok");
        EXPECT_EQ(AttrOf(pressed, 44, 17), 0x20);
    }
}

TEST_F(ResultNoticeTest, AskedNoticeAnswersYesOrNo)
{
    struct Case {
        std::initializer_list<uint16_t> keys;
        uint8_t answer;
        // True when ENTER presses a button. ESC answers 0 without that redraw, so the last
        // recorded delay is then still one of the opening animation.
        bool pressed;
    };
    const Case cases[] = {
        {{keys::kWordEnter}, 1, true},
        {{keys::kWordTab, keys::kWordEnter}, 0, true},
        {{keys::kWordRight, keys::kWordLeft, keys::kWordEnter}, 1, true},
        {{keys::kWordEsc}, 0, false},
        {{0x1E61, keys::kWordF10, keys::kWordRight, keys::kWordEnter}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        console.keys.assign(c.keys.begin(), c.keys.end());
        // Delays are cleared so that back() belongs to this notice.
        console.delays.clear();
        console.screensAtRead.clear();
        EXPECT_EQ(Notice(1, 0, 0, nullptr), c.answer);
        const Screen& s = console.screensAtRead[0];
        EXPECT_EQ(TextOf(s, 2, 25, 5), "ENTER");
        EXPECT_EQ(AttrOf(s, 2, 25), 0x74);
        EXPECT_EQ(TextOf(s, 8, 25, 3), "Yes");
        EXPECT_EQ(AttrOf(s, 8, 25), 0x70);
        EXPECT_EQ(TextOf(s, 15, 25, 3), "ESC");
        EXPECT_EQ(AttrOf(s, 15, 25), 0x74);
        EXPECT_EQ(TextOf(s, 19, 25, 2), "No");
        EXPECT_EQ(TextOf(s, 33, 17, 3), "Yes");
        EXPECT_EQ(AttrOf(s, 33, 17), 0x2E);
        EXPECT_EQ(AttrOf(s, 45, 17), 0x20);
        // The opening animation steps 15 ms; a pressed button adds 50 ms.
        EXPECT_EQ(console.delays.back(), c.pressed ? 50u : 15u);
    }
}

// The ENTER typed beforehand would choose Yes and return 1. The expected 0 shows that it was
// dropped and that the later ESC gave the answer.
TEST_F(ResultNoticeTest, AskedNoticeDiscardsKeysTypedBeforeIt)
{
    TypeAhead({keys::kWordEnter});
    PressKeys({keys::kWordEsc});
    EXPECT_EQ(Notice(1, 0, 0, nullptr), 0);
    EXPECT_TRUE(console.typedAhead.empty());
    EXPECT_TRUE(console.keys.empty());
}

}  // namespace
}  // namespace uitest
