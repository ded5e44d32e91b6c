/*
 * Runs CHdvx against a simulated PC and drive and checks both the command bytes the drive receives
 * and the members set from its answer. AppPc holds the machine, the console and the application;
 * pc.commands collects what was sent. Keys are queued before the call under test, because the
 * calls poll the console while they run. A confirmed quit still returns 1, so the tests read
 * m_userAbort next to the return value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/app_pc.h"

namespace {

using support::AppPc;
using support::KorvaneDrive;

TEST(IdentifyTest, IssuesIdentifyDeviceAndParsesTheDrive)
{
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.serial = "   K7Q2041";
    // This count needs 29 bits, more than the 0x0FFFFFFF that words 60-61 may report, so the
    // expected m_capacity has to come from the 48-bit words.
    drive.sectorCount = 0x10000001;
    drive.securityWord = 0x0007;
    AppPc pc(drive);

    // Identify() leaves the sector undecoded in the read buffer, hence the separate
    // ParseIdentify() call below.
    ASSERT_EQ(pc.app->Identify(), 1);
    ASSERT_EQ(pc.commands.size(), 1u) << pc.Trace();
    // The last two bytes are the device register, 0xA0 for the master, and the opcode 0xEC,
    // IDENTIFY DEVICE.
    EXPECT_TRUE(support::Received28(pc.commands[0], {0x00, 0x01, 0x01, 0x00, 0x00, 0xA0, 0xEC}));

    pc.app->ParseIdentify();
    // The 40-character field keeps its padding: 17 characters of name and 23 blanks.
    EXPECT_EQ(std::string(pc.app->m_model), "KORVANE KE60320SX" + std::string(23, ' '));
    EXPECT_EQ(std::string(pc.app->m_serial), "   K7Q2041          ");
    EXPECT_EQ(std::string(pc.app->m_firmware), "KV1.02  ");
    EXPECT_EQ(pc.app->m_capacity, 0x10000001u);
    // Bit 2 of the security word means locked; 0x0007 also sets bits 0 and 1, supported and
    // enabled.
    EXPECT_EQ(pc.app->m_securityStatus & 0x0004, 0x0004);
    EXPECT_EQ(pc.app->m_otherSupplier, 0);
    EXPECT_EQ(pc.app->m_family, 2893);
}

TEST(IdentifyTest, RejectedIdentifyFailsWithTheDeviceError)
{
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.abortedOpcodes = {0xEC};
    AppPc pc(drive);
    EXPECT_EQ(pc.app->IdentifyDrive(), 0);
    EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceError);
    EXPECT_STREQ(pc.app->m_errorText, "Aborted Command");
}

TEST(ResetAndWaitTest, ReadyDriveAnswersAndEmptyPositionIsNotReady)
{
    {
        AppPc pc(KorvaneDrive("KORVANE KE60320SX"));
        pc.app->m_timeoutSec = 2;
        EXPECT_EQ(pc.app->ResetAndWait(), 1);
        // A return of 1 alone does not prove a ready drive, since a confirmed quit returns 1 too.
        EXPECT_EQ(pc.app->m_userAbort, 0);
        EXPECT_EQ(pc.app->m_errorClass, 0);
    }
    {
        AppPc pc(std::nullopt);
        pc.app->m_timeoutSec = 2;
        // Time is read from the simulated clock, so the two seconds do not depend on the speed of
        // the host.
        const uint64_t start = pc.machine.Clock().NowMicros();
        EXPECT_EQ(pc.app->ResetAndWait(), 0);
        EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceNotReady);
        EXPECT_STREQ(pc.app->m_errorText, "Device Not Ready");
        // The two-second limit, no more.
        EXPECT_GT(pc.SecondsSince(start), 2.0);
        // Leaves 0.2 s for the last poll to overrun the limit.
        EXPECT_LT(pc.SecondsSince(start), 2.2);
    }
}

// After the reset the position's own device is selected: a slave answers
// without a master, and an absent slave never passes for its master.
TEST(ResetAndWaitTest, WaitsForTheDeviceOfThePosition)
{
    // Position 0 is the master and 1 the slave; ready is the expected result of both calls and
    // also selects the expected error class and command count.
    struct Case {
        const char* name;
        support::Drive master;
        support::Drive slave;
        uint8_t position;
        uint8_t ready;
    };
    const Case cases[] = {
        {"slave without a master", std::nullopt, KorvaneDrive("KORVANE KE60320SX"), 1, 1},
        {"absent master next to a slave", std::nullopt, KorvaneDrive("KORVANE KE60320SX"), 0, 0},
        {"absent slave next to a master", KorvaneDrive("KORVANE KE60320SX"), std::nullopt, 1, 0},
        {"master next to a slave", KorvaneDrive("KORVANE KE60320SX"), KorvaneDrive("KORVANE KE60320SX"),
         0, 1},
    };
    for (const Case& c : cases) {
        // The machine and the application are put together by hand here because both drive
        // positions have to be filled separately.
        support::SimPc pc(support::LegacyMachine(c.master, c.slave));
        const auto app = std::make_unique<CHdvx>();
        app->m_cmdBase[0] = ata::kPrimaryCommandBase;
        app->m_ctlBase[0] = ata::kPrimaryControlPort;
        ASSERT_EQ(app->AllocBuffers(support::kReadBufferBytes, support::kWriteBufferBytes), 1);
        app->m_timeoutSec = 2;
        // The position has to be chosen before the reset, since ResetAndWait waits for the
        // selected device.
        app->SelectDrive(c.position);
        EXPECT_EQ(app->ResetAndWait(), c.ready) << c.name;
        EXPECT_EQ(app->m_errorClass, c.ready ? kErrorNone : kErrorDeviceNotReady) << c.name;
        EXPECT_EQ(app->IdentifyDrive(), c.ready) << c.name;
        if (c.ready) {
            EXPECT_EQ(std::string(app->m_model, 17), "KORVANE KE60320SX") << c.name;
        }
        // For an absent device the count is 0: IdentifyDrive gives up before sending a command
        // that its neighbour could answer.
        EXPECT_EQ(pc.CommandsWithOpcode(0xEC).size(), c.ready ? 1u : 0u) << c.name;
    }
}

TEST(ResetAndWaitTest, ConfirmedQuitSetsTheAbortFlagAndSucceeds)
{
    AppPc pc(KorvaneDrive("KORVANE KE60320SX"));
    pc.console.Keys("F10 ENTER");
    EXPECT_EQ(pc.app->ResetAndWait(), 1);
    EXPECT_EQ(pc.app->m_userAbort, 1);
}

TEST(IdentifyDriveTest, QuitRightAfterIdentifyKeepsTheEarlierIdentity)
{
    AppPc pc(KorvaneDrive("KORVANE KE60320SX"));
    std::strcpy(pc.app->m_model, "EARLIER DRIVE");
    pc.app->m_family = 3015;
    // The keys come after the first command, so the poll between IDENTIFY and the parsing sees F10
    // and the old model and family stay.
    pc.console.Keys("@cmd=1 F10 ENTER");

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
        const char* keys;
        uint8_t userAbort;
    };
    // ENTER confirms the quit and ESC declines it; the drive is already parsed in both cases, so
    // the family is 2893 either way.
    const Case cases[] = {{"@cmd=1 s F10 ENTER", 1}, {"@cmd=1 s F10 ESC", 0}};
    for (const Case& c : cases) {
        AppPc pc(KorvaneDrive("KORVANE KE60320SX"));
        pc.console.Keys(c.keys);
        EXPECT_EQ(pc.app->IdentifyDrive(), 1);
        EXPECT_EQ(pc.app->m_userAbort, c.userAbort) << c.keys;
        // An empty queue shows that both polls took place: one consumed s, the other F10 and its
        // answer.
        EXPECT_EQ(pc.console.KeysLeft(), 0u) << c.keys;
        EXPECT_EQ(pc.app->m_family, 2893);
    }
}

}  // namespace
