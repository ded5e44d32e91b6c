// The data port moved in accesses of every width it takes: 16-bit, 32-bit
// and strings of dwords of any length, blocks ended in the middle of an
// access, reads past the data phase, reads that end early at a bad sector.
// DRQ stays set exactly until the last byte the drive delivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machines/sim/ide_channel.h"
#include "machines/sim/sim_drive.h"
#include "tests/sim/ide_channel_test_host.h"

namespace sim {
namespace {

using test::Regs28;

constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;
constexpr uint8_t kFailed = kReady | ata::kStatusErr;
constexpr uint32_t kFirstLba = 0x00A1B2C3;
constexpr uint8_t kAllOnes = 0xFF;

enum class Width : uint8_t { k16, k32, kDwords };

// k16 and k32: `count` accesses of that width; kDwords: one string of
// `count` dwords.
struct Access {
    Width width;
    uint32_t count;
};

class DataPortTest : public ::testing::Test {
protected:
    void Power(DriveConfig config)
    {
        m_drive = std::make_unique<SimDrive>(std::move(config));
        m_channel.Attach(0, m_drive.get());
        m_host.PollNotBusy();
    }

    bool Drq() { return (m_channel.ReadControl() & ata::kStatusDrq) != 0; }

    // The bytes read, access by access; after each access DRQ must be set
    // exactly while fewer than `delivered` bytes have been read.
    std::vector<uint8_t> ReadInAccesses(const std::vector<Access>& accesses, std::size_t delivered)
    {
        std::vector<uint8_t> bytes;
        for (const Access& access : accesses) {
            ReadOne(access, bytes);
            EXPECT_EQ(Drq(), bytes.size() < delivered) << "after " << bytes.size() << " bytes";
        }
        return bytes;
    }

    void WriteInAccesses(const std::vector<Access>& accesses, const std::vector<uint8_t>& data)
    {
        std::size_t offset = 0;
        for (const Access& access : accesses) {
            offset = WriteOne(access, data, offset);
        }
    }

    VirtualClock m_clock;
    IdeChannel m_channel{m_clock};
    test::TestHost m_host{m_channel};
    std::unique_ptr<SimDrive> m_drive;

private:
    void ReadOne(const Access& access, std::vector<uint8_t>& bytes)
    {
        std::vector<uint32_t> words;
        switch (access.width) {
        case Width::k16:
            for (uint32_t i = 0; i < access.count; ++i) {
                const uint16_t word = m_channel.ReadData16();
                bytes.push_back(static_cast<uint8_t>(word));
                bytes.push_back(static_cast<uint8_t>(word >> 8));
            }
            return;
        case Width::k32:
            for (uint32_t i = 0; i < access.count; ++i) {
                words.push_back(m_channel.ReadData32());
            }
            break;
        case Width::kDwords:
            words.resize(access.count);
            m_channel.ReadDataDwords(words.data(), access.count);
            break;
        }
        for (const uint32_t word : words) {
            for (int shift = 0; shift < 32; shift += 8) {
                bytes.push_back(static_cast<uint8_t>(word >> shift));
            }
        }
    }

