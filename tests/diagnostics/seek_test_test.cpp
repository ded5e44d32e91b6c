/*
 * Runs SeekTest on a simulated PC and judges it by what it leaves behind: the trace of drive
 * commands, the progress cells on screen row 19 and the fields of the application object. The test
 * issues 1000 seeks (0x70) and then 1000 reads of 64 sectors, at addresses from one seeded
 * generator. Several tests therefore seed the same generator themselves and draw the addresses in
 * the same order, to know beforehand where a command will land. Bad sectors, aborted commands,
 * tiny drives and queued keys then cover the ways a run can go differently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "record/test_record.h"
#include "tests/diagnostics/phase_pc.h"

namespace {

using phasepc::Drive;
using phasepc::PaintedIn;
using phasepc::PhasePc;

// Joins the 28-bit address of a command from its registers; the mask drops the upper half of the
// device register, which holds no address bits. Device 0xE1 with 0x02, 0x03 and 0x04 in high, mid
// and low gives 0x01020304.
uint32_t SeekLba(const sim::AtaCmdRegs& r)
{
    return uint32_t{r.device & 0x0Fu} << 24 | uint32_t{r.lbaHigh} << 16 | uint32_t{r.lbaMid} << 8 |
           r.lbaLow;
}

// Must use up exactly four generator values per address, as SeekTest does, or every later
// prediction shifts. The bytes 0x11, 0x22, 0x33, 0x44 in this order give 0x44332211; callers
// reduce the result to the drive's range.
uint32_t NextRandomLba()
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        r |= static_cast<uint32_t>(platform::Random() & 0xFF) << shift;
    }
    return r;
}

TEST(SeekTest, FortyEightBitDriveSeeksBelowThe28BitLimitAndReadsInside)
{
    // Three times the 0x10000000 sectors that 28 bits can address, so the reads use the 48-bit
    // opcode 0x24 while the seeks still have only 28 bits for their target.
    constexpr uint32_t kSectors = 0x30000000;
    PhasePc pc(Drive(kSectors));
    ASSERT_EQ(pc.app->SeekTest(), 1);
    EXPECT_EQ(pc.app->m_userAbort, 0);

    const std::vector<const phasepc::Traced*> seeks = pc.WithOpcode(0x70);
    const std::vector<const phasepc::Traced*> reads = pc.WithOpcode(0x24);
    ASSERT_EQ(seeks.size(), 1000u);
    ASSERT_EQ(reads.size(), 1000u);
    ASSERT_EQ(pc.trace.size(), 2000u);
    EXPECT_EQ(pc.trace[999].event.regs.command, 0x70);
    uint32_t highestSeek = 0;
    for (const phasepc::Traced* s : seeks) {
        const sim::AtaCmdRegs& r = s->event.regs;
        // The limit is 0x0FFFFFFF - 64, the same margin of 64 sectors that smaller drives get from
        // their own size.
        ASSERT_LT(SeekLba(r), 0x0FFFFFBFu);
        // The upper half selects LBA addressing on the master drive; the lower half is part of the
        // address and differs from seek to seek.
        ASSERT_EQ(r.device & 0xF0, 0xE0);
        ASSERT_EQ(r.count, 0);
        ASSERT_EQ(r.feature, 0);
        highestSeek = std::max(highestSeek, SeekLba(r));
    }
    // Spread over the 28-bit range, not squeezed into a corner of it.
    EXPECT_GT(highestSeek, 0x0C000000u);
    for (const phasepc::Traced* r : reads) {
        ASSERT_EQ(r->count, 64u);
        // A remainder of kSectors - 64 is at most kSectors - 65, so a read of 64 sectors ends at
        // kSectors - 2 or earlier.
        ASSERT_LE(r->lba, kSectors - 65);
    }
}

// The generator is seeded with the calendar time; four calls make one
// address, the first giving its lowest byte.
TEST(SeekTest, FirstSeekComesFromTheSeededGenerator)
{
    constexpr uint32_t kSectors = 156301488;
    PhasePc pc(Drive(kSectors));
    const int64_t now = pc.machine.CalendarTime();
    // The prediction is the first address after seeding. It matches only if SeekTest seeds again
    // with the same time; a generator that simply ran on would give the next address instead.
    platform::SeedRandom(static_cast<uint32_t>(now));
    const uint32_t r = NextRandomLba();
    ASSERT_EQ(pc.app->SeekTest(), 1);
    EXPECT_EQ(SeekLba(pc.trace.at(0).event.regs), r % (kSectors - 64));
}

// A read that meets a bad block is analysed and the block kept; the reads
// go on in the same random order and the half still paints its ten cells.
TEST(SeekTest, KeptBadBlockOfOneReadLetsTheTestRunToItsEnd)
{
    constexpr uint32_t kSectors = 156301488;
    std::vector<uint32_t> readLbas;
    uint32_t bad = 0;
    {
        // The bad sector is part of the drive's configuration, so the read addresses have to be
        // known before the real PC is built. The probe only lends its calendar time, which must
        // equal that of the second PC.
        PhasePc probe(Drive(kSectors));
        platform::SeedRandom(static_cast<uint32_t>(probe.machine.CalendarTime()));
        // Skips the addresses of the 1000 seeks, since the reads go on in the same sequence.
        for (int i = 0; i < 1000; ++i) NextRandomLba();
        for (int j = 0; j < 1000; ++j) readLbas.push_back(NextRandomLba() % (kSectors - 64));
        bad = readLbas[100] + 40;
        for (int j = 0; j < 1000; ++j) {
            // No other read may cover the bad sector, or there would be further analyses and the
            // trace would be longer than 2001 commands.
            ASSERT_TRUE(j == 100 || bad < readLbas[j] || bad > readLbas[j] + 63) << j;
        }
    }
    PhasePc pc(Drive(kSectors, {phasepc::BadSector(bad)}));
    ASSERT_EQ(pc.app->SeekTest(), 1);
    EXPECT_EQ(pc.app->m_userAbort, 0);
    EXPECT_EQ(pc.app->m_badBlockCount, 1);
    EXPECT_EQ(pc.app->m_phase, 5);
    const std::vector<const phasepc::Traced*> reads = pc.WithOpcode(0x20);
    ASSERT_EQ(reads.size(), 1000u);
    for (int j = 0; j < 1000; ++j) ASSERT_EQ(reads[j]->lba, readLbas[j]) << j;
    ASSERT_EQ(pc.trace.size(), 2001u);
    // Read 100 is command 1000 + 100 = 1100, so the one extra command, 0xFB, comes right after the
    // read that failed.
    EXPECT_EQ(pc.trace[1101].event.regs.command, 0xFB);
    EXPECT_EQ(PaintedIn(*reads[101], 55, 64), 1);
    EXPECT_EQ(pc.PaintedCells(19, 55, 64), 10);
    const uint8_t* issued = pc.app->m_issuedRegs[0].bytes;
    EXPECT_EQ(issued[0], 5);
    EXPECT_EQ(issued[2], 64);
    EXPECT_EQ(issued[7], 0x20);
}

TEST(SeekTest, ReadsOfASmallDriveEndByItsSecondLastSector)
{
    // 200 - 64 leaves the start addresses 0 to 135, and a read from 135 ends at 198.
    constexpr uint32_t kSectors = 200;
    PhasePc pc(Drive(kSectors));
    ASSERT_EQ(pc.app->SeekTest(), 1);
    uint32_t lastEnd = 0;
    for (const phasepc::Traced* t : pc.WithOpcode(0x20)) {
        ASSERT_EQ(t->event.regs.count, 64);
        ASSERT_LE(t->lba + 63, kSectors - 2);
        lastEnd = std::max(lastEnd, t->lba + 63);
    }
    // Equality needs at least one of the 1000 reads to start at 135, so it depends on the seed as
    // well as on the range.
    EXPECT_EQ(lastEnd, kSectors - 2);
    for (const phasepc::Traced* t : pc.WithOpcode(0x70)) {
        ASSERT_LT(SeekLba(t->event.regs), kSectors - 64);
    }
}

TEST(SeekTest, TenCellsPerHalf)
{
    PhasePc pc(Drive(156301488));
    ASSERT_EQ(pc.app->SeekTest(), 1);
    const std::vector<const phasepc::Traced*> seeks = pc.WithOpcode(0x70);
    const std::vector<const phasepc::Traced*> reads = pc.WithOpcode(0x20);
    ASSERT_EQ(seeks.size(), 1000u);
    ASSERT_EQ(reads.size(), 1000u);
    // Command i (0-based) sees the cells of the commands before it: one per
    // index 100, 200, ..., 900 passed.
    struct Seen {
        // Counted within its own half, so that one index serves both the seeks and the reads.
        std::size_t command;
        int cells;
    };
    // The pairs 100/101 and 200/201 sit on both sides of a step: command 100 is issued before its
    // cell is painted, and 101 is the first to see it.
    for (const Seen s : {Seen{100, 0}, Seen{101, 1}, Seen{200, 1}, Seen{201, 2}, Seen{999, 9}}) {
        EXPECT_EQ(PaintedIn(*seeks[s.command], 45, 54), s.cells) << s.command;
        EXPECT_EQ(PaintedIn(*reads[s.command], 55, 64), s.cells) << s.command;
    }
    // Seek 999 still saw nine cells, so the tenth is painted between the last seek and the first
    // read.
    EXPECT_EQ(PaintedIn(*reads[0], 45, 54), 10);
    EXPECT_EQ(PaintedIn(*reads[0], 55, 64), 0);
    EXPECT_EQ(pc.PaintedCells(19, 45, 64), 20);
    EXPECT_EQ(pc.PaintedCells(19, 1, 44) + pc.PaintedCells(19, 65, 80), 0);
}

TEST(SeekTest, FailedSeekEndsWithClassThreeWithoutAnalysis)
{
    sim::DriveConfig drive = Drive(156301488);
    drive.abortedOpcodes = {0x70};
    PhasePc pc(drive);
    EXPECT_EQ(pc.app->SeekTest(), 0);
    EXPECT_EQ(pc.app->m_failClass, 3);
    EXPECT_EQ(pc.trace.size(), 1u);
}

// Every read of a 65-sector drive covers LBAs 0 to 63: each one meets the
// bad sector and is analysed, but the sector is one bad block, kept once.
TEST(SeekTest, ReadsMeetingOneBadSectorKeepItOnce)
{
    // 65 - 64 leaves a divisor of 1, so every random number gives address 0, and sector 63 is the
    // last one each read touches.
    PhasePc pc(Drive(65, {phasepc::BadSector(63)}));
    EXPECT_EQ(pc.app->SeekTest(), 1);
    EXPECT_EQ(pc.app->m_failClass, 0);
    EXPECT_EQ(pc.app->m_phase, 5);
    EXPECT_EQ(pc.app->m_badBlockCount, 1);
    EXPECT_EQ(pc.app->m_snapshotCount, 1);
    EXPECT_EQ(pc.WithOpcode(0x20).size(), 1000u);
    EXPECT_EQ(pc.WithOpcode(0xFB).size(), 1000u);
    for (const phasepc::Traced* t : pc.WithOpcode(0x20)) EXPECT_EQ(t->lba, 0u);
    EXPECT_EQ(pc.PaintedCells(19, 55, 64), 10);
}

// A read over a sector that a scan of the same test kept: the drive is
// asked why, the list and the count stay as they were, the reads go on.
TEST(SeekTest, ReadOverABlockTheScanKeptAddsNoEntry)
{
    constexpr uint32_t kSectors = 8000000;
    std::vector<uint32_t> readLbas;
    {
        PhasePc probe(Drive(kSectors));
        platform::SeedRandom(static_cast<uint32_t>(probe.machine.CalendarTime()));
        for (int i = 0; i < 1000; ++i) NextRandomLba();
        for (int j = 0; j < 1000; ++j) readLbas.push_back(NextRandomLba() % (kSectors - 64));
    }
    const uint32_t bad = readLbas[500] + 40;
    PhasePc pc(Drive(kSectors, {phasepc::BadSector(bad)}));
    // Stands in for an entry kept by phase 3. Its address is split into the bytes that SeekLba
    // would join, and both counters must say 1 for slot 0 to count as used.
    RegSnapshot& kept = pc.app->m_returnedRegs[0];
    kept.bytes[record::kSnapPhase] = 3;
    kept.bytes[record::kSnapLbaLow] = static_cast<uint8_t>(bad);
    kept.bytes[record::kSnapLbaMid] = static_cast<uint8_t>(bad >> 8);
    kept.bytes[record::kSnapLbaHigh] = static_cast<uint8_t>(bad >> 16);
    kept.bytes[record::kSnapDevice] = static_cast<uint8_t>(0xE0 | bad >> 24);
    pc.app->m_snapshotCount = 1;
    pc.app->m_badBlockCount = 1;

    ASSERT_EQ(pc.app->SeekTest(), 1);
    EXPECT_EQ(pc.app->m_badBlockCount, 1);
    EXPECT_EQ(pc.app->m_snapshotCount, 1);
    EXPECT_EQ(pc.app->m_returnedRegs[0].bytes[record::kSnapPhase], 3);
    EXPECT_EQ(pc.app->m_issuedRegs[1].bytes[record::kSnapCommandOrStatus], 0) << "no second entry";
    const std::vector<const phasepc::Traced*> reads = pc.WithOpcode(0x20);
    ASSERT_EQ(reads.size(), 1000u);
    EXPECT_EQ(reads[500]->lba, readLbas[500]);
    // At least one and not exactly one, because nothing here rules out that another random read
    // covers the same sector.
    ASSERT_GE(pc.WithOpcode(0xFB).size(), 1u);
}

TEST(SeekTest, DriveWithoutRoomForOneReadFailsBeforeAnyCommand)
{
    // With 64 sectors the divisor sectors - 64 would be 0, and below that an unsigned difference
    // would wrap; 65 is the smallest size that can run.
    for (const uint64_t sectors : {0u, 1u, 64u}) {
        PhasePc pc(Drive(sectors));
        EXPECT_EQ(pc.app->SeekTest(), 0) << sectors;
        EXPECT_EQ(pc.app->m_failClass, 7) << sectors;
        EXPECT_TRUE(pc.trace.empty()) << sectors;
    }
}

TEST(SeekTest, F10ConfirmedStopsAfterTheCurrentCommand)
{
    // A key waiting from the start still lets one command through, hence 1 for 0. The value 1005
    // stops among the reads, five after the 1000 seeks. SeekTest returns 1 here as well, so only
    // m_userAbort tells an abort from a full run.
    for (const uint64_t after : {0u, 5u, 1005u}) {
        PhasePc pc(Drive(156301488));
        pc.console.Queue({phasepc::kF10, after});
        pc.console.Queue({phasepc::kEnter, after});
        EXPECT_EQ(pc.app->SeekTest(), 1);
        EXPECT_EQ(pc.app->m_userAbort, 1);
        EXPECT_EQ(pc.trace.size(), after == 0 ? 1u : after) << after;
    }
}

}  // namespace
