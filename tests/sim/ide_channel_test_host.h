// A minimal host for the channel tests: writes a task file, runs one PIO
// protocol through the channel's port methods and reads the registers back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ata/ata_regs.h"
#include "machines/sim/ide_channel.h"

namespace sim::test {

// Outcome of one command. A data phase that the device ends early shows as a smaller block count,
// together with the final status and error.
struct HostResult {
    uint8_t status = 0;
    uint8_t error = 0;
    uint32_t blocks = 0;        // DRQ blocks moved
    std::vector<uint8_t> data;  // data-in bytes
    AtaRetRegs regs;            // current bytes, and HOB bytes after a 48-bit command
};

class TestHost {
public:
    // The host keeps only a reference, so the channel must outlive it.
    explicit TestHost(IdeChannel& channel) : m_channel(channel) {}

    // Polls the alternate status until BSY is clear; returns the last value.
    uint8_t PollNotBusy(uint32_t maxPolls = 1000000)
    {
        uint8_t status = m_channel.ReadControl();
        // The limit keeps a device that never drops BSY from hanging the test. When it runs out,
        // the returned value still has BSY set.
        for (uint32_t i = 0; i < maxPolls && (status & ata::kStatusBsy) != 0; ++i) {
            status = m_channel.ReadControl();
        }
        return status;
    }

    void Select(int device)
    {
        // Only the DEV bit is written, and all other device bits become 0. The choice lasts until
        // WriteTaskFile writes regs.device over it.
        m_channel.WriteCommandBlock(ata::kRegDevice, device == 1 ? ata::kDeviceDev : 0);
    }

    void WriteTaskFile(const AtaCmdRegs& regs, bool ext)
    {
        // Each of these registers holds two bytes: a second write pushes the first into the HOB
        // half. The high-order bytes must therefore go first, or the device would take the two
        // halves swapped.
        if (ext) {
            m_channel.WriteCommandBlock(ata::kRegFeatureError, regs.featureHob);
            m_channel.WriteCommandBlock(ata::kRegCount, regs.countHob);
            m_channel.WriteCommandBlock(ata::kRegLbaLow, regs.lbaLowHob);
            m_channel.WriteCommandBlock(ata::kRegLbaMid, regs.lbaMidHob);
            m_channel.WriteCommandBlock(ata::kRegLbaHigh, regs.lbaHighHob);
        }
        m_channel.WriteCommandBlock(ata::kRegFeatureError, regs.feature);
        m_channel.WriteCommandBlock(ata::kRegCount, regs.count);
        m_channel.WriteCommandBlock(ata::kRegLbaLow, regs.lbaLow);
        m_channel.WriteCommandBlock(ata::kRegLbaMid, regs.lbaMid);
        m_channel.WriteCommandBlock(ata::kRegLbaHigh, regs.lbaHigh);
        m_channel.WriteCommandBlock(ata::kRegDevice, regs.device);
        // Writing the command register starts the command, so it has to come after all the
        // parameters.
        m_channel.WriteCommandBlock(ata::kRegCommandStatus, regs.command);
    }

    // Data-in: one block per DRQ until the device stops asserting it.
    HostResult DataIn(const AtaCmdRegs& regs, bool ext)
    {
        WriteTaskFile(regs, ext);
        HostResult result;
        std::vector<uint32_t> block(::ata::kDwordsPerSector);
        // A failed command drops DRQ, so the loop ends there and keeps the blocks already read. A
        // command without data gives zero blocks.
        while ((PollNotBusy() & ata::kStatusDrq) != 0 && result.blocks < kMaxBlocks) {
            m_channel.ReadDataDwords(block.data(), ::ata::kDwordsPerSector);
            const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
            result.data.insert(result.data.end(), bytes, bytes + ata::kSectorBytes);
            ++result.blocks;
        }
        return Finish(result, ext);
    }

    // Data-out: blocks of data, one per DRQ, while the device asks for them.
    HostResult DataOut(const AtaCmdRegs& regs, bool ext, const std::vector<uint8_t>& data)
    {
        WriteTaskFile(regs, ext);
        HostResult result;
        std::vector<uint32_t> block(::ata::kDwordsPerSector);
        // The size check looks one block ahead: with 1024 bytes, blocks 0 and 1 are sent, and then
        // 3 * 512 exceeds 1024. Data that is too short ends the loop with DRQ still set in the
        // status.
        while ((PollNotBusy() & ata::kStatusDrq) != 0 &&
               (result.blocks + 1) * ata::kSectorBytes <= data.size()) {
            std::memcpy(block.data(), data.data() + result.blocks * ata::kSectorBytes,
                        ata::kSectorBytes);
            m_channel.WriteDataDwords(block.data(), ::ata::kDwordsPerSector);
            ++result.blocks;
        }
        return Finish(result, ext);
    }

