// Sparse storage, rewriting bad sectors and the state a run leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "machines/sim/ide_channel.h"
#include "machines/sim/sim_drive.h"
#include "tests/sim/ide_channel_test_host.h"

namespace sim {
namespace {

using test::HostResult;
using test::Regs48;

constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;
// In 512-byte sectors this is 2,000,398,934,016 bytes. It exceeds the 2^28 sectors that 28-bit
// commands can address, hence the EXT commands below, and the last LBA is 0xE8E088AF.
constexpr uint64_t kTwoTerabytes = 3907029168;

class StorageTest : public ::testing::Test {
protected:
    // A second call in the same test discards the previous drive together with what was written to
    // it; only a state exported beforehand can carry anything over.
    void Power(DriveConfig config)
    {
        m_drive = std::make_unique<SimDrive>(std::move(config));
        m_channel.Attach(0, m_drive.get());
        m_host.PollNotBusy();
    }

    // The sector count is derived from the buffer, so the data must be a whole number of 512-byte
    // sectors; 1536 bytes give a count of 3.
    HostResult Write(uint64_t lba, const std::vector<uint8_t>& data)
    {
        return m_host.DataOut(
            Regs48(ata::kCmdWriteSectorsExt, static_cast<uint16_t>(data.size() / 512), lba), true, data);
    }
    HostResult Read(uint64_t lba, uint16_t count)
    {
        return m_host.DataIn(Regs48(ata::kCmdReadSectorsExt, count, lba), true);
    }
    // Checks sectors without transferring data, so a fault shows only in the status, error and
    // address registers of the result.
    HostResult Verify(uint64_t lba, uint16_t count)
    {
        return m_host.NonData(Regs48(ata::kCmdReadVerifyExt, count, lba), true);
    }

    VirtualClock m_clock;
    IdeChannel m_channel{m_clock};
    test::TestHost m_host{m_channel};
    std::unique_ptr<SimDrive> m_drive;
};

// Byte i is seed + 13 * i modulo 256: with seed 3 the data starts 3, 16, 29. Because 13 is odd,
// the values repeat only after 256 bytes. A sector is two such periods, so the sectors of one call
// are equal to each other.
std::vector<uint8_t> Pattern(std::size_t sectors, uint8_t seed)
{
    std::vector<uint8_t> data(sectors * 512);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(seed + i * 13);
    }
    return data;
}

TEST_F(StorageTest, TwoTerabyteDriveStoresOnlyWrittenSectors)
{
    DriveConfig config;
    config.sectorCount = kTwoTerabytes;
    Power(config);
    EXPECT_EQ(m_drive->StoredSectorCount(), 0u);
    const std::vector<uint8_t> last = Pattern(1, 3);
    const std::vector<uint8_t> block = Pattern(256, 9);
    ASSERT_EQ(Write(kTwoTerabytes - 1, last).status, kReady);
    // One sector at the end of the drive plus 256 here make the 257 stored sectors expected below.
    ASSERT_EQ(Write(0x80000000, block).blocks, 256u);
    EXPECT_EQ(m_drive->StoredSectorCount(), 257u);

    EXPECT_EQ(Read(kTwoTerabytes - 1, 1).data, last);
    EXPECT_EQ(Read(0x80000000, 256).data, block);
    // In a 48-bit command a count of 0 means 65,536 sectors, so this verify covers a long
    // unwritten range, and the stored count checked at the end must not grow from it.
    EXPECT_EQ(Verify(0, 0).status, kReady);
    // The neighbour of the written last sector is still unwritten: its first byte is the low byte
    // of LBA 0xE8E088AE, which is 0xAE.
    EXPECT_EQ(Read(kTwoTerabytes - 2, 1).data[0], static_cast<uint8_t>(kTwoTerabytes - 2));
    EXPECT_EQ(m_drive->StoredSectorCount(), 257u) << "reads and verifies store nothing";
}

// Byte i of an unwritten sector is byte i % 8 of its LBA, least significant
// first: checked at the ends of the sector and of each 8-byte word, for
// addresses whose bytes differ from each other and cross byte boundaries.
TEST_F(StorageTest, UnwrittenSectorsReadAsTheirLbaRepeatedLittleEndian)
{
    DriveConfig config;
    // The full 48-bit address space, so that the largest LBA in the table, 0xABCDEF012345, is
    // within the drive.
    config.sectorCount = uint64_t{1} << 48;
    Power(config);
    struct Case {
        uint64_t lba;
        // Least significant byte first. The last two entries stay zero because a 48-bit LBA fills
        // six of the eight bytes.
        uint8_t bytes[8];
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {1, 0, 0, 0, 0, 0, 0, 0}},
        {0xFF, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
        {0x100, {0, 1, 0, 0, 0, 0, 0, 0}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}},
        {0x100000000, {0, 0, 0, 0, 1, 0, 0, 0}},
        {kTwoTerabytes - 1, {0xAF, 0x88, 0xE0, 0xE8, 0, 0, 0, 0}},
        {0xABCDEF012345, {0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0, 0}},
    };
    for (const Case& c : cases) {
        const HostResult read = Read(c.lba, 1);
        ASSERT_EQ(read.data.size(), 512u) << "LBA " << c.lba;
        // Offsets 7 and 8, 255 and 256, 503 and 504 are pairs on either side of a word boundary:
        // 503 % 8 is 7 and 504 % 8 is 0.
        for (const std::size_t offset : {0u, 1u, 3u, 4u, 7u, 8u, 255u, 256u, 503u, 504u, 511u}) {
            EXPECT_EQ(read.data[offset], c.bytes[offset % 8]) << "LBA " << c.lba << " byte " << offset;
        }
    }
}

