// The PC of the screen tests: a console that keeps the screen as it stood at
// every key read and every delay, on a simulated PC without drives.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machines/sim/sim_machine.h"
#include "platform/platform.h"
#include "tests/support/sim_pc.h"

namespace uitest {

using Screen = std::array<uint8_t, platform::kTextBufferBytes>;

// Thrown when the code under test waits for a key the test did not give.
struct OutOfKeys : std::runtime_error {
    OutOfKeys() : std::runtime_error("waits for a key that never comes") {}
};

class TestConsole : public platform::Console {
public:
    uint8_t* TextBuffer() override { return screen.data(); }
    void SetCursorPosition(int column, int row) override
    {
        cursorColumn = column;
        cursorRow = row;
    }
    void SetCursorShape(int shape) override { cursorShape = shape; }
    bool PeekKey(uint16_t& keyWord) override
    {
        if (typedAhead.empty()) {
            return false;
        }
        keyWord = typedAhead.front();
        return true;
    }
    // A key typed ahead comes first; otherwise the user types the next key
    // of the script while the program waits.
    uint16_t ReadKey() override
    {
        std::deque<uint16_t>& source = typedAhead.empty() ? keys : typedAhead;
        if (source.empty()) {
            throw OutOfKeys();
        }
        screensAtRead.push_back(screen);
        const uint16_t key = source.front();
        source.pop_front();
        typedAhead.insert(typedAhead.end(), typedRightAfter.begin(), typedRightAfter.end());
        typedRightAfter.clear();
        return key;
    }
    void DelayMs(uint32_t milliseconds) override
    {
        delayedMs += milliseconds;
        delays.push_back(milliseconds);
        screensAtDelay.push_back(screen);
    }
    void WriteStdout(const char* text) override { stdoutText += text; }

    Screen screen{};
    // Keys in the keyboard buffer now, and keys typed only when the program waits.
    std::deque<uint16_t> typedAhead;
    std::deque<uint16_t> keys;
    // Keys the user types right after the next key read, before the program
    // looks at the keyboard again.
    std::deque<uint16_t> typedRightAfter;
    // The screen as it stood each time a key was read.
    std::vector<Screen> screensAtRead;
    std::vector<Screen> screensAtDelay;
    std::vector<uint32_t> delays;
    int cursorColumn = 0;
    int cursorRow = 0;
    int cursorShape = 2;
    uint64_t delayedMs = 0;
    std::string stdoutText;
};

// Every screen test starts on a known screen: blanks in 0x07, cursor at (1, 1).
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void PressKeys(std::initializer_list<uint16_t> keyWords);
    void TypeAhead(std::initializer_list<uint16_t> keyWords);
    // Fills the screen with a pattern no window draws, to see what changed.
    void FillTestPattern();

    uint8_t Char(int x, int y) const { return CharOf(console.screen, x, y); }
    uint8_t Attr(int x, int y) const { return AttrOf(console.screen, x, y); }
    std::string Text(int x, int y, int length) const { return TextOf(console.screen, x, y, length); }

    static uint8_t CharOf(const Screen& s, int x, int y) { return s[((y - 1) * 80 + (x - 1)) * 2]; }
    static uint8_t AttrOf(const Screen& s, int x, int y) { return s[((y - 1) * 80 + (x - 1)) * 2 + 1]; }
    static std::string TextOf(const Screen& s, int x, int y, int length);

public:
    static std::string TextOfScreen(const Screen& s, int x, int y, int length)
    {
        return TextOf(s, x, y, length);
    }

protected:
    // No drives: the screens use the machine only for heap blocks.
    sim::SimMachine machine{support::LegacyMachine(std::nullopt)};
    TestConsole console;
};

}  // namespace uitest
