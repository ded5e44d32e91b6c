// Holds virtual time back to the wall clock times a speed factor, so that a
// person can watch a run (1: real time, 10: ten times faster). Whenever
// virtual time gets ahead of the wall clock's elapsed time × speed, the
// pacer sleeps the difference. It looks at the wall clock only once per
// step of virtual time, and where the wall clock got ahead (a slow host, a
// terminal waiting for a key while virtual time stood still) it starts afresh
// from there rather than racing to catch up.
#pragma once

#include <cstdint>
#include <functional>

#include "machines/sim/virtual_clock.h"

namespace sim {

struct WallClock {
    // A monotonic clock.
    std::function<uint64_t()> nowMicros;
    std::function<void(uint64_t micros)> sleepMicros;
};

// The host's steady clock and sleep.
WallClock HostWallClock();

class WallClockPacer {
public:
    static constexpr double kMinSpeed = 0.01;
    static constexpr double kMaxSpeed = 1000000.0;
    // Wall time between two looks at the clock.
    static constexpr uint64_t kStepWallMicros = 10000;
    // How far the wall clock may run ahead before the pacer starts afresh.
    static constexpr uint64_t kMaxLagWallMicros = 100000;

    // speed within kMinSpeed..kMaxSpeed; pacing starts at virtualStartMicros
    // and the wall clock's present time.
    WallClockPacer(double speed, WallClock wall, uint64_t virtualStartMicros);

    // Sleeps while virtualMicros is ahead; returns the virtual time of the
    // next look.
    uint64_t Pace(uint64_t virtualMicros);
    uint64_t StepVirtualMicros() const { return m_stepVirtualMicros; }

private:
    void StartAfresh(uint64_t virtualMicros, uint64_t wallMicros);

    double m_speed;
    WallClock m_wall;
    uint64_t m_stepVirtualMicros;
    uint64_t m_virtualStartMicros = 0;
    uint64_t m_wallStartMicros = 0;
};

// The clock calls the pacer once per step; the pacer must outlive it or be
// removed with clock.SetWatcher({}, 0).
void PaceClock(VirtualClock& clock, WallClockPacer& pacer);

}  // namespace sim
