/*
 * Checks how a command gets from its parameters into the drive's registers and how its outcome
 * comes back. SetLbaCommand only fills m_cmdRegs, in the form m_lba48 selects, and IssueLbaCommand
 * then sends that image, so the load must come first. The register test compares both stages: the
 * image in memory, then what the simulated drive latched. SetFeature loads and sends in one call.
 * Both sending methods return 1 for success and 0 for failure, with the reason in m_errorClass.
 */
#include <gtest/gtest.h>

#include "tests/diagnostics/phase_pc.h"

namespace {

using phasepc::Drive;
using phasepc::PhasePc;

struct LoadCase {
    uint8_t lba48;
    uint8_t command;
    uint32_t lba;
    uint16_t count;
    sim::AtaCmdRegs issued;  // as the drive latched them: HOB twins, current bytes
};

// Register order: featureHob, feature, countHob, count, lbaLowHob, lbaLow,
// lbaMidHob, lbaMid, lbaHighHob, lbaHigh, device, command, devCtl.
TEST(SetLbaCommand, LoadsTheTwentyEightAndFortyEightBitForms)
{
    // In 28-bit form 256 sectors are written as count 0, and address bits 24 to 27 go into the
    // device byte: 0x01234567 gives 0xE1. In 48-bit form 256 becomes 0x01 and 0x00, the top
    // address byte goes to the previous low register, and the device stays 0xE0 even for
    // 0x0FFFFFFF.
    const LoadCase cases[] = {
        {0, 0x40, 0x0FFFFFFF, 256, {0, 0, 0, 0x00, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0xEF, 0x40, 0}},
        {0, 0x40, 0x01234567, 1, {0, 0, 0, 0x01, 0, 0x67, 0, 0x45, 0, 0x23, 0xE1, 0x40, 0}},
        {0, 0x20, 0x00000000, 64, {0, 0, 0, 0x40, 0, 0x00, 0, 0x00, 0, 0x00, 0xE0, 0x20, 0}},
        {1, 0x42, 0x12345678, 256, {0, 0, 0x01, 0x00, 0x12, 0x78, 0, 0x56, 0, 0x34, 0xE0, 0x42, 0}},
        {1, 0x24, 0x0FFFFFFF, 64, {0, 0, 0x00, 0x40, 0x0F, 0xFF, 0, 0xFF, 0, 0xFF, 0xE0, 0x24, 0}},
    };
    for (const LoadCase& c : cases) {
        PhasePc pc(Drive(0x20000000));
        pc.app->m_lba48 = c.lba48;
        pc.app->SetLbaCommand(c.command, c.lba, c.count);
        const AtaCmdRegs& loaded = pc.app->m_cmdRegs;
        EXPECT_EQ(loaded.count, c.issued.count) << std::hex << c.lba;
        EXPECT_EQ(loaded.lbaLow, c.issued.lbaLow) << std::hex << c.lba;
        EXPECT_EQ(loaded.device, c.issued.device) << std::hex << c.lba;
        // The previous bytes are compared only in 48-bit form; the 28-bit cases make no demand on
        // them.
        if (c.lba48) {
            EXPECT_EQ(loaded.countHob, c.issued.countHob) << std::hex << c.lba;
            EXPECT_EQ(loaded.lbaLowHob, c.issued.lbaLowHob) << std::hex << c.lba;
        }

        // The argument is 1 for the two commands that transfer data, 0x20 and 0x24, and 0 for the
        // verifies. The result is not looked at, only the registers.
        pc.app->IssueLbaCommand(c.command == 0x20 || c.command == 0x24 ? 1 : 0);
        ASSERT_EQ(pc.trace.size(), 1u);
        const sim::AtaCmdRegs& seen = pc.trace[0].event.regs;
        EXPECT_EQ(seen.feature, c.issued.feature) << std::hex << c.lba;
        EXPECT_EQ(seen.count, c.issued.count) << std::hex << c.lba;
        EXPECT_EQ(seen.lbaLow, c.issued.lbaLow) << std::hex << c.lba;
        EXPECT_EQ(seen.lbaMid, c.issued.lbaMid) << std::hex << c.lba;
        EXPECT_EQ(seen.lbaHigh, c.issued.lbaHigh) << std::hex << c.lba;
        EXPECT_EQ(seen.device, c.issued.device) << std::hex << c.lba;
        EXPECT_EQ(seen.command, c.issued.command) << std::hex << c.lba;
        if (c.lba48) {
            EXPECT_EQ(seen.featureHob, c.issued.featureHob) << std::hex << c.lba;
            EXPECT_EQ(seen.countHob, c.issued.countHob) << std::hex << c.lba;
            EXPECT_EQ(seen.lbaLowHob, c.issued.lbaLowHob) << std::hex << c.lba;
            EXPECT_EQ(seen.lbaMidHob, c.issued.lbaMidHob) << std::hex << c.lba;
            EXPECT_EQ(seen.lbaHighHob, c.issued.lbaHighHob) << std::hex << c.lba;
        }
    }
}

TEST(IssueLbaCommand, ReportsTheDrivesOutcome)
{
    PhasePc pc(Drive(1000, {phasepc::BadSector(600)}));
    pc.app->SetLbaCommand(0x40, 0, 256);
    EXPECT_EQ(pc.app->IssueLbaCommand(0), 1);
    pc.app->SetLbaCommand(0x40, 512, 256);
    EXPECT_EQ(pc.app->IssueLbaCommand(0), 0);
    EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceError);
    // The address is that of the bad sector, not the 512 at which the command started.
    EXPECT_EQ(pc.app->FailedLba(), 600u);
}

TEST(SetFeature, NonDataSetFeaturesWithTheSubcommand)
{
    struct Case {
        uint8_t subcommand;
        uint8_t count;
    };
    // The last case repeats 0x55 with a count, to show that the count reaches the drive unchanged.
    for (const Case c : {Case{0x55, 0}, Case{0x82, 0}, Case{0xAA, 0}, Case{0x02, 0}, Case{0x55, 0x45}}) {
        PhasePc pc(Drive(1000));
        EXPECT_EQ(pc.app->SetFeature(c.subcommand, c.count), 1);
        ASSERT_EQ(pc.trace.size(), 1u);
        const sim::AtaCmdRegs& seen = pc.trace[0].event.regs;
        EXPECT_EQ(seen.command, 0xEF);
        EXPECT_EQ(seen.feature, c.subcommand);
        EXPECT_EQ(seen.count, c.count);
        EXPECT_EQ(seen.lbaLow, 1);
        EXPECT_EQ(seen.lbaMid, 0);
        EXPECT_EQ(seen.lbaHigh, 0);
        EXPECT_EQ(seen.device, 0xA0);
    }
    sim::DriveConfig refusing = Drive(1000);
    // The drive refuses just this subcommand, so the failure must come back through the return
    // value and the error class.
    refusing.abortedFeatures = {0x82};
    PhasePc pc(refusing);
    EXPECT_EQ(pc.app->SetFeature(0x82, 0), 0);
    EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceError);
}

}  // namespace
