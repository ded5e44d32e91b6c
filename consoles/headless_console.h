// A console without a terminal: the screen stays in memory, keys come from a
// feed (a key script), delays let virtual time pass. Tests, scripts and bug
// reports run HDVX through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace consoles {

// Where the keys come from. A feed may let virtual time pass.
struct KeyFeed {
    // The next key when it is available now; it stays in the feed.
    std::function<std::optional<uint16_t>()> peek;
    std::function<void()> take;
    // The program waits for a key that is not there: let time pass until the
    // next key is available; false when no key will ever come.
    std::function<bool()> await;
    // A count that changes whenever the program does other work (drive
    // commands); polling without it changing means the program waits. Read
    // in place, not called: the scans poll after every command. None: a count
    // that never changes.
    const uint64_t* activity = nullptr;
};

class HeadlessConsole : public platform::Console {
public:
    // Key polls in a row, without other work between them, after which the
    // program counts as waiting for a key.
    static constexpr uint32_t kIdlePollLimit = 100000;

    using DelayHandler = std::function<void(uint32_t milliseconds)>;
    // Told where the program waits when no key will come; it must not return.
    using OutOfKeysHandler = std::function<void(const std::string& where)>;
    using StdoutHandler = std::function<void(const char* text)>;

    HeadlessConsole(KeyFeed keys, DelayHandler delay, OutOfKeysHandler outOfKeys);
    // No key will ever come (no terminal on a real PC): a poll calls into no
    // feed, since the scans poll after every command. activityCount changes
    // whenever the program does other work, and must outlive the console.
    HeadlessConsole(const uint64_t& activityCount, DelayHandler delay, OutOfKeysHandler outOfKeys);

    uint8_t* TextBuffer() override { return m_buffer; }
    void SetCursorPosition(int column, int row) override;
    void SetCursorShape(int shape) override { m_cursorShape = shape; }
    bool PeekKey(uint16_t& keyWord) override;
    uint16_t ReadKey() override;
    void DelayMs(uint32_t milliseconds) override { m_delay(milliseconds); }
    void WriteStdout(const char* text) override { m_stdout(text); }

    // Standard output goes to the process's stdout unless redirected here.
    void SetStdoutHandler(StdoutHandler handler) { m_stdout = std::move(handler); }

    int CursorColumn() const { return m_cursorColumn; }
    int CursorRow() const { return m_cursorRow; }
    int CursorShape() const { return m_cursorShape; }
    const uint8_t* Cells() const { return m_buffer; }

    // The screen's title and last line of text, to say where the program waits.
    std::string WaitingAt() const;

private:
    // Counts a poll that found no key; true once the polls in a row without
    // the activity changing reach the limit.
    bool IdleAtLimit(uint64_t activity);
    bool AwaitKey();
    [[noreturn]] void RunOutOfKeys();

    uint8_t m_buffer[platform::kTextBufferBytes] = {};
    int m_cursorColumn = 0;
    int m_cursorRow = 0;
    int m_cursorShape = 2;
    KeyFeed m_keys;
    const uint64_t* m_keylessActivity = nullptr;
    DelayHandler m_delay;
    OutOfKeysHandler m_outOfKeys;
    StdoutHandler m_stdout;
    uint64_t m_lastActivity = 0;
    uint32_t m_idlePolls = 0;
};

}  // namespace consoles
