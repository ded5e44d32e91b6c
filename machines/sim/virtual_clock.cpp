/*
 * Keeps each held alarm's mark at the earlier of its own deadline and the watcher's mark, so
 * whatever moves the watcher's mark ends by recomputing them.
 */
#include "machines/sim/virtual_clock.h"

#include <algorithm>

namespace sim {

void VirtualClock::SetWatcher(Watcher watcher, uint64_t firstMarkMicros)
{
    m_watcher = std::move(watcher);
    // An empty watcher ignores firstMarkMicros: kNever keeps the time comparisons from reaching
    // the call.
    m_watchMicros = m_watcher ? firstMarkMicros : kNever;
    RemarkAlarms();
}

void VirtualClock::TellWatcher()
{
    m_watchMicros = m_watcher(NowMicros());
    RemarkAlarms();
}

void VirtualClock::RemarkAlarms()
{
    for (Alarm* alarm : m_alarms) {
        SetAlarm(*alarm, alarm->dueMicros);
    }
}

void VirtualClock::HoldAlarm(Alarm& alarm)
{
    m_alarms.push_back(&alarm);
    SetAlarm(alarm, alarm.dueMicros);
}

void VirtualClock::DropAlarm(Alarm& alarm) { std::erase(m_alarms, &alarm); }

}  // namespace sim
