// Virtual time of the simulated PC. It advances only with simulated work
// (bus accesses, command latencies, delays), never with the host's clock, so
// every run is deterministic and timeouts expire without waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace sim {

class VirtualClock {
public:
    // Told the time once it has reached the mark the watcher gave last;
    // returns the next mark.
    using Watcher = std::function<uint64_t(uint64_t nowMicros)>;

    uint64_t NowMicros() const { return m_nowMicros; }
    // Without a watcher the one comparison never holds.
    void Advance(uint64_t micros)
    {
        m_nowMicros += micros;
        if (m_nowMicros >= m_watchMicros) {
            TellWatcher();
        }
    }
    void SetWatcher(Watcher watcher, uint64_t firstMarkMicros)
    {
        m_watcher = std::move(watcher);
        m_watchMicros = m_watcher ? firstMarkMicros : kNever;
    }

private:
    // Out of line, so that the accesses that advance the clock stay small.
    void TellWatcher();

    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    uint64_t m_nowMicros = 0;
    uint64_t m_watchMicros = kNever;
    Watcher m_watcher;
};

}  // namespace sim