    std::size_t WriteOne(const Access& access, const std::vector<uint8_t>& data, std::size_t offset)
    {
        const auto dwordAt = [&](std::size_t at) {
            return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
                   uint32_t{data[at + 3]} << 24;
        };
        switch (access.width) {
        case Width::k16:
            for (uint32_t i = 0; i < access.count; ++i, offset += 2) {
                m_channel.WriteData16(static_cast<uint16_t>(data[offset] | data[offset + 1] << 8));
            }
            break;
        case Width::k32:
            for (uint32_t i = 0; i < access.count; ++i, offset += 4) {
                m_channel.WriteData32(dwordAt(offset));
            }
            break;
        case Width::kDwords: {
            std::vector<uint32_t> words;
            for (uint32_t i = 0; i < access.count; ++i, offset += 4) {
                words.push_back(dwordAt(offset));
            }
            m_channel.WriteDataDwords(words.data(), access.count);
            break;
        }
        }
        return offset;
    }
};

// Byte i of the reply to a read from kFirstLba: byte i % 8 of its sector's
// LBA, least significant first, for the delivered bytes; all ones past them.
std::vector<uint8_t> UnwrittenSectorBytes(std::size_t delivered, std::size_t total)
{
    std::vector<uint8_t> bytes(total, kAllOnes);
    for (std::size_t i = 0; i < delivered; ++i) {
        const uint64_t lba = kFirstLba + i / ata::kSectorBytes;
        bytes[i] = static_cast<uint8_t>(lba >> (8 * (i % 8)));
    }
    return bytes;
}

struct ReadCase {
    std::string name;
    uint8_t sectors;
    std::optional<uint32_t> badBlock = std::nullopt;  // the first unreadable sector, from kFirstLba
    std::vector<Access> accesses;
    uint32_t deliveredBlocks;
};

TEST_F(DataPortTest, SectorsReadInAccessesOfEveryWidthArriveWholeAndInOrder)
{
    using enum Width;
    const ReadCase cases[] = {
        {.name = "three blocks in one string",
         .sectors = 3,
         .accesses = {{kDwords, 384}},
         .deliveredBlocks = 3},
        {.name = "strings of odd lengths across a block end",
         .sectors = 2,
         .accesses = {{kDwords, 5}, {kDwords, 200}, {kDwords, 51}},
         .deliveredBlocks = 2},
        {.name = "a 32-bit read across a block end after a 16-bit read",
         .sectors = 2,
         .accesses = {{k16, 1}, {kDwords, 127}, {k32, 1}, {kDwords, 127}, {k16, 1}},
         .deliveredBlocks = 2},
        {.name = "16-bit reads only",
         .sectors = 2,
         .accesses = {{k16, 300}, {k16, 212}},
         .deliveredBlocks = 2},
        {.name = "32-bit reads and a string",
         .sectors = 2,
         .accesses = {{k32, 129}, {kDwords, 127}},
         .deliveredBlocks = 2},
        {.name = "reads past the last block read all ones",
         .sectors = 1,
         .accesses = {{kDwords, 100}, {kDwords, 60}, {k16, 2}, {k32, 1}},
         .deliveredBlocks = 1},
        {.name = "a read that fails at its third block",
         .sectors = 4,
         .badBlock = 2,
         .accesses = {{kDwords, 3}, {kDwords, 509}},
         .deliveredBlocks = 2},
        {.name = "a read that fails at its first block",
         .sectors = 2,
         .badBlock = 0,
         .accesses = {{kDwords, 10}, {k16, 1}},
         .deliveredBlocks = 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriveConfig config;
        if (c.badBlock) {
            config.sectorFaults = {SectorFault{.lba = kFirstLba + *c.badBlock}};
        }
        Power(config);
        m_host.WriteTaskFile(Regs28(ata::kCmdReadSectors, 0, c.sectors, kFirstLba, 0xE0), false);
        const uint8_t first = m_host.PollNotBusy();
        EXPECT_EQ((first & ata::kStatusDrq) != 0, c.deliveredBlocks > 0);

        const std::size_t delivered = std::size_t{c.deliveredBlocks} * ata::kSectorBytes;
        const std::vector<uint8_t> bytes = ReadInAccesses(c.accesses, delivered);
        EXPECT_EQ(bytes, UnwrittenSectorBytes(delivered, bytes.size()));
        EXPECT_EQ(m_host.PollNotBusy(), c.badBlock ? kFailed : kReady);
    }
}

// The drive's buffer written and read back in accesses of mixed widths: the
// data-in bytes come from a block the drive filled at the command's start.
TEST_F(DataPortTest, BufferWrittenAndReadInMixedWidthsKeepsEveryByte)
{
    using enum Width;
    Power(DriveConfig{});
    std::vector<uint8_t> block(ata::kSectorBytes);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    m_host.WriteTaskFile(Regs28(ata::kCmdWriteBuffer, 0, 1, 0, 0xA0), false);
    ASSERT_TRUE(m_host.PollNotBusy() & ata::kStatusDrq);
    WriteInAccesses({{k16, 1}, {kDwords, 3}, {k32, 1}, {kDwords, 123}, {k16, 1}}, block);
    ASSERT_EQ(m_host.PollNotBusy(), kReady);

    m_host.WriteTaskFile(Regs28(ata::kCmdReadBuffer, 0, 1, 0, 0xA0), false);
    ASSERT_TRUE(m_host.PollNotBusy() & ata::kStatusDrq);
    const std::vector<uint8_t> bytes =
        ReadInAccesses({{kDwords, 1}, {k16, 3}, {kDwords, 125}, {k32, 1}, {k16, 2}}, block.size());
    std::vector<uint8_t> expected = block;
    expected.resize(bytes.size(), kAllOnes);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(m_host.PollNotBusy(), kReady);
}

// A byte access to the data port moves one whole word, of which a write
// gives and a read returns the low byte, also where it meets the watcher's
// mark.
TEST_F(DataPortTest, ByteAccessesToTheDataPortMoveOneWordEach)
{
    Power(DriveConfig{});
    constexpr uint64_t kMarkEvery = 7;
    uint64_t marks = 0;
    m_clock.SetWatcher(
        [&](uint64_t nowMicros) {
            ++marks;
            return nowMicros + kMarkEvery;
        },
        m_clock.NowMicros() + kMarkEvery);
    const auto byteAt = [](uint32_t word) { return static_cast<uint8_t>(word * 5 + 1); };
    constexpr uint32_t kWords = ata::kSectorBytes / 2;

    m_host.WriteTaskFile(Regs28(ata::kCmdWriteBuffer, 0, 1, 0, 0xA0), false);
    ASSERT_TRUE(m_host.PollNotBusy() & ata::kStatusDrq);
    const uint64_t start = m_clock.NowMicros();
    const uint64_t marksBefore = marks;
    for (uint32_t word = 0; word < kWords; ++word) {
        m_channel.WriteCommandBlock(ata::kRegData, byteAt(word));
    }
    EXPECT_EQ(m_clock.NowMicros() - start, kWords * IdeChannel::kPortAccessMicros);
    EXPECT_GE(marks - marksBefore, kWords / kMarkEvery) << "byte writes at the mark";
    ASSERT_EQ(m_host.PollNotBusy(), kReady);

    m_host.WriteTaskFile(Regs28(ata::kCmdReadBuffer, 0, 1, 0, 0xA0), false);
    ASSERT_TRUE(m_host.PollNotBusy() & ata::kStatusDrq);
    EXPECT_EQ(m_channel.ReadData16(), byteAt(0)) << "the high byte of a byte write is 0";
    for (uint32_t word = 1; word < kWords; ++word) {
        ASSERT_EQ(m_channel.ReadCommandBlock(ata::kRegData), byteAt(word)) << "word " << word;
    }
    EXPECT_EQ(m_host.PollNotBusy(), kReady) << "the block ends with its last word";
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegData), kAllOnes);
}

}  // namespace
}  // namespace sim
