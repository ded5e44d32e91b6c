/*
 * Drives ATA devices through their task file ports. SelectDrive works out the ports of one drive
 * from the channel tables and must come before a command. Exec28 and Exec48 hand a register image
 * to IssueCommand, which waits for the drive and starts the command, and then to RunProtocol,
 * which sees it to its end. Failed waits and device errors go through SetError, which leaves the
 * class, the text and the registers in the object and returns 0. Sector data passes through the
 * two buffers from AllocBuffers.
 */
#include "ata/cata.h"

#include <cstring>

#include "ata/ata_errors.h"
#include "ata/select_settle.h"
#include "platform/platform.h"

// m_blockSectors must not start at 0: the data loops subtract it from m_remaining on each pass and
// would never end.
CAta::CAta()
{
    m_cmdRegs.lbaLow = 1;
    m_cmdRegs.device = ata::kDeviceDefault;
    m_retRegs.lbaLow = 1;
    m_retRegs.device = ata::kDeviceDefault;
    m_timeoutSec = ata::kDefaultTimeoutSec;
    m_remaining = ata::kDefaultRemaining;
    m_blockSectors = 1;
}

CAta::~CAta()
{
    if (m_buffersAllocated) FreeBuffers();
}

// A failed second allocation releases the first at once, so that a failure
// leaves nothing held and a later FreeBuffers has nothing to do.
uint8_t CAta::AllocBuffers(uint32_t readSize, uint32_t writeSize)
{
    // Calling again replaces the buffers; the old contents are gone even if the new allocation
    // fails.
    if (m_buffersAllocated) FreeBuffers();
    m_readBuf = static_cast<uint8_t*>(platform::Allocate(readSize));
    if (m_readBuf == nullptr) return 0;
    m_writeBuf = static_cast<uint8_t*>(platform::Allocate(writeSize));
    if (m_writeBuf == nullptr) {
        platform::Release(m_readBuf);
        m_readBuf = nullptr;
        return 0;
    }
    std::memset(m_readBuf, 0, readSize);
    std::memset(m_writeBuf, 0, writeSize);
    m_readBufSize = readSize;
    m_writeBufSize = writeSize;
    m_buffersAllocated = 1;
    return 1;
}

void CAta::FreeBuffers()
{
    if (m_readBuf != nullptr) platform::Release(m_readBuf);
    if (m_writeBuf != nullptr) platform::Release(m_writeBuf);
    m_readBuf = nullptr;
    m_writeBuf = nullptr;
    m_readBufSize = 0;
    m_writeBufSize = 0;
    m_buffersAllocated = 0;
}

// A position beyond the channel table gets ports 0, which no operation
// addresses.
void CAta::SelectDrive(uint8_t position)
{
    // Two positions share a channel: position 5 is the second device of channel 2, and position 16
    // would be channel 8, the first beyond the table.
    const uint32_t channel = position / 2u;
    m_slave = position % 2u;
    const uint16_t base = channel < ata::kChannelCount ? m_cmdBase[channel] : 0;
    const uint16_t control = channel < ata::kChannelCount ? m_ctlBase[channel] : 0;
    m_dataPort = base + ata::kRegData;
    m_featurePort = base + ata::kRegFeatureError;
    m_errorPort = base + ata::kRegFeatureError;
    m_countPort = base + ata::kRegCount;
    m_lbaLowPort = base + ata::kRegLbaLow;
    m_lbaMidPort = base + ata::kRegLbaMid;
    m_lbaHighPort = base + ata::kRegLbaHigh;
    m_devicePort = base + ata::kRegDevice;
    m_commandPort = base + ata::kRegCommandStatus;
    m_statusPort = base + ata::kRegCommandStatus;
    // One address serves both: a write reaches device control, a read gives the alternate status.
    m_devCtlPort = control;
    m_altStatusPort = control;
}

// Leaves the HOB bytes of m_cmdRegs as they were; Exec28 does not send them.
void CAta::SetRegs28(uint8_t feature, uint8_t count, uint8_t lbaLow, uint8_t lbaMid, uint8_t lbaHigh,
                     uint8_t device, uint8_t command)
{
    m_cmdRegs.feature = feature;
    m_cmdRegs.count = count;
    m_cmdRegs.lbaLow = lbaLow;
    m_cmdRegs.lbaMid = lbaMid;
    m_cmdRegs.lbaHigh = lbaHigh;
    m_cmdRegs.device = device;
    m_cmdRegs.command = command;
}