// A read over written and unwritten sectors lays each out at its own place.
TEST_F(StorageTest, ReadAcrossWrittenSectorsKeepsEachSectorInPlace)
{
    Power(DriveConfig{});
    const std::vector<uint8_t> written = Pattern(1, 7);
    ASSERT_EQ(Write(0x100, written).status, kReady);
    // Covers LBA 0xFF, the written 0x100 and 0x101, which land at offsets 0, 512 and 1024. LBA
    // 0x101 starts with the bytes 01 01, so it cannot be confused with 0xFF, which starts FF 00.
    const HostResult read = Read(0xFF, 3);
    ASSERT_EQ(read.data.size(), 3 * 512u);
    EXPECT_EQ(read.data[0], 0xFF);
    EXPECT_EQ(read.data[511], 0x00);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), read.data.begin() + 512));
    EXPECT_EQ(read.data[1024], 0x01);
    EXPECT_EQ(read.data[1025], 0x01);
    EXPECT_EQ(read.data[1535], 0x00);
}

// Reads of different lengths in turn, the last failing at its first sector:
// each delivers its own blocks only, never what an earlier read left.
TEST_F(StorageTest, EachReadDeliversOnlyItsOwnBlocks)
{
    DriveConfig config;
    config.sectorFaults = {SectorFault{.lba = 50}};
    Power(config);
    struct Case {
        uint64_t lba;
        uint16_t count;
        uint32_t blocks;
    };
    // Long and short reads alternate, so leftovers of the eight-block read would show in the
    // shorter ones. LBA 50 fails before a block is delivered, and the read of LBA 20 after it must
    // return to two full blocks.
    const Case cases[] = {{10, 8, 8}, {30, 1, 1}, {40, 3, 3}, {50, 4, 0}, {20, 2, 2}};
    for (const Case& c : cases) {
        const HostResult read = Read(c.lba, c.count);
        EXPECT_EQ(read.blocks, c.blocks) << "LBA " << c.lba;
        ASSERT_EQ(read.data.size(), c.blocks * 512u) << "LBA " << c.lba;
        for (uint32_t block = 0; block < c.blocks; ++block) {
            // Nothing was written, so a block starts with the low byte of its own LBA: the read at
            // 40 gives 40, 41 and 42.
            EXPECT_EQ(read.data[block * 512], static_cast<uint8_t>(c.lba + block)) << "LBA " << c.lba;
        }
    }
}

