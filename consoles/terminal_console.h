// The console a person uses: the 80 x 25 text buffer shown on the terminal
// through ncursesw, keys decoded into BIOS key words. The terminal is given
// back as it was on every way out: normal end, exit, error and crash signals.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace consoles {

class TerminalConsole : public platform::Console {
public:
    // Shortest wait after which a lone ESC counts as the ESC key.
    static constexpr int kEscDelayMs = 50;
    // Key polls redraw the screen at most this often.
    static constexpr int kPollRefreshMs = 40;

    TerminalConsole() = default;
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Takes the terminal. False, with the reason in FailureText(), when
    // standard input or output is no terminal, the terminal shows no
    // colours, or it stays smaller than 80 x 25 and the user gives up (a
    // smaller terminal gets a message and a wait for it to grow).
    bool Open();
    // Gives the terminal back and prints the held standard output.
    void Close();
    const std::string& FailureText() const { return m_failure; }
    // A line of the launcher's own, kept beside the screen (terminal_note.h).
    void SetNote(std::string note);

    uint8_t* TextBuffer() override { return m_cells; }
    void SetCursorPosition(int column, int row) override;
    void SetCursorShape(int shape) override { m_cursorShape = shape; }
    bool PeekKey(uint16_t& keyWord) override;
    uint16_t ReadKey() override;
    void DelayMs(uint32_t milliseconds) override;
    void WriteStdout(const char* text) override;

    // Draws what changed since the last refresh.
    void Refresh();

    // Run each time a wait for a key is interrupted (by a signal), so that
    // the caller may end the run instead of waiting on.
    void SetWaitCheck(std::function<void()> check) { m_waitCheck = std::move(check); }

private:
    bool CheckColours();
    bool AwaitSize();
    void TakeInput(bool wait);
    void HandleResize();
    void DrawCell(int column, int row);
    void ShowCursor();

    uint8_t m_cells[platform::kTextBufferBytes] = {};
    uint8_t m_shown[platform::kTextBufferBytes] = {};
    bool m_open = false;
    bool m_fullColour = true;
    bool m_tooSmall = false;
    int m_cursorColumn = 0;
    int m_cursorRow = 0;
    int m_cursorShape = 2;
    int m_shownShape = -1;
    int64_t m_lastPollRefresh = 0;
    std::deque<uint16_t> m_keys;
    std::string m_heldStdout;
    std::string m_failure;
    std::function<void()> m_waitCheck;
    std::string m_note;
};

}  // namespace consoles
