#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ident/cident.h"
#include "tests/ident/identify_data.h"

namespace {

constexpr uint16_t kEarlierFamily = 2881;

struct MatchCase {
    const char* model;
    uint8_t otherSupplier;
    uint16_t family;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << '"' << c.model << '"'; }

class MatchModelTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchModelTest, ClassifiesTheModelString)
{
    const MatchCase& c = GetParam();
    IdentifyData data;
    data.SetModel(c.model);
    CIdent ident;
    ident.m_readBuf = data.Bytes();
    ident.m_family = kEarlierFamily;
    ident.ParseIdentify();
    EXPECT_EQ(ident.m_otherSupplier, c.otherSupplier);
    EXPECT_EQ(ident.m_family, c.family);
}

INSTANTIATE_TEST_SUITE_P(MakerCheck, MatchModelTest,
                         ::testing::Values(MatchCase{"KORVANE KA2040AT", 0, 2506},
                                           // The maker comparison ignores case.
                                           MatchCase{"korvane KA2040AT", 0, 2506},
                                           MatchCase{"KorVane KA2040AT", 0, 2506},
                                           // Any other difference in the first seven characters: another
                                           // supplier, and the family of the drive before stays.
                                           MatchCase{"KORVANO KA2040AT", 1, kEarlierFamily},
                                           MatchCase{" KORVANE KA2040AT", 1, kEarlierFamily},
                                           MatchCase{"ST380011A", 1, kEarlierFamily},
                                           // A KORVANE model that no row matches: supported, family 0.
                                           MatchCase{"KORVANE ZX9000", 0, 0},
                                           MatchCase{"KORVANE", 0, 0}));

INSTANTIATE_TEST_SUITE_P(
    Groups, MatchModelTest,
    ::testing::Values(
        // Group A and C compare the first four characters, in either case.
        MatchCase{"KORVANE KB12060AT", 0, 2571}, MatchCase{"KORVANE kb12999ZZ", 0, 2571},
        MatchCase{"KORVANE KH92400SB", 0, 3087},
        // The character after the maker's name is never compared.
        MatchCase{"KORVANE-KH92400SB", 0, 3087},
        // Group B compares all nine characters; the earlier row wins over
        // the series row of group C that matches too.
        MatchCase{"KORVANE KC40120AX", 0, 2744}, MatchCase{"KORVANE kc40160ax", 0, 2751},
        MatchCase{"KORVANE KC40120AY", 0, 2738}, MatchCase{"KORVANE KC4012", 0, 2738},
        MatchCase{"KORVANE KE60320SX", 0, 2893}, MatchCase{"KORVANE KE60400SX", 0, 2881}));

INSTANTIATE_TEST_SUITE_P(GroupD, MatchModelTest,
                         ::testing::Values(
                             // Character 16 of the model must equal the pattern's eighth exactly.
                             MatchCase{"KORVANE KR10250S2", 0, 3120},
                             MatchCase{"KORVANE KR10250P2", 0, 3133},
                             MatchCase{"KORVANE kr10250P2", 0, 3133},
                             MatchCase{"KORVANE KT20500S1", 0, 3156},
                             MatchCase{"KORVANE KT20500s1", 0, 0}, MatchCase{"KORVANE KR10250p2", 0, 0},
                             MatchCase{"KORVANE KR10250X2", 0, 0}));

}  // namespace
