// Virtual time of the simulated PC. It advances only with simulated work
// (bus accesses, command latencies, delays), never with the host's clock, so
// every run is deterministic and timeouts expire without waiting.
#pragma once

#include <cstdint>

namespace sim {

class VirtualClock {
public:
    uint64_t NowMicros() const { return m_nowMicros; }
    void Advance(uint64_t micros) { m_nowMicros += micros; }

private:
    uint64_t m_nowMicros = 0;
};

}  // namespace sim
