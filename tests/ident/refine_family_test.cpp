/*
 * Runs RefineFamily and ReadErrorInfo against a simulated drive that reports a chosen family byte.
 * IdentifyDrive has to come first, since the family it derives from the model decides whether the
 * error-information command 0xFB is sent. The byte at index 2 of the returned sector then selects
 * a refine rule, and the final family sets the sense indexes and the log address.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/app_pc.h"

namespace {

using support::AppPc;
using support::KorvaneDrive;

// Parameters that no profile holds, so that a test sees whether they were set.
constexpr uint8_t kUntouched = 0x77;

// errorInfoCommands is 0 or 1 and tells whether the model's family needs refinement; familyByte is
// configured in the drive even where it must not be read.
struct RefineCase {
    const char* name;
    const char* model;
    uint8_t familyByte;
    uint16_t family;
    uint8_t otherSupplier;
    size_t errorInfoCommands;
    uint8_t senseKeyIndex;
    uint8_t senseCodeIndex;
    uint8_t logAddress;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const RefineCase& c, std::ostream* os) { *os << c.name; }

class RefineFamilyTest : public ::testing::TestWithParam<RefineCase> {};

TEST_P(RefineFamilyTest, SetsTheFamilyAndItsParameters)
{
    const RefineCase& c = GetParam();
    AppPc pc(KorvaneDrive(c.model, c.familyByte));
    ASSERT_EQ(pc.app->IdentifyDrive(), 1);
    // Written after IdentifyDrive, so whatever differs from the marker later was set by
    // RefineFamily.
    pc.app->m_senseKeyIndex = kUntouched;
    pc.app->m_senseCodeIndex = kUntouched;
    pc.app->m_logAddress = kUntouched;
    // Drops the IDENTIFY command, so the counts below cover RefineFamily alone.
    pc.commands.clear();

    // The result reports the command, not the match: it is 1 even when no rule takes the byte and
    // the drive ends as unsupported.
    EXPECT_EQ(pc.app->RefineFamily(), 1);
    EXPECT_EQ(pc.app->m_family, c.family);
    EXPECT_EQ(pc.app->m_otherSupplier, c.otherSupplier);
    EXPECT_EQ(pc.CommandsWithOpcode(0xFB).size(), c.errorInfoCommands);
    // With the same total as the 0xFB count, no other command can have been sent.
    EXPECT_EQ(pc.commands.size(), c.errorInfoCommands) << pc.Trace();
    EXPECT_EQ(pc.app->m_senseKeyIndex, c.senseKeyIndex);
    EXPECT_EQ(pc.app->m_senseCodeIndex, c.senseCodeIndex);
    EXPECT_EQ(pc.app->m_logAddress, c.logAddress);
}

// The cases without refinement carry 0x31, which a rule would turn into 3124, so a byte consulted
// by mistake would show in the family.
INSTANTIATE_TEST_SUITE_P(
    Families, RefineFamilyTest,
    ::testing::Values(
        // Families that need no refinement never issue the error-information command.
        RefineCase{"NoRefinementSense2And12", "KORVANE KA2040AT", 0x31, 2506, 0, 0, 2, 12, 0x00},
        RefineCase{"NoRefinementSense2And13", "KORVANE KC40120AX", 0x31, 2744, 0, 0, 2, 13, 0x9E},
        RefineCase{"UnlistedFamily", "KORVANE KD50200AB", 0x31, 2812, 0, 0, 4, 5, 0xA0},
        // A KORVANE model that no row matches: family 0 with the defaults.
        RefineCase{"NoRowMatches", "KORVANE ZX9000", 0x31, 0, 0, 0, 4, 5, 0xA0},
        // Group-D families take the first rule that the family byte matches.
        RefineCase{"NarrowRule", "KORVANE KR10250S2", 0x3A, 3128, 0, 1, 4, 5, 0x9E},
        RefineCase{"WiderRule", "KORVANE KR10250S2", 0x36, 2881, 0, 1, 4, 5, 0xA0},
        RefineCase{"RefinedIntoTableFamily", "KORVANE KT20500P1", 0x4B, 3015, 0, 1, 4, 5, 0xA0},
        RefineCase{"RefinedNoRecord", "KORVANE KR11100P4", 0x45, 3137, 0, 1, 4, 5, 0x00},
        // No rule: NOT-SUPPORTED, and the parameters are left alone.
        RefineCase{"NoRuleMatches", "KORVANE KR10250S2", 0x20, 0, 1, 1, kUntouched, kUntouched,
                   kUntouched}),
    [](const ::testing::TestParamInfo<RefineCase>& info) { return std::string(info.param.name); });

TEST(ReadErrorInfoTest, ReadsOneSectorWithTheFixedRegisters)
{
    sim::DriveConfig drive = KorvaneDrive("KORVANE KR10250S2", 0x3A);
    drive.errorInfo.senseKeyIndex = 4;
    drive.errorInfo.senseCodeIndex = 5;
    AppPc pc(drive);
    // Marks the first byte behind the sector, to reveal a transfer longer than 512 bytes.
    pc.app->m_readBuf[512] = 0xEE;

    ASSERT_EQ(pc.app->ReadErrorInfo(), 1);
    ASSERT_EQ(pc.commands.size(), 1u) << pc.Trace();
    // A zero count register means 256 sectors in a 28-bit ATA command, so the transfer length
    // cannot be taken from it here.
    EXPECT_TRUE(support::Received28(pc.commands[0], {0x00, 0x00, 0x00, 0x01, 0x80, 0xA0, 0xFB}));
    EXPECT_EQ(pc.app->m_readBuf[2], 0x3A);
    // One sector, although the count register says 0.
    EXPECT_EQ(pc.app->m_readBuf[512], 0xEE);
    EXPECT_EQ(pc.app->m_useExplicitCount, 0);
}

TEST(ReadErrorInfoTest, FailedCommandLeavesTheFamilyAndParameters)
{
    sim::DriveConfig drive = KorvaneDrive("KORVANE KR10250S2", 0x3A);
    drive.errorInfoFails = true;
    AppPc pc(drive);
    ASSERT_EQ(pc.app->IdentifyDrive(), 1);
    pc.app->m_logAddress = kUntouched;

    EXPECT_EQ(pc.app->RefineFamily(), 0);
    EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceError);
    // 3120 is the provisional family from the model row. It stays after a failure, so a caller has
    // to check the return value before relying on it.
    EXPECT_EQ(pc.app->m_family, 3120);
    EXPECT_EQ(pc.app->m_otherSupplier, 0);
    EXPECT_EQ(pc.app->m_logAddress, kUntouched);
    // The flag has to be down after a failed command as well as after a good one.
    EXPECT_EQ(pc.app->m_useExplicitCount, 0);
}

}  // namespace
