// CAta: the only code of HDVX that touches an ATA device. Port addresses of
// the selected drive, the register images, the transfer buffers and the error
// state of the last command; commands completed by polling under a timeout.
#pragma once

#include <cstdint>

#include "ata/ata_regs.h"
#include "ata/wait_time.h"
#include "platform/platform.h"

class CAta {
public:
    CAta();
    ~CAta();
    CAta(const CAta&) = delete;
    CAta& operator=(const CAta&) = delete;

    uint8_t AllocBuffers(uint32_t readSize, uint32_t writeSize);
    void FreeBuffers();
    uint16_t ScanControllers();
    void SelectDrive(uint8_t position);

    void SetRegs28(uint8_t feature, uint8_t count, uint8_t lbaLow, uint8_t lbaMid, uint8_t lbaHigh,
                   uint8_t device, uint8_t command);
    void SetRegs48(uint8_t feature, uint8_t featureHob, uint8_t count, uint8_t countHob, uint8_t lba0,
                   uint8_t lba1, uint8_t lba2, uint8_t lba3, uint8_t lba4, uint8_t lba5, uint8_t device,
                   uint8_t command);
    uint8_t Exec28(const AtaCmdRegs& regs, AtaProtocol protocol);
    uint8_t Exec48(const AtaCmdRegs& regs, AtaProtocol protocol);

    void SoftReset();
    // Writes the device register for the selected position and reads the
    // status once, so that the position's device answers from then on.
    void SelectDevice();
    uint8_t WaitNotBusy();
    uint8_t WaitReady();
    void ReadBackRegs();
    uint8_t SetError(AtaErrorClass errorClass);
    uint32_t CompareBuffers(uint32_t readOffset, uint32_t writeOffset, uint32_t length);

    uint16_t m_dataPort = 0;
    uint16_t m_featurePort = 0;
    uint16_t m_errorPort = 0;
    uint16_t m_countPort = 0;
    uint16_t m_lbaLowPort = 0;
    uint16_t m_lbaMidPort = 0;
    uint16_t m_lbaHighPort = 0;
    uint16_t m_devicePort = 0;
    uint16_t m_commandPort = 0;
    uint16_t m_statusPort = 0;
    uint16_t m_devCtlPort = 0;
    uint16_t m_altStatusPort = 0;
    uint16_t m_cmdBase[ata::kChannelCount] = {};
    uint16_t m_ctlBase[ata::kChannelCount] = {};
    uint8_t m_slave = 0;
    uint8_t* m_readBuf = nullptr;
    uint8_t* m_writeBuf = nullptr;
    AtaCmdRegs m_cmdRegs{};
    AtaRetRegs m_retRegs{};
    uint8_t m_errorClass = 0;
    char m_errorText[20] = {};
    uint16_t m_timeoutSec = 0;
    uint8_t m_blockSectors = 0;
    uint8_t m_useExplicitCount = 0;
    uint32_t m_explicitCount = 0;
    uint8_t m_ext48 = 0;
    uint32_t m_readBufSize = 0;
    uint32_t m_writeBufSize = 0;
    uint8_t m_buffersAllocated = 0;
    uint32_t m_remaining = 0;

private:
    uint8_t IssueCommand(const AtaCmdRegs& regs);
    uint8_t RunProtocol(const AtaCmdRegs& regs, AtaProtocol protocol);
    uint8_t RunNonData();
    uint8_t RunPioIn(const AtaCmdRegs& regs);
    uint8_t RunPioOut(const AtaCmdRegs& regs);
    uint32_t SectorsToMove(const AtaCmdRegs& regs, AtaProtocol protocol) const;
    uint8_t TimeRunOut(uint32_t startTicks) const;
    uint8_t ChannelDecoded() const;
    // The steps of a command once its channel is known to be decoded: the
    // public ones above check that first, for callers outside a command. The
    // waits hold their ticks against m_waitTickLimit, set as the command
    // starts, so that the limit is worked out once, not at every wait.
    uint8_t PollNotBusy();
    uint8_t PollReady();
    void WriteDeviceSelect();
    void ReadBackDecodedRegs();
    uint8_t ReadStatus();
    uint8_t ReadAltStatus();
    void WriteDevCtl(uint8_t value);
    void ReadBackRegs28();
    void ReadBackRegs48();
    template <bool kHob>
    void ReadBackHalf();
    void ClearErrorText();
    void ClampBlockToRemaining();
    uint32_t NextBlockOffset(uint32_t offset, uint32_t bufferSize) const;
    static void InsDwords(uint32_t blocks, uint16_t port, uint8_t* buffer);
    static void OutsDwords(uint32_t blocks, uint16_t port, const uint8_t* buffer);

    uint32_t m_waitTickLimit = 0;
};

// The waits, with the status reads and the time check of each of their
// passes: inline, because every command waits at least three times, and on
// an emulated PC each call and return costs a lookup.

inline uint8_t CAta::ChannelDecoded() const
{
    return m_dataPort >= ata::kFirstChannelPort && m_devCtlPort >= ata::kFirstChannelPort;
}

inline uint8_t CAta::ReadStatus()
{
    m_retRegs.status = platform::InByte(m_statusPort);
    return m_retRegs.status;
}

inline uint8_t CAta::ReadAltStatus()
{
    m_retRegs.altStatus = platform::InByte(m_altStatusPort);
    return m_retRegs.altStatus;
}

// The tick count returns to 0 at midnight; a wait that spans it counts the
// ticks of the day that ended, so that it still runs out.
inline uint8_t CAta::TimeRunOut(uint32_t startTicks) const
{
    const uint32_t now = platform::BiosTicks();
    const uint32_t ticks = now >= startTicks ? now - startTicks : now + ata::kTicksPerDay - startTicks;
    return ticks > m_waitTickLimit ? 1 : 0;
}

inline uint8_t CAta::WaitNotBusy()
{
    if (!ChannelDecoded()) return 0;
    m_waitTickLimit = ata::WaitTickLimit(m_timeoutSec);
    return PollNotBusy();
}

// Forced inline: left to itself the compiler keeps this wait out of line,
// and each of a command's three calls then saves and restores six registers.
[[gnu::always_inline]] inline uint8_t CAta::PollNotBusy()
{
    const uint32_t start = platform::BiosTicks();
    for (;;) {
        if (TimeRunOut(start)) return 0;
        if (!(ReadAltStatus() & ata::kStatusBsy)) return 1;
    }
}

inline uint8_t CAta::WaitReady()
{
    if (!ChannelDecoded()) return 0;
    m_waitTickLimit = ata::WaitTickLimit(m_timeoutSec);
    return PollReady();
}

// The time is noted before the status is read: a drive that turns ready in
// the pass in which the time ran out is still not ready.
inline uint8_t CAta::PollReady()
{
    constexpr uint8_t kReadyMask = ata::kStatusBsy | ata::kStatusDrdy | ata::kStatusDf | ata::kStatusDsc;
    constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;
    const uint32_t start = platform::BiosTicks();
    for (;;) {
        const uint8_t runOut = TimeRunOut(start);
        if ((ReadStatus() & kReadyMask) == kReady) return runOut ? 0 : 1;
        if (runOut) return 0;
    }
}
