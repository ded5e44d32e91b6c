// The keyboard of a headless run: the keys of a key script reach the BIOS
// keyboard buffer one after the other, each once its conditions hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "machines/sim/key_script.h"
#include "machines/sim/virtual_clock.h"

namespace sim {

class ScriptedKeyboard {
public:
    // commandsEnded: the machine's count of drive commands, which must
    // outlive the keyboard.
    ScriptedKeyboard(std::vector<ScriptedKey> keys, VirtualClock& clock, const uint64_t& commandsEnded);

    // The keyboard service's look at the buffer; each call takes a little
    // virtual time, as the BIOS call does.
    std::optional<uint16_t> Peek();
    void Take();
    // The program waits: a key held for this is released, and virtual time
    // runs on to the next key's time. False
    // when no key is left or the next one waits for drive commands, which
    // cannot run while the program waits.
    bool Await();

    uint64_t Commands() const { return m_commands; }
    std::size_t Remaining() const { return m_keys.size() - m_next; }
    // The key the script holds next; null when none is left.
    const ScriptedKey* Next() const;

private:
    bool Due(const ScriptedKey& key) const;

    std::vector<ScriptedKey> m_keys;
    std::size_t m_next = 0;
    VirtualClock& m_clock;
    const uint64_t& m_commands;
};

}  // namespace sim
