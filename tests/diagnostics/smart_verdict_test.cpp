#include <gtest/gtest.h>

#include <cstdint>

#include "diagnostics/smart_verdict.h"

namespace {

// Pre-SMART fails only on 0 and 3, Post-SMART also on 49; every other
// result, a failed attribute reading (10, 11, 12, 20) included, passes.
TEST(SmartVerdict, OnlyTheNamedResultsFailTheirPhase)
{
    for (int result = 0; result <= 0xFF; ++result) {
        const auto r = static_cast<uint8_t>(result);
        EXPECT_EQ(diag::PreSmartFailed(r), result == 0 || result == 3) << result;
        EXPECT_EQ(diag::PostSmartFailed(r), result == 0 || result == 3 || result == 49) << result;
    }
}

}  // namespace