// lba0 is the lowest byte: for LBA 0x010203040506, lba0 is 0x06, lba3 is 0x03 and lba5 is 0x01.
void CAta::SetRegs48(uint8_t feature, uint8_t featureHob, uint8_t count, uint8_t countHob, uint8_t lba0,
                     uint8_t lba1, uint8_t lba2, uint8_t lba3, uint8_t lba4, uint8_t lba5,
                     uint8_t device, uint8_t command)
{
    SetRegs28(feature, count, lba0, lba1, lba2, device, command);
    m_cmdRegs.featureHob = featureHob;
    m_cmdRegs.countHob = countHob;
    m_cmdRegs.lbaLowHob = lba3;
    m_cmdRegs.lbaMidHob = lba4;
    m_cmdRegs.lbaHighHob = lba5;
}

uint8_t CAta::Exec28(const AtaCmdRegs& regs, AtaProtocol protocol)
{
    m_ext48 = 0;
    if (!IssueCommand(regs)) return 0;
    return RunProtocol(regs, protocol);
}

// m_ext48 has to stay set until RunProtocol returns, because the sector count and the register
// read-back, also the one in SetError, depend on it. It is cleared after a failure too, so that a
// later ReadBackRegs reads a single set of registers.
uint8_t CAta::Exec48(const AtaCmdRegs& regs, AtaProtocol protocol)
{
    m_ext48 = 1;
    const uint8_t result = IssueCommand(regs) ? RunProtocol(regs, protocol) : 0;
    m_ext48 = 0;
    return result;
}

uint8_t CAta::RunProtocol(const AtaCmdRegs& regs, AtaProtocol protocol)
{
    switch (protocol) {
    case kProtocolNonData:
        return RunNonData();
    case kProtocolPioIn:
        return RunPioIn(regs);
    case kProtocolPioOut:
        return RunPioOut(regs);
    }
    return 0;
}

// A channel that is not decoded (no controller, or a BAR that read 0) is
// refused before any port is touched: its ports would be the DMA controller's.
uint8_t CAta::IssueCommand(const AtaCmdRegs& regs)
{
    m_errorClass = kErrorNone;
    ClearErrorText();
    if (!ChannelDecoded()) return SetError(kErrorDeviceNotReady);
    // Set before the first wait, since the waits here and in RunProtocol all measure against it,
    // each from its own start.
    m_waitTickLimit = ata::WaitTickLimit(m_timeoutSec);
    // A busy drive may not take register writes, so this wait comes before the device select.
    if (!PollNotBusy()) return SetError(kErrorBsyClearTimeout);
    WriteDeviceSelect();
    ata::CountSelectSettle();
    if (!PollReady()) return SetError(kErrorDeviceNotReady);

    // The DEV bit of the caller's image does not count, m_slave decides: 0xE0 goes out as 0xF0 for
    // the second device.
    const uint8_t device = m_slave ? static_cast<uint8_t>(regs.device | ata::kDeviceDev)
                                   : static_cast<uint8_t>(regs.device & ~ata::kDeviceDev);
    if (m_ext48) {
        // In a 48-bit command these registers hold two bytes each: the HOB byte goes first and
        // becomes the previous content when the current byte follows.
        platform::OutByte(m_featurePort, regs.featureHob);
        platform::OutByte(m_featurePort, regs.feature);
        platform::OutByte(m_countPort, regs.countHob);
        platform::OutByte(m_countPort, regs.count);
        platform::OutByte(m_lbaLowPort, regs.lbaLowHob);
        platform::OutByte(m_lbaMidPort, regs.lbaMidHob);
        platform::OutByte(m_lbaHighPort, regs.lbaHighHob);
    } else {
        platform::OutByte(m_featurePort, regs.feature);
        platform::OutByte(m_countPort, regs.count);
    }
    platform::OutByte(m_lbaLowPort, regs.lbaLow);
    platform::OutByte(m_lbaMidPort, regs.lbaMid);
    platform::OutByte(m_lbaHighPort, regs.lbaHigh);
    platform::OutByte(m_devicePort, device);
    // Writing the opcode starts the command, so it must come after all the other registers.
    platform::OutByte(m_commandPort, regs.command);
    return 1;
}

// Like every port access, refused on a channel that is not decoded.
void CAta::SelectDevice()
{
    if (ChannelDecoded()) WriteDeviceSelect();
}

void CAta::WriteDeviceSelect()
{
    platform::OutByte(m_devicePort, m_slave ? ata::kDeviceDev : ata::kDeviceMaster);
    ReadStatus();
}

