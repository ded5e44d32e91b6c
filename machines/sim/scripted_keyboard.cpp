/*
 * Hands scripted keys to a program strictly in list order: a key that is not due yet holds back
 * those after it. Peek shows the due key without consuming it, Take moves on to the next, and
 * Await makes the next key due by clearing its hold and advancing the clock.
 */
#include "machines/sim/scripted_keyboard.h"

#include <utility>

#include "machines/sim/bus_timing.h"

namespace sim {

ScriptedKeyboard::ScriptedKeyboard(std::vector<ScriptedKey> keys, VirtualClock& clock,
                                   const uint64_t& commandsEnded)
    : m_keys(std::move(keys)), m_clock(clock), m_commands(commandsEnded)
{
}

const ScriptedKey* ScriptedKeyboard::Next() const
{
    return m_next < m_keys.size() ? &m_keys[m_next] : nullptr;
}

bool ScriptedKeyboard::Due(const ScriptedKey& key) const
{
    // A key marked whenWaiting stays hidden, whatever its time, until Await clears the mark.
    return !key.whenWaiting && m_commands >= key.afterCommands && m_clock.NowMicros() >= key.atMicros;
}

std::optional<uint16_t> ScriptedKeyboard::Peek()
{
    m_clock.AdvanceByCall(kBiosCallMicros);
    const ScriptedKey* key = Next();
    if (key == nullptr || !Due(*key)) {
        return std::nullopt;
    }
    return key->keyWord;
}

void ScriptedKeyboard::Take()
{
    if (m_next < m_keys.size()) {
        ++m_next;
    }
}

bool ScriptedKeyboard::Await()
{
    if (m_next >= m_keys.size() || m_commands < m_keys[m_next].afterCommands) {
        return false;
    }
    ScriptedKey* key = &m_keys[m_next];
    // The moment a key held for the program's wait was waiting for.
    key->whenWaiting = false;
    // At 100 with a key set for 250, the clock advances by 150; a time already past must not move
    // it.
    if (m_clock.NowMicros() < key->atMicros) {
        m_clock.Advance(key->atMicros - m_clock.NowMicros());
    }
    return true;
}

}  // namespace sim
