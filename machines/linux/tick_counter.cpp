#include "machines/linux/tick_counter.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <system_error>
#include <utility>

namespace linuxpc {

TickCounter::TickCounter() : TickCounter([clock = TickClock(CLOCK_MONOTONIC)] { return clock.Read(); }) {}

// Signals sent to the process stay with HDVX's own thread, whose waits and
// handlers expect them: the counter starts with all of them blocked.
TickCounter::TickCounter(Clock clock) : m_clock(std::move(clock))
{
    m_count.store(m_clock().ticks, std::memory_order_relaxed);
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        m_counter = std::jthread([this](const std::stop_token& stop) { Count(stop); });
        m_counting = true;
    } catch (const std::system_error&) {
        m_counting = false;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void TickCounter::Count(const std::stop_token& stop)
{
    std::unique_lock lock(m_sleep);
    for (;;) {
        const TickReading reading = m_clock();
        m_count.store(reading.ticks, std::memory_order_relaxed);
        // The stop is asked again after the wait: libstdc++'s wait can
        // answer false for a stop that arrives as it starts to sleep, and
        // the clock would be read once more after the stop.
        if (m_wake.wait_for(lock, stop, std::chrono::nanoseconds(reading.nanosToNextTick),
                            [&stop] { return stop.stop_requested(); }) ||
            stop.stop_requested()) {
            return;
        }
    }
}

}  // namespace linuxpc
