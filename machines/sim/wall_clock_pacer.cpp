/*
 * Ties virtual time to a wall clock through the clock's watcher: PaceClock registers Pace, and
 * each mark Pace returns sets when it is called next. Progress on both clocks is measured from a
 * pair of start points that move together.
 */
#include "machines/sim/wall_clock_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace sim {

WallClock HostWallClock()
{
    return {
        [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            return static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        },
        [](uint64_t micros) { std::this_thread::sleep_for(std::chrono::microseconds(micros)); },
    };
}

// The step is 10000 wall microseconds times the clamped speed, so speed 10 looks every 100000
// virtual microseconds.
WallClockPacer::WallClockPacer(double speed, WallClock wall, uint64_t virtualStartMicros)
    : m_speed(std::clamp(speed, kMinSpeed, kMaxSpeed)),
      m_wall(std::move(wall)),
      m_stepVirtualMicros(std::max<uint64_t>(1, static_cast<uint64_t>(kStepWallMicros * m_speed)))
{
    StartAfresh(virtualStartMicros, m_wall.nowMicros());
}

void WallClockPacer::StartAfresh(uint64_t virtualMicros, uint64_t wallMicros)
{
    m_virtualStartMicros = virtualMicros;
    m_wallStartMicros = wallMicros;
}

uint64_t WallClockPacer::Pace(uint64_t virtualMicros)
{
    // The min makes a time before the start count as 0 ahead instead of wrapping round.
    const uint64_t ahead = virtualMicros - std::min(virtualMicros, m_virtualStartMicros);
    // At speed 10, being 50000 ahead falls due 5000 wall microseconds after the start.
    const uint64_t due = m_wallStartMicros + static_cast<uint64_t>(static_cast<double>(ahead) / m_speed);
    const uint64_t now = m_wall.nowMicros();
    if (now < due) {
        m_wall.sleepMicros(due - now);
    } else if (now - due > kMaxLagWallMicros) {
        StartAfresh(virtualMicros, now);
    }
    return virtualMicros + m_stepVirtualMicros;
}

void PaceClock(VirtualClock& clock, WallClockPacer& pacer)
{
    clock.SetWatcher([&pacer](uint64_t nowMicros) { return pacer.Pace(nowMicros); },
                     clock.NowMicros() + pacer.StepVirtualMicros());
}

}  // namespace sim
