/*
 * Checks how a text script becomes a list of key presses and how a scripted keyboard hands those
 * keys to a program. Parsing yields key words with optional conditions: a number of drive
 * commands, a point in virtual time, or the program waiting for a key. The keyboard offers the
 * first key through Peek once its conditions hold, Take removes it, and Await stands for a program
 * that blocks on input. Keys keep their order, so a held key also holds those behind it. The
 * fixture's clock and command counter drive the conditions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machines/sim/key_script.h"
#include "machines/sim/scripted_keyboard.h"

namespace {

// The key word has the BIOS layout, scan code in the high byte and character in the low byte:
// ENTER is scan code 0x1C with character 0x0D. Keys without a character, such as F1, have 0 there.
struct KeyCase {
    const char* name;
    uint16_t keyWord;
};

TEST(KeyScript, NamesMapToBiosKeyWords)
{
    // Case is ignored for key names but kept for letters: "enter" equals ENTER, while Y and y
    // share scan code 0x15 and differ in the character, 0x59 against 0x79.
    const KeyCase cases[] = {
        {"ENTER", 0x1C0D}, {"ESC", 0x011B}, {"TAB", 0x0F09},  {"SPACE", 0x3920}, {"LEFT", 0x4B00},
        {"RIGHT", 0x4D00}, {"UP", 0x4800},  {"DOWN", 0x5000}, {"PGUP", 0x4900},  {"PGDN", 0x5100},
        {"F1", 0x3B00},    {"F4", 0x3E00},  {"F8", 0x4200},   {"F10", 0x4400},   {"enter", 0x1C0D},
        {"Y", 0x1559},     {"y", 0x1579},   {"N", 0x314E},    {"Q", 0x1051},     {"A", 0x1E41},
        {"Z", 0x2C5A},     {"1", 0x0231},   {"0", 0x0B30},
    };
    for (const KeyCase& c : cases) {
        const sim::KeyScriptParse parse = sim::ParseKeyScript(c.name);
        ASSERT_TRUE(parse.error.empty()) << c.name << ": " << parse.error;
        ASSERT_EQ(parse.keys.size(), 1u) << c.name;
        EXPECT_EQ(parse.keys[0].keyWord, c.keyWord) << c.name;
    }
}

TEST(KeyScript, ConditionsApplyToTheNextKeyOnly)
{
    // Commas, blanks and line ends separate tokens, and # starts a comment that runs to the end of
    // its line. DOWN*3 counts as three keys, so the script gives 1 + 1 + 1 + 3 = 6.
    const sim::KeyScriptParse parse =
        sim::ParseKeyScript("ENTER, @cmd=500 @t=1.5 F10 # abort mid-phase\n  Y DOWN*3");
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    ASSERT_EQ(parse.keys.size(), 6u);
    EXPECT_EQ(parse.keys[0].afterCommands, 0u);
    EXPECT_EQ(parse.keys[1].keyWord, 0x4400);
    EXPECT_EQ(parse.keys[1].afterCommands, 500u);
    EXPECT_EQ(parse.keys[1].atMicros, 1500000u);
    EXPECT_EQ(parse.keys[2].keyWord, 0x1559);
    EXPECT_EQ(parse.keys[2].afterCommands, 0u);
    EXPECT_EQ(parse.keys[2].atMicros, 0u);
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(parse.keys[i].keyWord, 0x5000);
    }
}

TEST(KeyScript, ErrorsNameTheToken)
{
    // One bad token discards the whole script, including valid keys before it, as in "ENTER F11".
    // A condition with no key after it is an error too.
    const struct {
        const char* script;
        const char* token;
    } cases[] = {
        {"ENTER F11", "F11"},
        {"@cmd=x ENTER", "@cmd=x"},
        {"@t=-1 ENTER", "@t=-1"},
        {"@when=3 ESC", "@when=3"},
        {"ESC*0", "ESC*0"},
        {"ENTER @cmd=3", "condition"},
        {"??", "??"},
    };
    for (const auto& c : cases) {
        const sim::KeyScriptParse parse = sim::ParseKeyScript(c.script);
        EXPECT_TRUE(parse.keys.empty()) << c.script;
        EXPECT_NE(parse.error.find(c.token), std::string::npos) << c.script << ": " << parse.error;
    }
}

class ScriptedKeyboardTest : public ::testing::Test {
protected:
    sim::ScriptedKeyboard Keyboard(const char* script)
    {
        // A parse error is not reported here; the keyboard would just have no keys. The clock and
        // counter are members, so a test can change them after the keyboard is built.
        return sim::ScriptedKeyboard(sim::ParseKeyScript(script).keys, m_clock, m_commands);
    }

    sim::VirtualClock m_clock;
    uint64_t m_commands = 0;
};

TEST_F(ScriptedKeyboardTest, CommandConditionHoldsTheKeyAndTheKeysAfterIt)
{
    sim::ScriptedKeyboard keyboard = Keyboard("@cmd=3 F10 Y");
    EXPECT_FALSE(keyboard.Peek());
    // One command short of the condition. Y has no condition of its own but must not overtake F10.
    m_commands = 2;
    EXPECT_FALSE(keyboard.Peek());
    EXPECT_FALSE(keyboard.Await()) << "commands cannot run while the program waits";
    m_commands = 3;
    EXPECT_EQ(keyboard.Peek(), 0x4400);
    EXPECT_EQ(keyboard.Peek(), 0x4400) << "peeking leaves the key";
    keyboard.Take();
    EXPECT_EQ(keyboard.Peek(), 0x1559);
    keyboard.Take();
    EXPECT_FALSE(keyboard.Peek());
    EXPECT_FALSE(keyboard.Await());
    EXPECT_EQ(keyboard.Remaining(), 0u);
}

TEST_F(ScriptedKeyboardTest, WaitingForATimedKeyLetsVirtualTimeRunToIt)
{
    sim::ScriptedKeyboard keyboard = Keyboard("@t=30 ESC");
    EXPECT_FALSE(keyboard.Peek());
    EXPECT_LT(m_clock.NowMicros(), 30000000u);
    // Await moves the clock exactly to the key's time, 30 s or 30000000 microseconds, whereas the
    // Peek above leaves it short of that.
    EXPECT_TRUE(keyboard.Await());
    EXPECT_EQ(m_clock.NowMicros(), 30000000u);
    EXPECT_EQ(keyboard.Peek(), 0x011B);
}

// A key held for the program's wait stays out of the buffer while the
// program works and polls; the keys after it wait behind it.
TEST_F(ScriptedKeyboardTest, WaitHoldsTheKeyUntilTheProgramWaits)
{
    const sim::KeyScriptParse parse = sim::ParseKeyScript("@wait SPACE ENTER @WAIT @cmd=2 ESC");
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    ASSERT_EQ(parse.keys.size(), 3u);
    EXPECT_TRUE(parse.keys[0].whenWaiting);
    EXPECT_FALSE(parse.keys[1].whenWaiting);
    EXPECT_TRUE(parse.keys[2].whenWaiting);

    sim::ScriptedKeyboard keyboard = Keyboard("@wait SPACE ENTER @wait @cmd=2 ESC");
    // Five commands already satisfy @cmd=2, so from here on only @wait can hold ESC back.
    m_commands = 5;
    EXPECT_FALSE(keyboard.Peek());
    EXPECT_FALSE(keyboard.Peek()) << "polls are no wait";
    const uint64_t before = m_clock.NowMicros();
    EXPECT_TRUE(keyboard.Await());
    EXPECT_EQ(m_clock.NowMicros(), before) << "no time passes for the key";
    EXPECT_EQ(keyboard.Peek(), 0x3920);
    keyboard.Take();
    EXPECT_EQ(keyboard.Peek(), 0x1C0D) << "a key without a condition follows at once";
    keyboard.Take();
    EXPECT_FALSE(keyboard.Peek());
    // The wait that released SPACE does not count for ESC, which needs a wait of its own.
    EXPECT_TRUE(keyboard.Await());
    EXPECT_EQ(keyboard.Peek(), 0x011B);
}

TEST_F(ScriptedKeyboardTest, WaitStillNeedsItsDriveCommands)
{
    sim::ScriptedKeyboard keyboard = Keyboard("@wait @cmd=3 ESC");
    // Both conditions must hold, so waiting alone does not release the key.
    EXPECT_FALSE(keyboard.Await()) << "commands cannot run while the program waits";
    m_commands = 3;
    EXPECT_TRUE(keyboard.Await());
    EXPECT_EQ(keyboard.Peek(), 0x011B);
}

}  // namespace
