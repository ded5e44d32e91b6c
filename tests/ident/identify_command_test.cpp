#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ident/sim_pc.h"

namespace {

using testpc::KorvaneDrive;
using testpc::SimPc;

TEST(IdentifyTest, IssuesIdentifyDeviceAndParsesTheDrive)
{
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.serial = "   K7Q2041";
    drive.sectorCount = 0x10000001;
    drive.securityWord = 0x0007;
    SimPc pc(drive);

    ASSERT_EQ(pc.app->Identify(), 1);
    ASSERT_EQ(pc.commands.size(), 1u);
    const AtaCmdRegs& regs = pc.commands[0].regs;
    EXPECT_EQ(regs.feature, 0x00);
    EXPECT_EQ(regs.count, 0x01);
    EXPECT_EQ(regs.lbaLow, 0x01);
    EXPECT_EQ(regs.lbaMid, 0x00);
    EXPECT_EQ(regs.lbaHigh, 0x00);
    EXPECT_EQ(regs.device, 0xA0);
    EXPECT_EQ(regs.command, 0xEC);

    pc.app->ParseIdentify();
    EXPECT_EQ(std::string(pc.app->m_model), "KORVANE KE60320SX" + std::string(23, ' '));
    EXPECT_EQ(std::string(pc.app->m_serial), "   K7Q2041          ");
    EXPECT_EQ(std::string(pc.app->m_firmware), "KV1.02  ");
    EXPECT_EQ(pc.app->m_capacity, 0x10000001u);
    EXPECT_EQ(pc.app->m_securityStatus & 0x0004, 0x0004);
    EXPECT_EQ(pc.app->m_otherSupplier, 0);
    EXPECT_EQ(pc.app->m_family, 2893);
}

TEST(IdentifyTest, RejectedIdentifyFailsWithTheDeviceError)
{
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.abortedOpcodes = {0xEC};
    SimPc pc(drive);
    EXPECT_EQ(pc.app->IdentifyDrive(), 0);
    EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceError);
    EXPECT_STREQ(pc.app->m_errorText, "Aborted Command");
}

TEST(ResetAndWaitTest, ReadyDriveAnswersAndEmptyPositionIsNotReady)
{
    {
        SimPc pc(KorvaneDrive("KORVANE KE60320SX"));
        pc.app->m_timeoutSec = 2;
        EXPECT_EQ(pc.app->ResetAndWait(), 1);
        EXPECT_EQ(pc.app->m_userAbort, 0);
        EXPECT_EQ(pc.app->m_errorClass, 0);
    }
    {
        SimPc pc(std::nullopt);
        pc.app->m_timeoutSec = 2;
        const uint64_t start = pc.machine.Clock().NowMicros();
        EXPECT_EQ(pc.app->ResetAndWait(), 0);
        EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceNotReady);
        EXPECT_STREQ(pc.app->m_errorText, "Device Not Ready");
        // The two-second limit, not more.
        EXPECT_LT(pc.machine.Clock().NowMicros() - start, 2'200'000u);
    }
}

TEST(ResetAndWaitTest, ConfirmedQuitSetsTheAbortFlagAndSucceeds)
{
    SimPc pc(KorvaneDrive("KORVANE KE60320SX"));
    pc.console.Queue({testpc::kKeyF10, 0});
    pc.console.Queue({testpc::kKeyEnter, 0});
    EXPECT_EQ(pc.app->ResetAndWait(), 1);
    EXPECT_EQ(pc.app->m_userAbort, 1);
}

TEST(IdentifyDriveTest, QuitRightAfterIdentifyKeepsTheEarlierIdentity)
{
    SimPc pc(KorvaneDrive("KORVANE KE60320SX"));
    std::strcpy(pc.app->m_model, "EARLIER DRIVE");
    pc.app->m_family = 3015;
    pc.console.Queue({testpc::kKeyF10, 1});
    pc.console.Queue({testpc::kKeyEnter, 1});

    EXPECT_EQ(pc.app->IdentifyDrive(), 1);
    EXPECT_EQ(pc.app->m_userAbort, 1);
    EXPECT_EQ(pc.commands.size(), 1u);
    EXPECT_STREQ(pc.app->m_model, "EARLIER DRIVE");
    EXPECT_EQ(pc.app->m_family, 3015);
}

// The first poll swallows a key that is not F10; the second, after the
// data is parsed, asks the quit question.
TEST(IdentifyDriveTest, QuitAfterParsingKeepsTheNewIdentity)
{
    struct Case {
        uint16_t answer;
        uint8_t userAbort;
    };
    const Case cases[] = {{testpc::kKeyEnter, 1}, {0x011B, 0}};
    for (const Case& c : cases) {
        SimPc pc(KorvaneDrive("KORVANE KE60320SX"));
        pc.console.Queue({0x1F73, 1});  // 's'
        pc.console.Queue({testpc::kKeyF10, 1});
        pc.console.Queue({c.answer, 1});
        EXPECT_EQ(pc.app->IdentifyDrive(), 1);
        EXPECT_EQ(pc.app->m_userAbort, c.userAbort) << std::hex << c.answer;
        EXPECT_EQ(pc.app->m_family, 2893);
    }
}

}  // namespace
