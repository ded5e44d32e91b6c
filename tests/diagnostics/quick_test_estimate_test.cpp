/*
 * Checks the conversion of the outer scan's duration in seconds and the drive's size in megabytes
 * into minutes for a comprehensive test, at the rounding, negative-time and overflow edges.
 */
#include <gtest/gtest.h>

#include "app/chdvx.h"
#include "diagnostics/quick_test.h"

namespace {

struct EstimateCase {
    const char* what;
    uint32_t megabytes;
    int32_t seconds;
    uint16_t minutes;
};

TEST(ComprehensiveEstimate, RoundsHalfUpAndAddsOneMinute)
{
    // The values fit megabytes * seconds / 9000, 150 MB times 60 s: 4500 * 1 / 9000 is 0.5, rounds
    // to 1, plus one gives 2.
    const EstimateCase cases[] = {
        {"80 GB drive, 9 s outer scan: 80.026 minutes", 80026, 9, 81},
        {"outer scan of 0 s", 80026, 0, 1},
        {"exactly half a minute rounds up", 4500, 1, 2},
        {"just under half a minute rounds down", 4499, 1, 1},
        {"a clock set back counts as no time", 80026, -5, 1},
        {"beyond 16 bits saturates instead of wrapping", 2000398, 1100, 65535},
        {"a product beyond 32 bits does not wrap", 2000398, 2200, 65535},
    };
    for (const EstimateCase& c : cases) {
        EXPECT_EQ(diag::EstimateComprehensiveMinutes(c.megabytes, c.seconds), c.minutes) << c.what;
    }
}

TEST(ComprehensiveEstimate, EightyGigabyteDriveFromItsSectorCount)
{
    EXPECT_EQ(diag::EstimateComprehensiveMinutes(CHdvx::ProgressMegabytes(156301488), 9), 81);
}

}  // namespace