void CAta::ReadBackRegs()
{
    if (ChannelDecoded()) {
        ReadBackDecodedRegs();
    } else {
        // Zeroed, so that no values of an earlier command pass for this one's.
        m_retRegs = AtaRetRegs{};
    }
}

void CAta::ReadBackDecodedRegs()
{
    if (m_ext48) {
        ReadBackRegs48();
    } else {
        ReadBackRegs28();
    }
}

// The HOB fields of m_retRegs are not touched and keep what an earlier 48-bit command left there.
void CAta::ReadBackRegs28()
{
    ReadStatus();
    m_retRegs.device = platform::InByte(m_devicePort);
    m_retRegs.lbaHigh = platform::InByte(m_lbaHighPort);
    m_retRegs.lbaMid = platform::InByte(m_lbaMidPort);
    m_retRegs.lbaLow = platform::InByte(m_lbaLowPort);
    m_retRegs.count = platform::InByte(m_countPort);
    m_retRegs.error = platform::InByte(m_errorPort);
    ReadAltStatus();
}

// The HOB half comes first, so that device control ends clear and error, device and status hold
// the values of the second read.
void CAta::ReadBackRegs48()
{
    WriteDevCtl(ata::kDevCtlHob);
    ReadBackHalf<true>();
    ReadAltStatus();
    WriteDevCtl(ata::kDevCtlClear);
    ReadBackHalf<false>();
    ReadAltStatus();
}

// One of the two reads of a 48-bit command's registers: the HOB bit of the
// device control register decides which bytes count and LBA give. Each half
// stores straight into its own images, no references to them passed.
template <bool kHob>
void CAta::ReadBackHalf()
{
    m_retRegs.error = platform::InByte(m_errorPort);
    (kHob ? m_retRegs.countHob : m_retRegs.count) = platform::InByte(m_countPort);
    (kHob ? m_retRegs.lbaLowHob : m_retRegs.lbaLow) = platform::InByte(m_lbaLowPort);
    (kHob ? m_retRegs.lbaMidHob : m_retRegs.lbaMid) = platform::InByte(m_lbaMidPort);
    (kHob ? m_retRegs.lbaHighHob : m_retRegs.lbaHigh) = platform::InByte(m_lbaHighPort);
    m_retRegs.device = platform::InByte(m_devicePort);
    ReadStatus();
}

// The reset reaches both devices of the channel. It returns without waiting for them, and
// m_errorClass keeps its value.
void CAta::SoftReset()
{
    ClearErrorText();
    if (!ChannelDecoded()) return;
    WriteDevCtl(ata::kDevCtlSrst);
    platform::DelayMs(ata::kResetPulseMs);
    WriteDevCtl(ata::kDevCtlClear);
}

// The registers are read first, because the text of a device error depends on m_retRegs.error. The
// constant 0 lets a caller record the failure and return it in one statement.
uint8_t CAta::SetError(AtaErrorClass errorClass)
{
    ReadBackRegs();
    m_errorClass = errorClass;
    ClearErrorText();
    // Copying one byte less than the cleared array holds leaves a zero at the end of the text.
    std::strncpy(m_errorText, AtaErrorText(errorClass, m_retRegs.error), sizeof m_errorText - 1);
    return 0;
}

// Returns the number of differing bytes, 0 for a length of 0. The caller must keep both ranges
// inside the buffers.
uint32_t CAta::CompareBuffers(uint32_t readOffset, uint32_t writeOffset, uint32_t length)
{
    uint32_t differences = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (m_readBuf[readOffset + i] != m_writeBuf[writeOffset + i]) ++differences;
    }
    return differences;
}

void CAta::WriteDevCtl(uint8_t value)
{
    // The port reads back as alternate status, so the last value written is kept here.
    m_cmdRegs.devCtl = value;
    platform::OutByte(m_devCtlPort, value);
}

void CAta::ClearErrorText() { std::memset(m_errorText, 0, sizeof m_errorText); }

// The transfer buffers come from the heap, whose blocks are aligned for any
// type, and every block starts at a multiple of 512 bytes.
void CAta::InsDwords(uint32_t blocks, uint16_t port, uint8_t* buffer)
{
    // Two blocks are 256 dwords, or 1024 bytes.
    platform::InsDwords(port, reinterpret_cast<uint32_t*>(buffer), blocks * ata::kDwordsPerSector);
}

void CAta::OutsDwords(uint32_t blocks, uint16_t port, const uint8_t* buffer)
{
    platform::OutsDwords(port, reinterpret_cast<const uint32_t*>(buffer),
                         blocks * ata::kDwordsPerSector);
}
