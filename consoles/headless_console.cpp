/*
 * Runs the program against a screen in memory and a feed of keys, and stops it when it waits for a
 * key that will not come. PeekKey counts polls that find nothing until they amount to waiting;
 * then, like ReadKey at once, it has the feed let time pass through AwaitKey. If that brings no
 * key, RunOutOfKeys reports the words on the screen and does not return. A console built on an
 * activity count alone never calls the feed.
 */
#include "consoles/headless_console.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "consoles/screen_dump.h"

namespace consoles {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kLightGrey = 0x07;

}  // namespace

HeadlessConsole::HeadlessConsole(KeyFeed keys, DelayHandler delay, OutOfKeysHandler outOfKeys)
    : m_keys(std::move(keys)),
      m_delay(std::move(delay)),
      m_outOfKeys(std::move(outOfKeys)),
      m_stdout([](const char* text) { std::fputs(text, stdout); })
{
    // Each cell is a code byte followed by its attribute byte.
    for (std::size_t i = 0; i < platform::kTextBufferBytes; i += 2) {
        m_buffer[i] = kBlank;
        m_buffer[i + 1] = kLightGrey;
    }
}

HeadlessConsole::HeadlessConsole(const uint64_t& activityCount, DelayHandler delay,
                                 OutOfKeysHandler outOfKeys)
    : HeadlessConsole(KeyFeed{}, std::move(delay), std::move(outOfKeys))
{
    // Non-null marks the console without keys, whose feed functions are empty and would throw if
    // called.
    m_keylessActivity = &activityCount;
}

void HeadlessConsole::SetCursorPosition(int column, int row)
{
    m_cursorColumn = column;
    m_cursorRow = row;
}

bool HeadlessConsole::PeekKey(uint16_t& keyWord)
{
    if (m_keylessActivity != nullptr) {
        if (IdleAtLimit(*m_keylessActivity)) {
            RunOutOfKeys();
        }
        return false;
    }
    std::optional<uint16_t> key = m_keys.peek();
    if (!key) {
        if (!IdleAtLimit(m_keys.activity != nullptr ? *m_keys.activity : 0)) {
            return false;
        }
        if (!AwaitKey()) {
            RunOutOfKeys();
        }
        key = m_keys.peek();
    }
    keyWord = *key;
    return true;
}

uint16_t HeadlessConsole::ReadKey()
{
    if (m_keylessActivity != nullptr) {
        RunOutOfKeys();
    }
    std::optional<uint16_t> key = m_keys.peek();
    if (!key) {
        if (!AwaitKey()) {
            RunOutOfKeys();
        }
        key = m_keys.peek();
    }
    m_keys.take();
    return *key;
}

bool HeadlessConsole::IdleAtLimit(uint64_t activity)
{
    if (activity != m_lastActivity) {
        m_lastActivity = activity;
        m_idlePolls = 0;
    }
    // The current poll counts too: after a change of activity the count restarts at 1.
    return ++m_idlePolls >= kIdlePollLimit;
}

bool HeadlessConsole::AwaitKey()
{
    m_idlePolls = 0;
    return m_keys.await() && m_keys.peek().has_value();
}

void HeadlessConsole::RunOutOfKeys()
{
    m_outOfKeys(WaitingAt());
    std::abort();
}

std::string HeadlessConsole::WaitingAt() const
{
    std::string title;
    std::string last;
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        std::string text = ScreenRowWords(m_buffer, row);
        if (text.empty()) {
            continue;
        }
        if (title.empty()) {
            title = text;
        } else {
            // Each later row with text replaces this, so the lowest one remains.
            last = std::move(text);
        }
    }
    if (title.empty()) {
        return "(blank screen)";
    }
    return last.empty() ? title : title + " ... " + last;
}

}  // namespace consoles
