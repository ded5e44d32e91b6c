// A console that runs a check before every key poll, key read and delay:
// the points where a program that issues no drive command spends its time.
// The launchers end a run there when they were asked to (a signal).
#pragma once

#include <functional>

#include "platform/platform.h"

namespace consoles {

class CheckedConsole : public platform::Console {
public:
    CheckedConsole(platform::Console& console, std::function<void()> check)
        : m_console(console), m_check(std::move(check))
    {
    }

    uint8_t* TextBuffer() override { return m_console.TextBuffer(); }
    void SetCursorPosition(int column, int row) override { m_console.SetCursorPosition(column, row); }
    void SetCursorShape(int shape) override { m_console.SetCursorShape(shape); }
    bool PeekKey(uint16_t& keyWord) override
    {
        m_check();
        return m_console.PeekKey(keyWord);
    }
    uint16_t ReadKey() override
    {
        m_check();
        return m_console.ReadKey();
    }
    void DelayMs(uint32_t milliseconds) override
    {
        m_check();
        m_console.DelayMs(milliseconds);
    }
    void WriteStdout(const char* text) override { m_console.WriteStdout(text); }

private:
    platform::Console& m_console;
    std::function<void()> m_check;
};

}  // namespace consoles