TEST_F(StorageTest, RewritingClearsABadSectorUnlessItStaysBad)
{
    DriveConfig config;
    config.sectorFaults = {SectorFault{.lba = 100},
                           SectorFault{.lba = 200, .staysBadAfterRewrite = true}};
    Power(config);
    // Zeros differ from the unwritten content of LBA 100, whose first byte would be 100, so
    // reading them back shows that the write was stored as well as the fault cleared.
    const std::vector<uint8_t> zeros(512, 0);
    ASSERT_EQ(Write(100, zeros).status, kReady);
    // The write succeeds even where the sector stays bad; the fault appears only when the sector
    // is read.
    ASSERT_EQ(Write(200, zeros).status, kReady);
    const HostResult cleared = Read(100, 1);
    EXPECT_EQ(cleared.status, kReady);
    EXPECT_EQ(cleared.data, zeros);
    const HostResult stillBad = Read(200, 1);
    EXPECT_EQ(stillBad.error, ata::kErrorUnc);
    EXPECT_EQ(stillBad.blocks, 0u);
}

TEST_F(StorageTest, CorruptedSectorWriteIsAcceptedButReadsBackChanged)
{
    DriveConfig config;
    // The middle sector of the three written below, which leaves a neighbour on each side to show
    // that the change does not spread.
    config.corruptedSectorWrites = {101};
    Power(config);
    const std::vector<uint8_t> data = Pattern(3, 5);
    const HostResult write = Write(100, data);
    EXPECT_EQ(write.status, kReady);
    EXPECT_EQ(write.error, 0);
    const HostResult read = Read(100, 3);
    ASSERT_EQ(read.status, kReady);
    ASSERT_EQ(read.data.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Only the last byte of LBA 101 is inverted, at index 2 * 512 - 1 = 1023. The pattern
        // holds 0xF8 there, so 0x07 is read back.
        const uint8_t expected = i == 2 * 512 - 1 ? static_cast<uint8_t>(data[i] ^ 0xFF) : data[i];
        EXPECT_EQ(read.data[i], expected) << "byte " << i;
    }
}

TEST_F(StorageTest, StateCarriesLogsSectorsAndRemainingFaultsToTheNextRun)
{
    DriveConfig config;
    config.sectorFaults = {SectorFault{.lba = 10}, SectorFault{.lba = 20}};
    Power(config);
    const std::vector<uint8_t> data = Pattern(1, 1);
    // Writing LBA 10 clears its fault, so the exported state must list LBA 20 as the one bad
    // sector left and hold LBA 10 among the rewritten ones.
    ASSERT_EQ(Write(10, data).status, kReady);
    const SimDriveState state = m_drive->ExportState();
    ASSERT_EQ(state.badSectors.size(), 1u);
    EXPECT_EQ(state.badSectors[0].lba, 20u);
    ASSERT_EQ(state.rewrittenSectors.count(10), 1u);

    // The same configuration brings both faults back on a new drive. The import must therefore
    // replace the configured faults rather than add to them, or LBA 10 would fail again below.
    Power(config);
    m_drive->ImportState(state);
    EXPECT_EQ(Read(10, 1).data, data);
    // LBAs 0 to 15 include the repaired 10 but stop short of 20.
    EXPECT_EQ(Verify(0, 16).status, kReady);
    // LBAs 16 to 31 include the remaining fault. The verify stops there and leaves the failing
    // address, 20, in the registers.
    const HostResult bad = Verify(16, 16);
    EXPECT_EQ(bad.error, ata::kErrorUnc);
    EXPECT_EQ(bad.regs.lbaLow, 20);
}

}  // namespace
}  // namespace sim
