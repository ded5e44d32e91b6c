/*
 * Runs each screen test on a simulated PC whose console keeps the text screen in memory: SetUp
 * installs both and clears the screen, and the helpers queue keys or read cells back.
 */
#include "tests/ui/ui_screen.h"

#include "ui/cdispctl.h"

namespace uitest {

void UiTest::SetUp()
{
    platform::Install(&machine, &console);
    CDispCtl::SetTextAttr(0x07);
    CDispCtl::ClearScreen();
}

void UiTest::TearDown() { platform::Install(nullptr, nullptr); }

void UiTest::PressKeys(std::initializer_list<uint16_t> keyWords)
{
    console.keys.insert(console.keys.end(), keyWords.begin(), keyWords.end());
}

void UiTest::TypeAhead(std::initializer_list<uint16_t> keyWords)
{
    console.typedAhead.insert(console.typedAhead.end(), keyWords.begin(), keyWords.end());
}

void UiTest::FillTestPattern()
{
    for (std::size_t i = 0; i < console.screen.size(); i += 2) {
        // Cell n = i / 2 gets letter n % 26 and attribute 0x40 + n % 7, so a pair repeats after
        // 182 cells.
        console.screen[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
        console.screen[i + 1] = static_cast<uint8_t>(0x40 + (i / 2) % 7);
    }
}

std::string UiTest::TextOf(const Screen& s, int x, int y, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>(CharOf(s, x + i, y));
    }
    return text;
}

}  // namespace uitest