    HostResult NonData(const AtaCmdRegs& regs, bool ext)
    {
        WriteTaskFile(regs, ext);
        HostResult result;
        return Finish(result, ext);
    }

    AtaRetRegs ReadBack(bool ext)
    {
        AtaRetRegs regs;
        if (ext) {
            // With HOB set, reads return the previous byte of each register. It must be cleared
            // again before the current bytes are read below.
            m_channel.WriteControl(ata::kDevCtlHob);
            regs.countHob = m_channel.ReadCommandBlock(ata::kRegCount);
            regs.lbaLowHob = m_channel.ReadCommandBlock(ata::kRegLbaLow);
            regs.lbaMidHob = m_channel.ReadCommandBlock(ata::kRegLbaMid);
            regs.lbaHighHob = m_channel.ReadCommandBlock(ata::kRegLbaHigh);
            m_channel.WriteControl(0);
        }
        regs.count = m_channel.ReadCommandBlock(ata::kRegCount);
        regs.lbaLow = m_channel.ReadCommandBlock(ata::kRegLbaLow);
        regs.lbaMid = m_channel.ReadCommandBlock(ata::kRegLbaMid);
        regs.lbaHigh = m_channel.ReadCommandBlock(ata::kRegLbaHigh);
        regs.device = m_channel.ReadCommandBlock(ata::kRegDevice);
        regs.error = m_channel.ReadCommandBlock(ata::kRegFeatureError);
        regs.status = m_channel.ReadCommandBlock(ata::kRegCommandStatus);
        regs.altStatus = m_channel.ReadControl();
        return regs;
    }

private:
    // Above 65536, the longest 48-bit transfer, so a full one fits while a DRQ that never drops
    // still ends the loop.
    static constexpr uint32_t kMaxBlocks = 70000;

    // Waits for BSY to clear before reading the registers, which are not valid earlier. It returns
    // a reference to the caller's local; the callers return by value, so the result is copied out
    // in time.
    HostResult& Finish(HostResult& result, bool ext)
    {
        result.status = PollNotBusy();
        result.regs = ReadBack(ext);
        result.error = result.regs.error;
        return result;
    }

    IdeChannel& m_channel;
};

// LBA bits 24 to 27 go into the low half of the device byte and higher bits are dropped. LBA
// 0x0ABCDE00 with device 0xE0 gives device 0xEA, high 0xBC, mid 0xDE, low 0x00.
inline AtaCmdRegs Regs28(uint8_t command, uint8_t feature, uint8_t count, uint32_t lba, uint8_t device)
{
    AtaCmdRegs regs;
    regs.command = command;
    regs.feature = feature;
    regs.count = count;
    regs.lbaLow = static_cast<uint8_t>(lba);
    regs.lbaMid = static_cast<uint8_t>(lba >> 8);
    regs.lbaHigh = static_cast<uint8_t>(lba >> 16);
    regs.device = static_cast<uint8_t>(device | ((lba >> 24) & 0x0F));
    return regs;
}

// Splits the count in two bytes and the LBA in six. LBA 0xE8E08000 with count 0x100 gives low
// 0x00, mid 0x80, high 0xE0, low HOB 0xE8, count 0 and count HOB 1. The device byte carries no LBA
// bits here.
inline AtaCmdRegs Regs48(uint8_t command, uint16_t count, uint64_t lba)
{
    AtaCmdRegs regs;
    regs.command = command;
    regs.count = static_cast<uint8_t>(count);
    regs.countHob = static_cast<uint8_t>(count >> 8);
    regs.lbaLow = static_cast<uint8_t>(lba);
    regs.lbaMid = static_cast<uint8_t>(lba >> 8);
    regs.lbaHigh = static_cast<uint8_t>(lba >> 16);
    regs.lbaLowHob = static_cast<uint8_t>(lba >> 24);
    regs.lbaMidHob = static_cast<uint8_t>(lba >> 32);
    regs.lbaHighHob = static_cast<uint8_t>(lba >> 40);
    regs.device = 0xE0;
    return regs;
}

}  // namespace sim::test
