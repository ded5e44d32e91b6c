// The console a person uses: the 80 x 25 text buffer shown on the terminal
// through ncursesw (code page 437 as Unicode, or the same glyph from the
// terminal's line-drawing set or the Linux console's PC character set
// where that is shorter, or without a UTF-8 locale
// through the terminal's line-drawing set and ASCII, cp437_narrow.h), keys
// decoded into BIOS key words. The terminal is given
// back as it was on every way out: normal end, exit, error and crash signals.
//
// The screen is drawn whenever HDVX polls or waits for a key or delays, at
// most once a paint interval during key polls, so that a key is read only
// after the screen that asks for it is shown. Between those calls HDVX may
// wait a minute in a port loop or inside one pass-through command: a painter
// thread then draws what changed, as a video card scans out its memory, so
// that every change reaches the terminal within a paint interval of the
// last drawing.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "consoles/changed_cells.h"
#include "consoles/terminal_writer.h"
#include "platform/platform.h"

namespace consoles {

class TerminalConsole : public platform::Console {
public:
    // Shortest wait after which a lone ESC counts as the ESC key.
    static constexpr int kEscDelayMs = 50;
    // Key polls draw and read the keyboard at most this often; the painter
    // draws when nothing has been drawn for this long.
    static constexpr int kPaintIntervalMs = 40;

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
    void ChooseNarrowGlyphs();
    void ChooseLineDrawingLetters();
    bool CheckColours();
    bool AwaitSize();
    // Reads the keys that wait, waiting up to timeoutMs for the first (-1:
    // until one comes; nothing changes the cells meanwhile).
    void TakeInput(int timeoutMs);
    void HandleResize();
    void DrawChanges();
    void DrawCell(int column, int row, CellBytes cell);
    void ShowCursor();
    void StartPainter();
    void StopPainter();
    void Paint();

    uint8_t m_cells[platform::kTextBufferBytes] = {};
    uint8_t m_shown[platform::kTextBufferBytes] = {};
    bool m_open = false;
    bool m_fullColour = true;
    // No UTF-8 locale: cells are drawn from m_narrowGlyphs (ncurses chtype
    // values), and Close says so on standard error.
    bool m_narrow = false;
    std::array<uint32_t, 256> m_narrowGlyphs{};
    // With UTF-8: for each code the letter of the terminal's line-drawing
    // character that is its glyph, where the terminal draws that set; else 0.
    std::array<char, 256> m_lineDrawingLetters{};
    // With UTF-8 on the Linux console: glyphs beyond ASCII may go out from
    // its PC character set (pc_charset.h).
    bool m_pcCharset = false;
    TerminalWriter m_writer;
    bool m_tooSmall = false;
    // Set by HDVX's thread, read by the painter.
    std::atomic<int> m_cursorColumn = 0;
    std::atomic<int> m_cursorRow = 0;
    std::atomic<int> m_cursorShape = 2;
    int m_shownShape = -1;
    int64_t m_lastKeyPoll = 0;
    int64_t m_lastDrawMs = 0;
    std::deque<uint16_t> m_keys;
    // Held around every ncurses call, m_shown and m_lastDrawMs; the painter
    // reads m_cells while HDVX may write them: a cell caught half-written is
    // drawn again on the next pass (changed_cells.h).
    std::mutex m_terminal;
    std::condition_variable m_painterWake;
    bool m_stopPainting = false;
    std::thread m_painter;
    std::string m_heldStdout;
    std::string m_failure;
    std::function<void()> m_waitCheck;
    std::string m_note;
};

}  // namespace consoles
