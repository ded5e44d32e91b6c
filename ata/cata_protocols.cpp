/*
 * Completes an issued command by polling: without data, reading sectors into m_readBuf, or writing
 * them from m_writeBuf. Both data paths fix the sector count first; each pass then clamps the
 * block, moves it when DRQ is set, checks for an error and counts the block off m_remaining.
 * Success ends with the registers read back, failure with SetError.
 */
#include "ata/cata.h"

#include "platform/platform.h"

// The protocols run only once IssueCommand has found the channel decoded.
uint8_t CAta::RunNonData()
{
    if (!PollNotBusy()) return SetError(kErrorBsyClearTimeout);
    if (ReadStatus() & ata::kStatusErr) return SetError(kErrorDeviceError);
    ReadBackDecodedRegs();
    return 1;
}

// An explicit count comes before all other rules. In a 48-bit command, countHob 0x01 with count
// 0x00 makes 256 sectors, and both 0 make 65536.
uint32_t CAta::SectorsToMove(const AtaCmdRegs& regs, AtaProtocol protocol) const
{
    if (m_useExplicitCount) return m_explicitCount;
    if (regs.command == ata::kCmdSmart) return 1;
    if (protocol == kProtocolPioIn && regs.command == ata::kCmdIdentify) return 1;
    if (m_ext48) {
        const uint32_t count = uint32_t{regs.countHob} << 8 | regs.count;
        return count == 0 ? ata::kSectorsOfCountZero48 : count;
    }
    return regs.count == 0 ? ata::kSectorsOfCountZero28 : regs.count;
}

uint8_t CAta::RunPioIn(const AtaCmdRegs& regs)
{
    m_remaining = SectorsToMove(regs, kProtocolPioIn);
    if (!PollNotBusy()) return SetError(kErrorBsyClearTimeout);
    uint32_t offset = 0;
    while (m_remaining > 0) {
        ClampBlockToRemaining();
        if (ReadStatus() & ata::kStatusDrq) {
            offset = NextBlockOffset(offset, m_readBufSize);
            InsDwords(m_blockSectors, m_dataPort, m_readBuf + offset);
            offset += m_blockSectors * ata::kSectorBytes;
        }
        if (ReadStatus() & ata::kStatusErr) return SetError(kErrorDeviceError);
        m_remaining -= m_blockSectors;
        if (!PollNotBusy()) return SetError(kErrorBsyClearTimeout);
    }
    // altStatus comes from the last PollNotBusy; DRQ still set there means the drive has data
    // beyond the counted sectors.
    if (m_retRegs.altStatus & ata::kStatusDrq) return SetError(kErrorDataOverrun);
    // Clamping may have shrunk the block, so the next command starts from single sectors unless
    // its caller sets the size again.
    m_blockSectors = 1;
    ReadBackDecodedRegs();
    return 1;
}

uint8_t CAta::RunPioOut(const AtaCmdRegs& regs)
{
    m_remaining = SectorsToMove(regs, kProtocolPioOut);
    uint32_t offset = 0;
    while (m_remaining > 0) {
        ClampBlockToRemaining();
        if (!PollNotBusy()) return SetError(kErrorBsyClearTimeout);
        if (ReadStatus() & ata::kStatusErr) return SetError(kErrorDeviceError);
        if (ReadStatus() & ata::kStatusDrq) {
            offset = NextBlockOffset(offset, m_writeBufSize);
            OutsDwords(m_blockSectors, m_dataPort, m_writeBuf + offset);
            offset += m_blockSectors * ata::kSectorBytes;
        }
        if (ReadStatus() & ata::kStatusErr) return SetError(kErrorDeviceError);
        if (!PollNotBusy()) return SetError(kErrorBsyClearTimeout);
        // An error in taking the block may show only once BSY has cleared, hence another test
        // after the wait.
        if (ReadAltStatus() & ata::kStatusErr) return SetError(kErrorDeviceError);
        m_remaining -= m_blockSectors;
    }
    if (m_retRegs.altStatus & ata::kStatusDrq) return SetError(kErrorDataOverrun);
    m_blockSectors = 1;
    ReadBackDecodedRegs();
    return 1;
}

// Clamping on every pass, not only when data moves, keeps the count of
// remaining sectors from passing below zero.
void CAta::ClampBlockToRemaining()
{
    // With blocks of 16 and 40 sectors to go, the passes move 16, 16 and 8.
    if (m_blockSectors > m_remaining) m_blockSectors = static_cast<uint8_t>(m_remaining);
}

// Later data overwrites earlier data from the start of the buffer once the
// next block no longer fits behind what was moved.
uint32_t CAta::NextBlockOffset(uint32_t offset, uint32_t bufferSize) const
{
    // With a buffer of 1024 bytes and single sectors, the offsets run 0, 512, 0, 512.
    const uint32_t blockBytes = m_blockSectors * ata::kSectorBytes;
    return offset + blockBytes > bufferSize ? 0 : offset;
}
