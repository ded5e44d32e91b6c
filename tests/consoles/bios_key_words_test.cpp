// Checks how BiosKeyWord turns a curses key, either a plain character or a KEY_ code as the flag
// says, into a PC keyboard word, and which keys give an empty optional.
#define NCURSES_WIDECHAR 1
#include "consoles/bios_key_words.h"

#include <curses.h>

#include <gtest/gtest.h>

namespace consoles {
namespace {

TEST(BiosKeyWordTest, TerminalKeysBecomeScanCodeAndCharacter)
{
    struct Case {
        int key;
        bool isKeyCode;
        uint16_t word;
    };
    // The high byte is the scan code, the low byte the character: 'a' and 'A' share 0x1E and
    // differ as 0x61 and 0x41, while arrows and function keys have a zero low byte. The control
    // character 0x19 has the scan code of 'y', 0x15.
    const Case cases[] = {
        {'\r', false, 0x1C0D},     {'\n', false, 0x1C0D},     {KEY_ENTER, true, 0x1C0D},
        {27, false, 0x011B},       {'\t', false, 0x0F09},     {' ', false, 0x3920},
        {KEY_LEFT, true, 0x4B00},  {KEY_RIGHT, true, 0x4D00}, {KEY_UP, true, 0x4800},
        {KEY_DOWN, true, 0x5000},  {KEY_PPAGE, true, 0x4900}, {KEY_NPAGE, true, 0x5100},
        {KEY_F(1), true, 0x3B00},  {KEY_F(4), true, 0x3E00},  {KEY_F(8), true, 0x4200},
        {KEY_F(10), true, 0x4400}, {'a', false, 0x1E61},      {'A', false, 0x1E41},
        {'y', false, 0x1579},      {'N', false, 0x314E},      {'q', false, 0x1071},
        {'1', false, 0x0231},      {'0', false, 0x0B30},      {0x7F, false, 0x0E08},
        {0x19, false, 0x1519},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BiosKeyWord(c.key, c.isKeyCode), std::optional<uint16_t>(c.word)) << c.key;
    }
}

TEST(BiosKeyWordTest, KeysWithoutAPcCounterpartGiveNothing)
{
    EXPECT_FALSE(BiosKeyWord(KEY_MOUSE, true));
    EXPECT_FALSE(BiosKeyWord(0xE9, false));
    EXPECT_FALSE(BiosKeyWord(0x1C, false));
}

}  // namespace
}  // namespace consoles
