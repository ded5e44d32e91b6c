/*
 * Reduces paired timings to a median, minimum and maximum, and formats them for the report. Ratios
 * are formed within each pair before the median is taken, so the median ratio need not equal the
 * ratio of the two medians.
 */
#include "bench/paired_timing.h"

#include <algorithm>
#include <cstdio>

namespace bench {

// With an even count the median is the mean of the middle two.
Spread SpreadOf(std::vector<double> values)
{
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    // For 4, 1, 3, 2 the sorted middle index is 2, and the median is (2 + 3) / 2 = 2.5.
    const std::size_t middle = values.size() / 2;
    const double median =
        values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

PairSummary Summarize(const std::vector<TimedPair>& pairs)
{
    std::vector<double> hdvx;
    std::vector<double> floor;
    std::vector<double> ratio;
    std::vector<double> settle;
    std::vector<double> ratioToAccesses;
    for (const TimedPair& pair : pairs) {
        hdvx.push_back(pair.hdvxSeconds);
        floor.push_back(pair.floorSeconds);
        ratio.push_back(pair.hdvxSeconds / pair.floorSeconds);
        settle.push_back(pair.settleSeconds);
        // With 3.0 s for HDVX, a 2.5 s floor and 0.5 s of settling, this is 1.5 where the plain
        // ratio is 1.2.
        ratioToAccesses.push_back(pair.hdvxSeconds / (pair.floorSeconds - pair.settleSeconds));
    }
    return {SpreadOf(hdvx), SpreadOf(floor), SpreadOf(ratio), SpreadOf(settle),
            SpreadOf(ratioToAccesses)};
}

// The format must take exactly one double; each number is cut at 31 characters.
std::string MedianAndSpread(const Spread& spread, const char* format)
{
    char median[32];
    char min[32];
    char max[32];
    std::snprintf(median, sizeof median, format, spread.median);
    std::snprintf(min, sizeof min, format, spread.min);
    std::snprintf(max, sizeof max, format, spread.max);
    return std::string(median) + " (" + min + "-" + max + ")";
}

}  // namespace bench
