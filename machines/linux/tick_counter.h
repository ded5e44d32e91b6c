// The BIOS tick count kept as a PC's timer interrupt keeps it: a thread
// sleeps until the moment the count changes, reads the clock and stores the
// new count. The waits read the count on every pass, and a read is then one
// load from memory, where a clock read costs a call into the kernel's shared
// page and a division (on an emulated PC, each call and return a lookup).
// Between two changes the true count stays what the thread stored, so a read
// trails the truth only by the thread's wake-up after a change, and never
// runs ahead of it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "machines/linux/bios_time.h"

namespace linuxpc {

class TickCounter {
public:
    // A reading of the count and how long it lasts.
    using Clock = std::function<TickReading()>;

    // Counts from the precise monotonic clock: the coarse one may trail a
    // change of the count by its resolution, and the thread would wake to
    // the count it already holds.
    TickCounter();
    explicit TickCounter(Clock clock);
    TickCounter(const TickCounter&) = delete;
    TickCounter& operator=(const TickCounter&) = delete;

    uint32_t Ticks() const { return m_counting ? m_count.load(std::memory_order_relaxed) : m_clock().ticks; }
    // Whether the thread keeps the count; without one (none could be
    // started) every read reads the clock.
    bool Counting() const { return m_counting; }

private:
    void Count(const std::stop_token& stop);

    Clock m_clock;
    std::atomic<uint32_t> m_count{0};
    bool m_counting = false;
    std::mutex m_sleep;
    std::condition_variable_any m_wake;
    // Last, so that it is stopped and joined before what it uses goes.
    std::jthread m_counter;
};

}  // namespace linuxpc
