/*
 * Runs the three media scans on simulated drives and checks each command's address and length, the
 * cells painted and the state left behind. A scan sends verify commands of up to 256 sectors;
 * after a bad block it reads the error information and goes on at the sector behind the bad one.
 * The outer scan starts at sector 0, the inner covers the last 102,400 sectors and the all-area
 * scan the whole drive. The outer and inner scans paint ten cells each on row 19, the all-area
 * scan up to fifty on row 18. The trace keeps the commands in order, with the screen as it was
 * before each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/diagnostics/phase_pc.h"

namespace {

using phasepc::BadSector;
using phasepc::Drive;
using phasepc::PaintedIn;
using phasepc::PhasePc;

constexpr uint32_t k80GbSectors = 156301488;
constexpr uint8_t kVerify = 0x40;

struct Block {
    uint32_t lba;
    uint32_t count;
};

// Reduces the trace to the start and length of each command with this opcode, so error information
// commands in between do not disturb the comparison.
std::vector<Block> Blocks(const PhasePc& pc, uint8_t opcode)
{
    std::vector<Block> blocks;
    for (const phasepc::Traced* t : pc.WithOpcode(opcode)) blocks.push_back({t->lba, t->count});
    return blocks;
}

// A failed ASSERT here leaves only this helper; the calling test carries on with its next line.
void ExpectBlocks(const std::vector<Block>& actual, const std::vector<Block>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].lba, expected[i].lba) << "command " << i;
        EXPECT_EQ(actual[i].count, expected[i].count) << "command " << i;
    }
}

// Cells painted before the command at an LBA was issued.
struct CellsBefore {
    uint32_t lba;
    int cells;
};

TEST(ScanOuterArea, CleanDriveReadsTheFirst150MbAndPaintsTenCellsAtTheThresholds)
{
    PhasePc pc(Drive(k80GbSectors));
    ASSERT_EQ(pc.app->ScanOuterArea(), 1);
    EXPECT_EQ(pc.app->m_userAbort, 0);
    EXPECT_EQ(pc.app->m_badBlockCount, 0);

    const std::vector<const phasepc::Traced*> verifies = pc.WithOpcode(kVerify);
    // 1,200 blocks of 256 sectors are 307,200 sectors, or 157 MB in the decimal unit of the
    // progress value.
    ASSERT_EQ(verifies.size(), 1200u);
    EXPECT_EQ(pc.trace.size(), 1200u);
    for (std::size_t i = 0; i < verifies.size(); ++i) {
        ASSERT_EQ(verifies[i]->lba, i * 256) << i;
        // A count register of 0 stands for 256 sectors in the 28-bit form.
        ASSERT_EQ(verifies[i]->event.regs.count, 0) << i;
        ASSERT_EQ(verifies[i]->event.regs.device & 0xF0, 0xE0) << i;
    }
    // MB(29,440) = 15.07 is the first value of 15, MB(29,184) = 14.94 not.
    const CellsBefore table[] = {
        {29184, 0},  {29440, 1},  {58368, 1},  {58624, 2},  {87808, 2},  {88064, 3},   {116992, 3},
        {117248, 4}, {146432, 4}, {146688, 5}, {175616, 5}, {175872, 6}, {205056, 6},  {205312, 7},
        {234240, 7}, {234496, 8}, {263424, 8}, {263680, 9}, {292864, 9}, {293120, 10}, {306944, 10},
    };
    for (const CellsBefore& c : table) {
        // On a clean drive the blocks are aligned, so the command at an LBA has the index LBA /
        // 256. This would not hold after a bad block.
        EXPECT_EQ(PaintedIn(*verifies[c.lba / 256], 25, 34), c.cells) << c.lba;
    }
    // One cell for each 15 MB makes ten at 150 MB; the remaining 7 MB add none.
    EXPECT_EQ(pc.PaintedCells(19, 25, 34), 10);
    EXPECT_EQ(pc.PaintedCells(19, 1, 24) + pc.PaintedCells(19, 35, 80), 0);
}

TEST(ScanOuterArea, ResumesAfterABadBlockWithoutRealigningAndKeepsIt)
{
    PhasePc pc(Drive(k80GbSectors, {BadSector(1000)}));
    ASSERT_EQ(pc.app->ScanOuterArea(), 1);
    EXPECT_EQ(pc.app->m_badBlockCount, 1);
    EXPECT_EQ(pc.app->m_snapshotCount, 1);
    EXPECT_EQ(pc.app->m_phase, 3);

    const std::vector<Block> blocks = Blocks(pc, kVerify);
    // Four blocks up to the failing one at 768, then 1,197 from 1001 to 307,177 in steps of 256.
    ASSERT_EQ(blocks.size(), 1201u);
    EXPECT_EQ(blocks[3].lba, 768u);
    EXPECT_EQ(blocks[4].lba, 1001u);
    EXPECT_EQ(blocks.back().lba, 307177u);
    // The end of the area is tested against a block's start, so the last block keeps its full
    // length and runs past sector 307,200.
    EXPECT_EQ(blocks.back().count, 256u);
    // The error information is read right after the failed command.
    ASSERT_GE(pc.trace.size(), 5u);
    EXPECT_EQ(pc.trace[4].event.regs.command, 0xFB);
    EXPECT_EQ(pc.PaintedCells(19, 25, 34), 10);

    const uint8_t* issued = pc.app->m_issuedRegs[0].bytes;
    const uint8_t* returned = pc.app->m_returnedRegs[0].bytes;
    EXPECT_EQ(issued[0], 3);
    EXPECT_EQ(issued[2], 0x00);
    EXPECT_EQ(issued[3], 0x00);
    // The issued image holds the start of the block, 768 = 0x0300; the returned one below holds
    // the bad sector, 1000 = 0x03E8.
    EXPECT_EQ(issued[4], 0x03);
    EXPECT_EQ(issued[5], 0x00);
    EXPECT_EQ(issued[6], 0xE0);
    EXPECT_EQ(issued[7], kVerify);
    EXPECT_EQ(returned[0], 3);
    EXPECT_EQ(returned[1], 0x40);
    EXPECT_EQ(returned[3], 0xE8);
    EXPECT_EQ(returned[4], 0x03);
    EXPECT_EQ(returned[5], 0x00);
    EXPECT_EQ(returned[7] & 0x01, 0x01);
    EXPECT_EQ(returned[8], 0);
}

TEST(ScanInnerArea, ReadsTheLast50MbInFullBlocksAndPaintsTenCells)
{
    PhasePc pc(Drive(k80GbSectors));
    ASSERT_EQ(pc.app->ScanInnerArea(), 1);
    const std::vector<const phasepc::Traced*> verifies = pc.WithOpcode(kVerify);
    ASSERT_EQ(verifies.size(), 400u);
    // 400 blocks of 256 sectors fit this distance exactly, so the last one ends on the drive's
    // last sector.
    const uint32_t first = k80GbSectors - 102400;
    for (std::size_t i = 0; i < verifies.size(); ++i) {
        ASSERT_EQ(verifies[i]->lba, first + i * 256) << i;
        ASSERT_EQ(verifies[i]->count, 256u) << i;
    }
    // MB(first) = 79,973; the k-th cell comes once MB(next LBA) = 79,973 + 5k,
    // first at MB(first + 32 x 256) = 79,978.
    const CellsBefore table[] = {
        {156207024, 0},           {156207280, 1}, {156216752, 1}, {156217008, 2}, {156226480, 2},
        {156226736, 3},           {156236208, 3}, {156236464, 4}, {156245936, 4}, {156246192, 5},
        {156255664, 5},           {156255920, 6}, {156265392, 6}, {156265648, 7}, {156275376, 7},
        {156275632, 8},           {156285104, 8}, {156285360, 9}, {156294832, 9}, {156295088, 10},
        {k80GbSectors - 256, 10},
    };
    for (const CellsBefore& c : table) {
        // The blocks count from the area's start, which is no multiple of 256, so it is subtracted
        // before dividing.
        EXPECT_EQ(PaintedIn(*verifies[(c.lba - first) / 256], 35, 44), c.cells) << c.lba;
    }
    EXPECT_EQ(pc.PaintedCells(19, 35, 44), 10);
    EXPECT_EQ(pc.PaintedCells(19, 1, 34) + pc.PaintedCells(19, 45, 80), 0);
}

TEST(ScanAllArea, SmallDriveEndsWithItsRemainderAndFillsOnlyItsFiftyCells)
{
    struct Case {
        std::vector<sim::SectorFault> faults;
        std::vector<Block> blocks;
        int keptBlocks;
        int cells;
    };
    // A bad block at the last sector ends the scan at once, before its
    // progress: 768 of 1,000 sectors are 38 cells.
    // A bad block inside the last command before C - 1: one more, final
    // command reads the rest of the drive.
    const Case cases[] = {
        {{}, {{0, 256}, {256, 256}, {512, 256}, {768, 232}}, 0, 50},
        {{BadSector(750)}, {{0, 256}, {256, 256}, {512, 256}, {751, 249}}, 1, 50},
        {{BadSector(800)}, {{0, 256}, {256, 256}, {512, 256}, {768, 232}, {801, 199}}, 1, 50},
        {{BadSector(998)}, {{0, 256}, {256, 256}, {512, 256}, {768, 232}, {999, 1}}, 1, 50},
        {{BadSector(999)}, {{0, 256}, {256, 256}, {512, 256}, {768, 232}}, 1, 38},
    };
    for (const Case& c : cases) {
        PhasePc pc(Drive(1000, c.faults), 18);
        EXPECT_EQ(pc.app->ScanAllArea(), 1);
        ExpectBlocks(Blocks(pc, kVerify), c.blocks);
        EXPECT_EQ(pc.app->m_badBlockCount, c.keptBlocks);
        // A drive under 1,000 MB has no whole step: the bar follows the share
        // scanned, never past its fiftieth cell.
        EXPECT_EQ(pc.PaintedCells(18, 15, 15 + c.cells - 1), c.cells);
        EXPECT_EQ(pc.PaintedCells(18, 1, 14) + pc.PaintedCells(18, 15 + c.cells, 80), 0);
        // The bar must touch no row but its own.
        for (int row = 1; row <= 25; ++row) {
            if (row != 18) {
                EXPECT_EQ(pc.PaintedCells(row, 1, 80), 0) << row;
            }
        }
    }
}

TEST(ScanAllArea, OneCellPerFiftiethOfTheRoundedSize)
{
    // 2,000,000 sectors: T = 1,024 MB, R = 1,000, s = 20.
    PhasePc pc(Drive(2000000), 18);
    ASSERT_EQ(pc.app->ScanAllArea(), 1);
    const std::vector<const phasepc::Traced*> verifies = pc.WithOpcode(kVerify);
    // 7,812 full blocks reach sector 1,999,872 and leave 128 for the last command.
    ASSERT_EQ(verifies.size(), 7813u);
    EXPECT_EQ(verifies.back()->lba, 1999872u);
    EXPECT_EQ(verifies.back()->count, 128u);
    // MB(39,168) = 20.05, MB(38,912) = 19.92.
    EXPECT_EQ(PaintedIn(*verifies[152], 15, 64), 0);
    EXPECT_EQ(PaintedIn(*verifies[153], 15, 64), 1);
    EXPECT_EQ(pc.PaintedCells(18, 15, 64), 50);
    // 1,024 MB in steps of 20 would give a fifty-first cell; the bar must stop at column 64.
    EXPECT_EQ(pc.PaintedCells(18, 65, 80), 0);
}

TEST(ScanInnerArea, BadBlockAtTheLastSectorEndsTheScanAtOnce)
{
    PhasePc pc(Drive(k80GbSectors, {BadSector(k80GbSectors - 1)}));
    ASSERT_EQ(pc.app->ScanInnerArea(), 1);
    EXPECT_EQ(pc.app->m_badBlockCount, 1);
    // The bad sector is in the 400th and last block. Resuming behind it would address a sector the
    // drive does not have, so the error information is the final command.
    EXPECT_EQ(pc.WithOpcode(kVerify).size(), 400u);
    EXPECT_EQ(pc.trace.back().event.regs.command, 0xFB);
}

// Drives smaller than an area: the scan covers what there is, never
// addresses past the last sector and ends with a clear outcome.
TEST(MediaScan, DrivesSmallerThanTheAreasStayInsideTheDrive)
{
    {
        PhasePc pc(Drive(1000));
        EXPECT_EQ(pc.app->ScanOuterArea(), 1);
        ExpectBlocks(Blocks(pc, kVerify), {{0, 256}, {256, 256}, {512, 256}, {768, 232}});
    }
    {
        PhasePc pc(Drive(1000));
        EXPECT_EQ(pc.app->ScanInnerArea(), 1);
        // The drive has fewer sectors than the inner area, so the start must become 0; subtracting
        // 102,400 from 1,000 without a sign would wrap to a huge address.
        ExpectBlocks(Blocks(pc, kVerify), {{0, 256}, {256, 256}, {512, 256}, {768, 232}});
    }
    {
        PhasePc pc(Drive(100));
        EXPECT_EQ(pc.app->ScanOuterArea(), 1);
        ExpectBlocks(Blocks(pc, kVerify), {{0, 100}});
    }
    {
        // Past the outer area's end but short of one more full block.
        PhasePc pc(Drive(307300, {BadSector(1000)}));
        EXPECT_EQ(pc.app->ScanOuterArea(), 1);
        const std::vector<Block> blocks = Blocks(pc, kVerify);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.back().lba, 307177u);
        EXPECT_EQ(blocks.back().count, 123u);
        EXPECT_EQ(pc.app->m_badBlockCount, 1);
    }
    for (int scan = 0; scan < 3; ++scan) {
        // A drive without sectors is a failure with class 7, not an empty pass, and no command may
        // be sent.
        PhasePc pc(Drive(0));
        const uint8_t result = scan == 0   ? pc.app->ScanOuterArea()
                               : scan == 1 ? pc.app->ScanInnerArea()
                                           : pc.app->ScanAllArea();
        EXPECT_EQ(result, 0) << scan;
        EXPECT_EQ(pc.app->m_failClass, 7) << scan;
        // The expected phases are 3 for the outer, 4 for the inner and 7 for the all-area scan.
        EXPECT_EQ(pc.app->m_phase, 3 + scan + (scan == 2 ? 2 : 0)) << scan;
        EXPECT_TRUE(pc.trace.empty()) << scan;
    }
}

TEST(MediaScan, FortyEightBitDriveUsesTheExtForm)
{
    // 0x20000000 sectors are more than 28 address bits can reach, so the scan has to use command
    // 0x42, with the count 256 split into 0x01 and 0x00.
    PhasePc pc(Drive(0x20000000));
    ASSERT_EQ(pc.app->ScanInnerArea(), 1);
    const std::vector<const phasepc::Traced*> verifies = pc.WithOpcode(0x42);
    ASSERT_EQ(verifies.size(), 400u);
    const sim::AtaCmdRegs& last = verifies.back()->event.regs;
    EXPECT_EQ(last.count, 0x00);
    EXPECT_EQ(last.countHob, 0x01);
    EXPECT_EQ(last.device, 0xE0);
    EXPECT_EQ(verifies.back()->lba, 0x20000000u - 256);
}

// Keys that reach the buffer after a number of commands; the outer and inner
// scans poll before each command, the all-area scan after each.
TEST(MediaScan, F10ConfirmedStopsAtThePollPoint)
{
    struct Case {
        int scan;
        uint64_t keyAfter;
        std::size_t commands;
    };
    // With the keys waiting from the start, the outer and inner scans send nothing, while the
    // all-area scan still sends one command.
    const Case cases[] = {
        {0, 0, 0}, {0, 7, 7}, {1, 0, 0}, {1, 5, 5}, {2, 0, 1}, {2, 3, 3},
    };
    for (const Case& c : cases) {
        PhasePc pc(Drive(k80GbSectors), c.scan == 2 ? 18 : 19);
        pc.console.Queue({phasepc::kF10, c.keyAfter});
        pc.console.Queue({phasepc::kEnter, c.keyAfter});
        const uint8_t result = c.scan == 0   ? pc.app->ScanOuterArea()
                               : c.scan == 1 ? pc.app->ScanInnerArea()
                                             : pc.app->ScanAllArea();
        EXPECT_EQ(result, 1) << c.scan;
        // The result is 1 as for a finished scan, so a caller has to look at m_userAbort to notice
        // the quit.
        EXPECT_EQ(pc.app->m_userAbort, 1) << c.scan;
        EXPECT_EQ(pc.trace.size(), c.commands) << c.scan << " after " << c.keyAfter;
    }
}

TEST(MediaScan, F10AnsweredNoAndOtherKeysLetTheScanRunOn)
{
    // The screen of an undisturbed scan, row by row, serves as the reference for the second run.
    std::vector<phasepc::Cell> cleanScreen;
    {
        PhasePc clean(Drive(k80GbSectors));
        ASSERT_EQ(clean.app->ScanOuterArea(), 1);
        for (int y = 1; y <= 25; ++y) {
            for (int x = 1; x <= 80; ++x) cleanScreen.push_back(clean.At(x, y));
        }
    }
    PhasePc pc(Drive(k80GbSectors));
    // The letter must be taken and ignored, otherwise it would stand in front of F10. Esc answers
    // the question with no.
    pc.console.Queue({phasepc::kLetterS, 3});
    pc.console.Queue({phasepc::kF10, 10});
    pc.console.Queue({phasepc::kEsc, 10});
    ASSERT_EQ(pc.app->ScanOuterArea(), 1);
    EXPECT_EQ(pc.app->m_userAbort, 0);
    EXPECT_EQ(pc.console.KeysLeft(), 0u);
    EXPECT_EQ(pc.trace.size(), 1200u);
    EXPECT_EQ(pc.PaintedCells(19, 25, 34), 10);
    // The question left nothing behind on the screen.
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            // Coordinates start at 1 and the copy at 0: column 1 of row 1 is entry 0, column 80 of
            // row 25 is entry 1,999.
            const std::size_t i = static_cast<std::size_t>((y - 1) * 80 + x - 1);
            const phasepc::Cell expected = cleanScreen[i];
            ASSERT_EQ(pc.At(x, y).character, expected.character) << x << "," << y;
            ASSERT_EQ(pc.At(x, y).attribute, expected.attribute) << x << "," << y;
        }
    }
}

}  // namespace
