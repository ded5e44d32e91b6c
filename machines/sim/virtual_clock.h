// Virtual time of the simulated PC. It advances only with simulated work
// (bus accesses, command latencies, delays), never with the host's clock, so
// every run is deterministic and timeouts expire without waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace sim {

class VirtualClock {
public:
    // Told the time once it has reached the mark the watcher gave last;
    // returns the next mark.
    using Watcher = std::function<uint64_t(uint64_t nowMicros)>;

    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    // A user's own deadline folded with the watcher's mark: the user's
    // accesses compare the time with one mark, whichever of the two comes
    // first. The clock keeps the marks of the alarms it holds current when
    // the watcher's moves.
    struct Alarm {
        uint64_t dueMicros = kNever;
        uint64_t markMicros = kNever;
    };

    VirtualClock() = default;
    // Its users hold its alarms.
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    uint64_t NowMicros() const { return m_nowMicros + m_callMicros; }
    // Without a watcher the one comparison never holds.
    void Advance(uint64_t micros)
    {
        m_nowMicros += micros;
        if (NowMicros() >= m_watchMicros) {
            TellWatcher();
        }
    }
    // The same for a BIOS call, whose time is summed apart: the waits read
    // the tick count between port accesses, and with one sum each access
    // would wait for the tick read's addition before making its own.
    void AdvanceByCall(uint64_t micros)
    {
        m_callMicros += micros;
        if (NowMicros() >= m_watchMicros) {
            TellWatcher();
        }
    }
    // Advances without telling the watcher; true once the alarm's mark is
    // reached, when the user calls TellWatcherIfDue and looks at its deadline.
    bool AdvanceToMark(const Alarm& alarm, uint64_t micros)
    {
        m_nowMicros += micros;
        return NowMicros() >= alarm.markMicros;
    }
    void TellWatcherIfDue()
    {
        if (NowMicros() >= m_watchMicros) {
            TellWatcher();
        }
    }
    void SetWatcher(Watcher watcher, uint64_t firstMarkMicros);

    // The user keeps the alarm inside itself, where its accesses find the
    // mark without a further look-up, and removes it before it goes.
    void HoldAlarm(Alarm& alarm);
    void DropAlarm(Alarm& alarm);
    void SetAlarm(Alarm& alarm, uint64_t dueMicros)
    {
        alarm.dueMicros = dueMicros;
        alarm.markMicros = dueMicros < m_watchMicros ? dueMicros : m_watchMicros;
    }

private:
    // Out of line, so that the accesses that advance the clock stay small.
    void TellWatcher();
    void RemarkAlarms();

    // The time is the two together: BIOS calls' time, and all the rest.
    uint64_t m_nowMicros = 0;
    uint64_t m_callMicros = 0;
    uint64_t m_watchMicros = kNever;
    Watcher m_watcher;
    std::vector<Alarm*> m_alarms;
};

}  // namespace sim
