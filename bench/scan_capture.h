// What the benchmark learns of one COMPREHENSIVE TEST before timing it: the
// run's commands, its READ VERIFY commands, and the port accesses of one
// whole cycle of the scan (from the end of one READ VERIFY to the end of the
// next). A program of its own makes the capture, so that the timed program's
// only machine is the simulated PC, as in hdvx-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/port_trace.h"

namespace bench {

// The READ VERIFY whose accesses are captured, counted from the test's start.
inline constexpr uint64_t kCapturedCommand = 1000;

struct ScanCapture {
    bool passed = false;
    bool lba48 = false;
    uint64_t commands = 0;
    uint64_t verifyCommands = 0;
    std::vector<PortAccess> accesses;
};

// A header line of the figures, then an access a line.
std::string CaptureText(const ScanCapture& capture);
std::optional<ScanCapture> ParseCapture(const std::string& text);

}  // namespace bench
