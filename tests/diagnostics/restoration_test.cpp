/*
 * Checks RestoreBadBlocks, which rewrites the sectors of the bad-block list with zeros and reads
 * them back. The tests fill the list by hand with register snapshots of failed reads, run the
 * restoration on a simulated drive, and compare the commands sent, the restored flags, the drive's
 * state and the screen. The order is fixed: read look-ahead and write cache off, a write and a
 * read per block, then both switched on again. The first command that fails, or data that does not
 * read back as zeros, ends the run with a return value of 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/chdvx.h"
#include "machines/sim/ide_command_protocol.h"
#include "record/test_record.h"
#include "tests/support/app_pc.h"
#include "tests/support/screen_cells.h"

namespace {

using support::AttrAt;
using support::CharAt;
using support::TextAt;

// This size stays below the 28-bit limit of 0x0FFFFFFF sectors and the next one exceeds it;
// Drive() derives the addressing form from that.
constexpr uint64_t kSectors28 = 156301488;    // 0x0950F8B0
constexpr uint64_t kSectors48 = 3907029168u;  // 0xE8E088B0
// The bar has 40 columns on this row, 20 to 59, between the 0% and 100% labels.
constexpr uint8_t kBarRow = 14;

// The returned registers of a failed read as the bad-block list keeps them.
RegSnapshot Returned28(uint32_t lba)
{
    // The restored byte is not set here, so the tests that expect 0 in it rely on a new snapshot
    // starting out zeroed.
    RegSnapshot r;
    r.bytes[record::kSnapPhase] = 3;
    r.bytes[record::kSnapFeatureOrError] = ata::kErrorUnc;
    r.bytes[record::kSnapLbaLow] = static_cast<uint8_t>(lba);
    r.bytes[record::kSnapLbaMid] = static_cast<uint8_t>(lba >> 8);
    r.bytes[record::kSnapLbaHigh] = static_cast<uint8_t>(lba >> 16);
    // 0xE0 selects LBA addressing, and the low four bits carry LBA bits 24 to 27. For 0x09123456
    // this byte is 0xE9, and the three above hold 56, 34 and 12.
    r.bytes[record::kSnapDevice] = static_cast<uint8_t>(0xE0 | (lba >> 24 & 0x0F));
    r.bytes[record::kSnapCommandOrStatus] = 0x51;
    return r;
}

RegSnapshot Returned48(uint32_t lba)
{
    RegSnapshot r = Returned28(lba);
    // In the 48-bit form the device register carries no address bits, so the nibble set by
    // Returned28 is dropped and bits 24 to 31 go into the HOB byte: 0xC1 for 0xC1234567.
    r.bytes[record::kSnapDevice] = 0xE0;
    r.bytes[record::kSnapLbaLowHob] = static_cast<uint8_t>(lba >> 24);
    return r;
}

sim::DriveConfig Drive(uint64_t sectors)
{
    sim::DriveConfig config = support::KorvaneDrive("KORVANE KD50080AT");
    config.sectorCount = sectors;
    config.lba48 = sectors > 0x0FFFFFFF;
    return config;
}

// Writes straight into the list without a bounds check, so it takes at most ten snapshots. Both
// counts become the number given.
void KeepBlocks(CHdvx& app, const std::vector<RegSnapshot>& returned, uint8_t lba48)
{
    app.m_lba48 = lba48;
    for (std::size_t i = 0; i < returned.size(); ++i) {
        app.m_returnedRegs[i] = returned[i];
    }
    app.m_badBlockCount = static_cast<uint8_t>(returned.size());
    app.m_snapshotCount = static_cast<uint8_t>(returned.size());
}

// "EF55" for SET FEATURES, "30@lba" for a media command.
std::vector<std::string> CommandList(const support::AppPc& pc)
{
    std::vector<std::string> list;
    for (const sim::IdeCommandEvent& event : pc.commands) {
        // The longest text, twelve hex digits of LBA with a count of 65536, has 27 characters and
        // fits with its terminator.
        char text[32];
        if (event.regs.command == ata::kCmdSetFeatures) {
            std::snprintf(text, sizeof text, "EF%02X", event.regs.feature);
        } else {
            // The extended opcodes hold part of the LBA and of the count in the HOB registers, so
            // the decoding has to know which form the command uses.
            const bool ext = event.regs.command == ata::kCmdWriteSectorsExt ||
                             event.regs.command == ata::kCmdReadSectorsExt;
            std::snprintf(text, sizeof text, "%02X@%llX count %u", event.regs.command,
                          static_cast<unsigned long long>(sim::CommandLba(event.regs, ext)),
                          sim::CommandSectorCount(event.regs, ext));
        }
        list.emplace_back(text);
    }
    return list;
}

// Columns of the bar row painted as restored segments (blank on 0x22).
std::vector<int> PaintedColumns()
{
    std::vector<int> columns;
    for (int x = 1; x <= 80; ++x) {
        if (CharAt(x, kBarRow) == ' ' && AttrAt(x, kBarRow) == 0x22) {
            columns.push_back(x);
        }
    }
    return columns;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> columns;
    for (int x = first; x <= last; ++x) {
        columns.push_back(x);
    }
    return columns;
}

TEST(RestoreBadBlocks, OneBlockIsRewrittenWithZerosBetweenTheCacheSwitches)
{
    support::AppPc pc(Drive(kSectors28));
    KeepBlocks(*pc.app, {Returned28(0x09123456)}, 0);

    EXPECT_EQ(pc.app->RestoreBadBlocks(), 1);

    // With look-ahead and write cache off, the read-back has to come from the medium rather than
    // from the drive's buffer, so it tells whether the rewrite took hold.
    EXPECT_EQ(CommandList(pc), (std::vector<std::string>{"EF55", "EF82", "30@9123456 count 1",
                                                         "20@9123456 count 1", "EFAA", "EF02"}));
    EXPECT_EQ(pc.app->m_returnedRegs[0].bytes[record::kSnapRestored], 1);
    sim::SimDrive& drive = *pc.machine.Drives()[0].drive;
    const sim::SectorData sector = drive.ExportState().rewrittenSectors.at(0x09123456);
    EXPECT_EQ(std::count(sector.begin(), sector.end(), 0), 512);
    EXPECT_TRUE(drive.ReadLookAheadEnabled());
    EXPECT_TRUE(drive.WriteCacheEnabled());
    // A single block paints 39 cells, so the last column keeps the empty pattern even after full
    // success.
    EXPECT_EQ(PaintedColumns(), Range(20, 58));
    EXPECT_EQ(CharAt(59, kBarRow), 0xB1);
    EXPECT_EQ(AttrAt(59, kBarRow), 0x72);
}

TEST(RestoreBadBlocks, ScreenShowsTheBoxTheBarAndTheHint)
{
    support::AppPc pc(Drive(kSectors28));
    // An empty list counts as success and paints no segment, which leaves the whole bar in its
    // empty pattern for the checks below.
    KeepBlocks(*pc.app, {}, 0);

    EXPECT_EQ(pc.app->RestoreBadBlocks(), 1);

    const std::string busy = "Currently restoring Bad Blocks in the HDD.....";
    EXPECT_EQ(TextAt(17, 13, busy.size()), busy);
    EXPECT_EQ(AttrAt(17, 13), 0x70);
    EXPECT_EQ(TextAt(17, 14, 2), "0%");
    EXPECT_EQ(AttrAt(17, 14), 0x70);
    EXPECT_EQ(TextAt(61, 14, 4), "100%");
    EXPECT_EQ(AttrAt(61, 14), 0x70);
    for (int x = 20; x <= 59; ++x) {
        EXPECT_EQ(CharAt(x, kBarRow), 0xB1) << x;
        EXPECT_EQ(AttrAt(x, kBarRow), 0x72) << x;
    }
    EXPECT_EQ(TextAt(2, 25, 25), "Please wait for a moment.");
    EXPECT_EQ(AttrAt(2, 25), 0x74);
    // The two corners place the box at columns 10 to 69 and rows 11 to 16. The points (9,11) and
    // (70,16) tested below lie directly beside it, so a box one column wider would fail.
    EXPECT_EQ(CharAt(10, 11), 0xDA);
    EXPECT_EQ(AttrAt(10, 11), 0x70);
    EXPECT_EQ(CharAt(69, 16), 0xD9);
    EXPECT_EQ(CharAt(11, 12), ' ');
    EXPECT_EQ(AttrAt(11, 12), 0x70);
    // The desktop pattern in light blue on grey on rows 6 to 24 outside the
    // box, the status line below it.
    for (const auto& [x, y] : {std::pair{1, 6}, {80, 6}, {9, 11}, {70, 16}, {40, 24}}) {
        EXPECT_EQ(CharAt(x, y), 0xB1) << x << "," << y;
        EXPECT_EQ(AttrAt(x, y), 0x79) << x << "," << y;
    }
    EXPECT_EQ(CharAt(80, 25), ' ');
    EXPECT_EQ(AttrAt(80, 25), 0x70);
}

TEST(RestoreBadBlocks, TwoBlocksOfA48BitDriveFillTwoSegments)
{
    support::AppPc pc(Drive(kSectors48));
    KeepBlocks(*pc.app, {Returned48(0xC1234567), Returned48(0x00000100)}, 1);

    EXPECT_EQ(pc.app->RestoreBadBlocks(), 1);

    // The addressing flag picks the opcodes, not the size of the LBA: 0x100 would fit in 28 bits
    // and still goes out as 34 and 24. The cache switches enclose the whole list, not each block.
    EXPECT_EQ(CommandList(pc),
              (std::vector<std::string>{"EF55", "EF82", "34@C1234567 count 1", "24@C1234567 count 1",
                                        "34@100 count 1", "24@100 count 1", "EFAA", "EF02"}));
    EXPECT_EQ(pc.app->m_returnedRegs[0].bytes[record::kSnapRestored], 1);
    EXPECT_EQ(pc.app->m_returnedRegs[1].bytes[record::kSnapRestored], 1);
    // Two segments of 20 cells fill all 40 columns; column 40 is the first cell of the second
    // segment.
    EXPECT_EQ(PaintedColumns(), Range(20, 59));
    EXPECT_EQ(AttrAt(40, kBarRow), 0x22);
}

TEST(RestoreBadBlocks, MoreThanFourBlocksShareTheBarWithoutPassingIt)
{
    support::AppPc pc(Drive(kSectors28));
    std::vector<RegSnapshot> blocks;
    for (uint32_t i = 0; i < 7; ++i) {
        blocks.push_back(Returned28(1000 + i * 5000));
    }
    KeepBlocks(*pc.app, blocks, 0);

    // Forty columns shared by seven blocks give 5 cells each, rounded down, so 35 are painted and
    // columns 55 to 59 stay empty.
    EXPECT_EQ(pc.app->RestoreBadBlocks(), 1);

    // Seven segments of five cells: columns 20 to 54.
    EXPECT_EQ(PaintedColumns(), Range(20, 54));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(pc.app->m_returnedRegs[i].bytes[record::kSnapRestored], 1) << i;
    }
}

// Counts beyond the list's ten entries, or beyond what it holds, never
// reach past it.
TEST(RestoreBadBlocks, RewritesOnlyEntriesTheListHolds)
{
    // The number rewritten is the smallest of the bad-block count, the snapshot count and ten: 12
    // and 12 give 10, while 3 and 1 give 1.
    struct Case {
        uint8_t badBlocks;
        uint8_t snapshots;
        std::size_t rewritten;
    };
    for (const Case c : {Case{12, 12, 10}, Case{3, 1, 1}}) {
        support::AppPc pc(Drive(kSectors28));
        std::vector<RegSnapshot> blocks;
        for (uint32_t i = 0; i < 10; ++i) {
            blocks.push_back(Returned28(2000 + i));
        }
        KeepBlocks(*pc.app, blocks, 0);
        // The counts are changed only now because KeepBlocks has just set both to 10.
        pc.app->m_badBlockCount = c.badBlocks;
        pc.app->m_snapshotCount = c.snapshots;

        EXPECT_EQ(pc.app->RestoreBadBlocks(), 1);

        EXPECT_EQ(pc.CommandsWithOpcode(ata::kCmdWriteSectors).size(), c.rewritten);
        EXPECT_EQ(pc.CommandsWithOpcode(ata::kCmdReadSectors).size(), c.rewritten);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(pc.app->m_returnedRegs[i].bytes[record::kSnapRestored], i < c.rewritten ? 1 : 0)
                << i;
        }
    }
}

// One refusal or defect, with the commands sent up to and including the one that fails, and the
// first block's restored flag afterwards.
struct FailureCase {
    const char* what;
    void (*configure)(sim::DriveConfig&);
    std::vector<std::string> commands;
    uint8_t restoredFlag;
};

TEST(RestoreBadBlocks, StopsAtTheFirstFailedCommand)
{
    // The lambdas below become plain function pointers and cannot capture; they may use this value
    // only because it is a constant. 777 is 0x309, the address in the command texts.
    const uint32_t lba = 777;
    const std::vector<std::string> all = {"EF55",           "EF82", "30@309 count 1",
                                          "20@309 count 1", "EFAA", "EF02"};
    // Each expected list is the start of the full one and ends with the failing command, so
    // begin() + 3 ends with the refused write. The flag is set once the read-back has passed and
    // before the caches return, so the last two cases fail as a whole but leave the block marked
    // as restored.
    const FailureCase cases[] = {
        {"read look-ahead cannot be switched off",
         [](sim::DriveConfig& c) { c.abortedFeatures = {0x55}; },
         {all.begin(), all.begin() + 1},
         0},
        {"write cache cannot be switched off",
         [](sim::DriveConfig& c) { c.abortedFeatures = {0x82}; },
         {all.begin(), all.begin() + 2},
         0},
        {"the write is refused",
         [](sim::DriveConfig& c) { c.abortedOpcodes = {0x30}; },
         {all.begin(), all.begin() + 3},
         0},
        {"the sector stays unreadable",
         [](sim::DriveConfig& c) {
             sim::SectorFault fault;
             fault.lba = lba;
             // The write itself succeeds and the read-back fails, so four commands are sent.
             fault.staysBadAfterRewrite = true;
             c.sectorFaults = {fault};
         },
         {all.begin(), all.begin() + 4},
         0},
        {"read look-ahead cannot be switched on again",
         [](sim::DriveConfig& c) { c.abortedFeatures = {0xAA}; },
         {all.begin(), all.begin() + 5},
         1},
        {"write cache cannot be switched on again",
         [](sim::DriveConfig& c) { c.abortedFeatures = {0x02}; }, all, 1},
    };
    for (const FailureCase& c : cases) {
        sim::DriveConfig config = Drive(kSectors28);
        c.configure(config);
        support::AppPc pc(config);
        KeepBlocks(*pc.app, {Returned28(lba)}, 0);

        EXPECT_EQ(pc.app->RestoreBadBlocks(), 0) << c.what;
        EXPECT_EQ(CommandList(pc), c.commands) << c.what;
        EXPECT_EQ(pc.app->m_returnedRegs[0].bytes[record::kSnapRestored], c.restoredFlag) << c.what;
    }
}

TEST(RestoreBadBlocks, RewriteThatReadsBackNonZeroFailsTheWholeRestoration)
{
    sim::DriveConfig config = Drive(kSectors28);
    // The drive accepts the write of this sector but does not keep the zeros, so only comparing
    // the data read back reveals it.
    config.corruptedSectorWrites = {5000};
    support::AppPc pc(config);
    sim::SimDrive& drive = *pc.machine.Drives()[0].drive;
    KeepBlocks(*pc.app, {Returned28(5000), Returned28(6000)}, 0);

    EXPECT_EQ(pc.app->RestoreBadBlocks(), 0);

    EXPECT_EQ(CommandList(pc),
              (std::vector<std::string>{"EF55", "EF82", "30@1388 count 1", "20@1388 count 1"}));
    EXPECT_EQ(pc.app->m_returnedRegs[0].bytes[record::kSnapRestored], 0);
    EXPECT_EQ(pc.app->m_returnedRegs[1].bytes[record::kSnapRestored], 0);
    EXPECT_TRUE(PaintedColumns().empty());
    // The run ends before the closing SET FEATURES commands, so both caches stay off after a
    // failure, and the second block is not tried.
    EXPECT_FALSE(drive.ReadLookAheadEnabled());
    EXPECT_FALSE(drive.WriteCacheEnabled());
}

}  // namespace
