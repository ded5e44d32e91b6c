#include <gtest/gtest.h>

#include <string>

#include "app/test_notices.h"
#include "tests/support/app_pc.h"
#include "tests/support/screen_cells.h"

namespace {

constexpr int kTextColumn = 15;
constexpr int kMinutesRow = 14;

struct EstimateCase {
    uint16_t minutes;
    const char* shown;
};

class ComprehensiveOffer : public ::testing::TestWithParam<EstimateCase> {};

// The estimate stands over the blanks of "   minutes." while it fits; a
// longer one pushes the word right instead of overwriting it, and no value
// of the unsigned estimate ever shows as a negative number.
TEST_P(ComprehensiveOffer, ShowsTheEstimateInFrontOfTheWord)
{
    support::AppPc pc(support::KorvaneDrive("KORVANE KD50080AT"));
    pc.console.Keys("@t=1000 ESC");
    DriveRecord drive{};

    EXPECT_EQ(notice::OfferComprehensiveTest(false, GetParam().minutes, drive), 0);

    const std::string expected = GetParam().shown;
    EXPECT_EQ(support::TextAt(kTextColumn, kMinutesRow, expected.size() + 1), expected + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Estimates, ComprehensiveOffer,
    ::testing::Values(EstimateCase{1, "1  minutes."}, EstimateCase{81, "81 minutes."},
                      EstimateCase{999, "999minutes."}, EstimateCase{2000, "2000 minutes."},
                      EstimateCase{40000, "40000 minutes."}, EstimateCase{65535, "65535 minutes."}));

}  // namespace
