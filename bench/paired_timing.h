// Pairs of timings taken in turn (HDVX, floor, HDVX, floor, ...), so that a
// drift in the machine's speed during the run moves both sides of each
// ratio alike, and their medians and spread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Seconds of the steady clock since `start`: each side of a pair is timed so.
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct TimedPair {
    double hdvxSeconds = 0;
    double floorSeconds = 0;
    // The part of the floor that is the settling loop after device selection.
    double settleSeconds = 0;
};

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values);

struct PairSummary {
    Spread hdvxSeconds;
    Spread floorSeconds;
    Spread ratio;  // HDVX / floor, pair by pair
    Spread settleSeconds;
    Spread ratioToAccesses;  // HDVX / (floor - settling loop), pair by pair
};

PairSummary Summarize(const std::vector<TimedPair>& pairs);

// "1.083 (1.041-1.120)": the median and the spread beside it.
std::string MedianAndSpread(const Spread& spread, const char* format);

}  // namespace bench
