// The scans' progress value in whole numbers: the same as the
// single-precision constant times the LBA in extended precision, truncated,
// for every 32-bit LBA.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/chdvx.h"

namespace {

uint32_t ExtendedPrecisionMegabytes(uint32_t lba)
{
    return static_cast<uint32_t>(static_cast<long double>(lba) * static_cast<long double>(0.000512f));
}

// Sectors per megabyte, 1,000,000 / 512, in whole sectors: the steps of the
// product lie one or two sectors either side of multiples of it.
constexpr uint32_t kSectorsPerMegabyte = 1953;

// The first LBA from which the extended-precision product gives at least
// the megabytes, searched from a guess near it.
uint32_t FirstLbaOf(uint32_t megabytes, uint32_t guess)
{
    uint32_t lba = guess;
    while (lba > 0 && ExtendedPrecisionMegabytes(lba - 1) >= megabytes) --lba;
    while (ExtendedPrecisionMegabytes(lba) < megabytes) ++lba;
    return lba;
}

// Both forms grow with the LBA, so they agree on every LBA when they agree
// on both sides of every step of the extended-precision product.
TEST(ProgressMegabytes, EqualsTheExtendedPrecisionProductOnEveryLba)
{
    const uint32_t last = ExtendedPrecisionMegabytes(UINT32_MAX);
    ASSERT_EQ(CHdvx::ProgressMegabytes(UINT32_MAX), last);
    ASSERT_EQ(CHdvx::ProgressMegabytes(0), 0u);
    uint32_t first = 0;
    for (uint32_t megabytes = 1; megabytes <= last; ++megabytes) {
        first = FirstLbaOf(megabytes, static_cast<uint32_t>(std::min<uint64_t>(
                                          uint64_t{first} + kSectorsPerMegabyte, UINT32_MAX)));
        ASSERT_EQ(CHdvx::ProgressMegabytes(first), megabytes) << first;
        ASSERT_EQ(CHdvx::ProgressMegabytes(first - 1), megabytes - 1) << first - 1;
    }
}

}  // namespace
