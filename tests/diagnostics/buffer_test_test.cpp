/*
 * Runs the drive's buffer test against a simulated drive and checks which commands reached it,
 * which result came back and what state was left behind. An observer on the simulated machine
 * records the registers of each command and, for each 0xE8, the bytes then in the application's
 * write buffer. One repetition is a 0xE8 followed by a 0xE4, so the command count shows where a
 * run stopped. Result 1 covers both a pass and a confirmed quit; m_userAbort tells them apart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/diagnostics/phase_pc.h"

namespace {

using phasepc::Drive;
using phasepc::PhasePc;

// The 512 bytes HDVX sends with each WRITE BUFFER, captured as it ends.
class BufferPc : public PhasePc {
public:
    // The observer captures this and fills the two vectors below, so the object must stay at its
    // address for as long as the machine can report commands.
    explicit BufferPc(const sim::DriveConfig& drive) : PhasePc(drive)
    {
        machine.SetCommandObserver([this](const sim::DrivePlace&, const sim::IdeCommandEvent& e) {
            commands.push_back(e.regs);
            if (e.regs.command == 0xE8) {
                written.emplace_back(app->m_writeBuf, app->m_writeBuf + 512);
            }
        });
    }
    std::vector<sim::AtaCmdRegs> commands;
    std::vector<std::vector<uint8_t>> written;
};

// Repetitions 0 to 4 are zeros, 5 to 9 are 0xFF, and 10 to 14 count 0 to 15 over and over: byte 17
// is 1 and byte 511 is 15.
uint8_t PatternByte(int repetition, int k)
{
    if (repetition < 5) return 0x00;
    if (repetition < 10) return 0xFF;
    return static_cast<uint8_t>(k % 16);
}

TEST(BufferTest, FifteenWritesAndReadsOfThreePatterns)
{
    BufferPc pc(Drive(1000));
    ASSERT_EQ(pc.app->BufferTest(), 1);
    EXPECT_EQ(pc.app->m_failClass, 0);
    ASSERT_EQ(pc.commands.size(), 30u);
    for (std::size_t i = 0; i < pc.commands.size(); ++i) {
        const sim::AtaCmdRegs& r = pc.commands[i];
        EXPECT_EQ(r.command, i % 2 == 0 ? 0xE8 : 0xE4) << i;
        EXPECT_EQ(r.count, 1) << i;
        EXPECT_EQ(r.feature, 0) << i;
        EXPECT_EQ(r.lbaLow | r.lbaMid | r.lbaHigh, 0) << i;
        EXPECT_EQ(r.device, 0xA0) << i;
    }
    ASSERT_EQ(pc.written.size(), 15u);
    for (int repetition = 0; repetition < 15; ++repetition) {
        for (int k = 0; k < 512; ++k) {
            ASSERT_EQ(pc.written[repetition][k], PatternByte(repetition, k))
                << "repetition " << repetition << " byte " << k;
        }
    }
}

TEST(BufferTest, MismatchFailsWithClassFiveAtOnce)
{
    // Read n is command 2n, so a corrupted read 15 ends the test after 30 commands and a corrupted
    // read 1 after 2.
    struct Case {
        uint32_t corruptedRead;
        std::size_t commands;
    };
    // The last byte of the last repetition of the third pattern, and the
    // first read of all.
    for (const Case c : {Case{15, 30}, Case{1, 2}}) {
        sim::DriveConfig drive = Drive(1000);
        drive.bufferCorruption.enabled = true;
        drive.bufferCorruption.firstRead = c.corruptedRead;
        // The last of the 512 bytes: a comparison that stopped one byte short would miss it.
        drive.bufferCorruption.offset = 511;
        BufferPc pc(drive);
        EXPECT_EQ(pc.app->BufferTest(), 0);
        EXPECT_EQ(pc.app->m_failClass, 5);
        EXPECT_EQ(pc.commands.size(), c.commands);
    }
}

TEST(BufferTest, FailedCommandEndsTheTestAndLeavesTheClass)
{
    for (const uint8_t refused : {0xE8, 0xE4}) {
        sim::DriveConfig drive = Drive(1000);
        drive.abortedOpcodes = {refused};
        BufferPc pc(drive);
        EXPECT_EQ(pc.app->BufferTest(), 0);
        EXPECT_EQ(pc.app->m_failClass, 0);
        // A refused write ends the test at once; a refused read comes after one accepted write.
        EXPECT_EQ(pc.commands.size(), refused == 0xE8 ? 1u : 2u);
        EXPECT_EQ(pc.app->m_errorClass, kErrorDeviceError);
    }
}

// Polls after every repetition, and once more after the fifth of a pattern.
TEST(BufferTest, F10ConfirmedStopsAfterTheCurrentRepetition)
{
    {
        BufferPc pc(Drive(1000));
        // The key is there after the write, yet the read of the same repetition still runs, which
        // makes two commands.
        pc.console.Queue({phasepc::kF10, 1});
        pc.console.Queue({phasepc::kEnter, 1});
        EXPECT_EQ(pc.app->BufferTest(), 1);
        EXPECT_EQ(pc.app->m_userAbort, 1);
        EXPECT_EQ(pc.commands.size(), 2u);
    }
    {
        // The first poll after the fifth repetition swallows the letter, the
        // second sees F10.
        BufferPc pc(Drive(1000));
        pc.console.Queue({phasepc::kLetterS, 10});
        pc.console.Queue({phasepc::kF10, 10});
        pc.console.Queue({phasepc::kEnter, 10});
        EXPECT_EQ(pc.app->BufferTest(), 1);
        EXPECT_EQ(pc.app->m_userAbort, 1);
        // With a single poll after the fifth repetition, F10 would wait for the next one and the
        // count would be 12.
        EXPECT_EQ(pc.commands.size(), 10u);
    }
}

}  // namespace
