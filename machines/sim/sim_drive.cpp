/*
 * Models an ATA drive in virtual time. Start counts a command, then refuses it or lets it through;
 * for one let through, Complete calls the row's handler, which changes the drive's state and
 * returns registers and a duration. Readiness faults act in Reset and Start, configured refusals
 * in the admit checks, bad sectors and corrupted data in the handlers. The handlers repeat none of
 * the admit checks, so Complete relies on a Start that returned nothing. Sense values, the
 * position after the last media access and the feature settings carry over from one command to the
 * next.
 */
#include "machines/sim/sim_drive.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "machines/sim/sim_drive_identify.h"
#include "machines/sim/sim_drive_smart_data.h"

namespace sim {
namespace {

// Used as a sector count in AdmitMedia, so the last LBA a 28-bit command reaches is 0x0FFFFFFE.
constexpr uint64_t kLba28Sectors = 0x0FFFFFFF;
constexpr uint8_t kLogDirectory = 0x00;
constexpr uint32_t kErrorInfoFamilyIndex = 2;
constexpr uint8_t kLogCorruptionMask = 0xFF;
constexpr uint8_t kSectorCorruptionMask = 0xFF;

// A command's count, LBA (each with its HOB twin) and device bytes lie in
// the order a completion's begin with, so that an answer echoes them in one
// copy.
constexpr std::size_t kEchoedBytes = offsetof(AtaRetRegs, error);
// The nine bytes are count and three LBA registers, each with its HOB twin, and the device
// register. Reordering a field in either struct must stop the build here, or Success would echo
// values into the wrong registers.
static_assert(offsetof(AtaCmdRegs, device) - offsetof(AtaCmdRegs, countHob) ==
                  offsetof(AtaRetRegs, device) &&
              offsetof(AtaRetRegs, countHob) == 0 && kEchoedBytes == 9);
static_assert(std::is_trivially_copyable_v<AtaCmdRegs> && std::is_trivially_copyable_v<AtaRetRegs>);

// Signature of a device after reset, and its diagnostic code "no error".
constexpr uint8_t kSignatureCount = 0x01;
constexpr uint8_t kSignatureLbaLow = 0x01;
constexpr uint8_t kDiagnosticPassed = 0x01;

// The 64-bit number whose bytes in memory run from least to most
// significant, whatever the host's own order.
uint64_t LittleEndianWord(uint64_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        return value;
    }
    // Byte k takes bits 8k to 8k + 7, so 0x0102 is laid out as 02 01 00 and so on; reading the
    // bytes back gives the host word that stores in this order.
    uint8_t bytes[sizeof value];
    for (uint32_t k = 0; k < sizeof value; ++k) {
        bytes[k] = static_cast<uint8_t>(value >> (8 * k));
    }
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Must agree with the cases in CmdSmart: a subcommand accepted here without a case there would end
// as a plain success.
bool IsSupportedSmart(uint8_t subcommand)
{
    switch (subcommand) {
    case ata::kSmartReadData:
    case ata::kSmartReadThresholds:
    case ata::kSmartReadLog:
    case ata::kSmartWriteLog:
    case ata::kSmartEnable:
    case ata::kSmartReturnStatus:
        return true;
    default:
        return false;
    }
}

// Must agree with the cases in CmdSetFeatures, for the same reason.
bool IsSupportedFeature(uint8_t subcommand)
{
    switch (subcommand) {
    case ata::kFeatureDisableLookAhead:
    case ata::kFeatureEnableLookAhead:
    case ata::kFeatureDisableWriteCache:
    case ata::kFeatureEnableWriteCache:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The initializers read m_config because config has been moved from, so m_config must be declared
// before the members that depend on it. A media rate of 0 is raised to 1, since transfer times
// divide by it.
SimDrive::SimDrive(DriveConfig config)
    : m_config(std::move(config)),
      m_mediaRate(std::max<uint32_t>(m_config.mediaRateMBps, 1)),
      m_logs(m_config.logPages),
      m_senseKey(m_config.errorInfo.initialSenseKey),
      m_senseCode(m_config.errorInfo.initialSenseCode)
{
    for (const SectorFault& fault : m_config.sectorFaults) {
        // With two faults configured for one LBA, the later one wins.
        m_faults[fault.lba] = fault;
    }
    // A fault triggered by reset is active from construction on, so even a command started before
    // any Reset meets it.
    m_faultActive = m_config.readinessFault.kind != ReadinessFaultKind::kNone &&
                    m_config.readinessFault.trigger == FaultTrigger::kReset;
}

// ---- state ----------------------------------------------------------------

SimDriveState SimDrive::ExportState() const
{
    SimDriveState state;
    state.logPages = m_logs;
    state.rewrittenSectors = m_sectors;
    // Holds the faults still in force; a sector healed by a rewrite is no longer among them.
    for (const auto& [lba, fault] : m_faults) {
        state.badSectors.push_back(fault);
    }
    return state;
}

// Replaces logs, rewritten sectors and bad sectors as a whole. Sense values, feature settings and
// counters keep what they had.
void SimDrive::ImportState(const SimDriveState& state)
{
    m_logs = state.logPages;
    m_sectors = state.rewrittenSectors;
    // The configured faults must go too, or a sector healed before the export would turn bad
    // again.
    m_faults.clear();
    for (const SectorFault& fault : state.badSectors) {
        m_faults[fault.lba] = fault;
    }
}

// ---- executor -------------------------------------------------------------

AtaCompletion SimDrive::Reset()
{
    // A reset turns both features back on but leaves the sense values, the command count and an
    // active readiness fault alone.
    m_lookAhead = true;
    m_writeCache = true;
    AtaCompletion completion;
    completion.hangs = m_faultActive && m_config.readinessFault.kind == ReadinessFaultKind::kBusyForever;
    completion.busyMicros = m_config.resetMicros;
    completion.regs.count = kSignatureCount;
    completion.regs.lbaLow = kSignatureLbaLow;
    completion.regs.error = kDiagnosticPassed;
    completion.regs.status = ReadyStatus();
    return completion;
}

std::optional<AtaCompletion> SimDrive::Start(const AtaCommand& command)
{
    // Counted before any check, so refused and unknown commands also bring a fault set for a
    // command number closer.
    ++m_commandNumber;
    if (std::optional<AtaCompletion> notReady = ReadinessCheck(command)) {
        return notReady;
    }
    if (command.row == nullptr) {
        return Aborted(command);
    }
    return Admit(command, *command.row);
}

AtaCompletion SimDrive::Complete(const AtaCommand& command, std::vector<uint8_t>& data)
{
    // The row is not tested for null here: Start has already refused commands without one.
    AtaCompletion completion = (this->*command.row->handler)(command, data);
    completion.drqAfterLastBlock = m_config.drqStuckOpcodes.contains(command.regs.command);
    return completion;
}

// Every refusal of a known command is decided here, before its data phase:
// first those all commands share, then the row's own.
std::optional<AtaCompletion> SimDrive::Admit(const AtaCommand& command, const CommandRow& row)
{
    if (m_config.abortedOpcodes.contains(row.opcode) || (row.ext && !m_config.lba48)) {
        return Aborted(command);
    }
    if (row.admit != nullptr) {
        if (std::optional<AtaCompletion> refused = (this->*row.admit)(command, row)) {
            return refused;
        }
    }
    // The direction is taken from the command, not the row: the SMART row says kNone, although
    // subcommands such as read log move data.
    const bool dataPhase = command.transfer.direction != AtaDirection::kNone;
    // Tested last, so a command with an error of its own still reports it. The returned success
    // takes the place of the handler, so a write ended here stores nothing.
    if (dataPhase && m_config.noDrqOpcodes.contains(row.opcode)) {
        return Success(command, m_config.commandMicros);
    }
    return std::nullopt;
}

std::optional<AtaCompletion> SimDrive::ReadinessCheck(const AtaCommand& command)
{
    const ReadinessFault& fault = m_config.readinessFault;
    if (fault.kind == ReadinessFaultKind::kNone) {
        return std::nullopt;
    }
    // The trigger matches a single command, but the flag it sets is not cleared again: the fault
    // holds for that command and those after it.
    if (!m_faultActive) {
        const bool byNumber =
            fault.trigger == FaultTrigger::kCommandNumber && m_commandNumber == fault.commandNumber;
        const bool byOpcode =
            fault.trigger == FaultTrigger::kOpcode && command.regs.command == fault.opcode;
        if (!byNumber && !byOpcode) {
            return std::nullopt;
        }
        m_faultActive = true;
    }
    if (fault.kind == ReadinessFaultKind::kBusyForever) {
        AtaCompletion hung;
        hung.hangs = true;
        return hung;
    }
    // ReadyStatus supplies the fault's status bits and the refusal adds ERR: a drive that is never
    // ready answers with ERR alone, one with a device fault keeps DRDY, DF and DSC beside it.
    return Aborted(command);
}

std::optional<AtaCompletion> SimDrive::AdmitMedia(const AtaCommand& command, const CommandRow& row)
{
    if ((command.regs.device & ata::kDeviceLba) == 0) {
        return Aborted(command);
    }
    // Seek addresses one sector, so what its count register holds must not push it past the limit.
    const uint64_t count = row.oneLba ? 1 : command.sectorCount;
    const uint64_t limit = row.ext ? m_config.sectorCount : std::min(m_config.sectorCount, kLba28Sectors);
    // With 1000 sectors, LBA 990 and count 10 reach exactly 1000 and pass; count 11 is refused.
    if (command.lba + count > limit) {
        // The sense values stay for a later CmdErrorInfo. Aborted, in contrast, leaves the earlier
        // ones in place.
        SetSense(kSenseKeyIllegalRequest, kSenseCodeLbaOutOfRange);
        return Failure(command, ata::kErrorIdnf, m_config.commandMicros);
    }
    return std::nullopt;
}

std::optional<AtaCompletion> SimDrive::AdmitSmart(const AtaCommand& command, const CommandRow&)
{
    const AtaCmdRegs& regs = command.regs;
    const uint8_t subcommand = regs.feature;
    if (regs.lbaMid != ata::kSmartSignatureMid || regs.lbaHigh != ata::kSmartSignatureHigh ||
        !IsSupportedSmart(subcommand) || m_config.abortedSmartSubcommands.contains(subcommand)) {
        return Aborted(command);
    }
    if (subcommand == ata::kSmartReadLog || subcommand == ata::kSmartWriteLog) {
        // The log directory can be read but not written.
        const bool readOnly = subcommand == ata::kSmartWriteLog && regs.lbaLow == kLogDirectory;
        if (regs.count == 0 || readOnly || m_config.abortedLogAddresses.contains(regs.lbaLow)) {
            return Aborted(command);
        }
    }
    return std::nullopt;
}

std::optional<AtaCompletion> SimDrive::AdmitSetFeatures(const AtaCommand& command, const CommandRow&)
{
    const uint8_t subcommand = command.regs.feature;
    if (!IsSupportedFeature(subcommand) || m_config.abortedFeatures.contains(subcommand)) {
        return Aborted(command);
    }
    return std::nullopt;
}

std::optional<AtaCompletion> SimDrive::AdmitErrorInfo(const AtaCommand& command, const CommandRow&)
{
    const AtaCmdRegs& regs = command.regs;
    if (m_config.errorInfoFails || regs.lbaMid != ata::kErrorInfoLbaMid ||
        regs.lbaHigh != ata::kErrorInfoLbaHigh) {
        return Aborted(command);
    }
    return std::nullopt;
}

// ---- completions ----------------------------------------------------------

uint8_t SimDrive::ReadyStatus() const
{
    // Gives the status without ERR. A drive that is busy forever needs no value of its own here,
    // because its commands and resets are reported as hanging.
    if (m_faultActive) {
        switch (m_config.readinessFault.kind) {
        case ReadinessFaultKind::kNeverReady:
            return 0;
        case ReadinessFaultKind::kDeviceFault:
            return ata::kStatusDrdy | ata::kStatusDf | ata::kStatusDsc;
        case ReadinessFaultKind::kNone:
        case ReadinessFaultKind::kBusyForever:
            break;
        }
    }
    return ata::kStatusDrdy | ata::kStatusDsc;
}

AtaCompletion SimDrive::Success(const AtaCommand& command, uint64_t micros) const
{
    AtaCompletion completion;
    std::memcpy(static_cast<void*>(&completion.regs), &command.regs.countHob, kEchoedBytes);
    completion.regs.status = ReadyStatus();
    completion.busyMicros = micros;
    return completion;
}

// Every answer of the drive is made by Success, Failure or MediaFailure. The
// drive's own refusals and errors keep the rule of every ATA device, ERR set
// exactly when the error register is not 0: the host reads the register only
// under ERR. A configured sector fault is the one answer outside the rule: it
// reports the error value it was configured with, 0 included.
AtaCompletion SimDrive::Failure(const AtaCommand& command, uint8_t error, uint64_t micros) const
{
    assert(error != 0);
    return WithError(Success(command, micros), error);
}

AtaCompletion SimDrive::WithError(AtaCompletion completion, uint8_t error)
{
    completion.regs.error = error;
    // Added to the existing bits, so that those of an active fault survive.
    completion.regs.status |= ata::kStatusErr;
    return completion;
}

AtaCompletion SimDrive::Aborted(const AtaCommand& command) const
{
    return Failure(command, ata::kErrorAbrt, m_config.commandMicros);
}

AtaCompletion SimDrive::MediaFailure(const AtaCommand& command, const SectorFault& fault,
                                     uint64_t micros)
{
    AtaCompletion completion = WithError(Success(command, micros), fault.error);
    AtaRetRegs& out = completion.regs;
    const uint64_t lba = fault.lba;
    // The answer names the bad sector, not the command's first one. For LBA 0x01234567 the
    // registers get 0x67, 0x45 and 0x23; a 28-bit command puts the remaining 0x1 in the low half
    // of the device register and keeps its upper half.
    out.lbaLow = static_cast<uint8_t>(lba);
    out.lbaMid = static_cast<uint8_t>(lba >> 8);
    out.lbaHigh = static_cast<uint8_t>(lba >> 16);
    if (command.transfer.ext) {
        out.lbaLowHob = static_cast<uint8_t>(lba >> 24);
        out.lbaMidHob = static_cast<uint8_t>(lba >> 32);
        out.lbaHighHob = static_cast<uint8_t>(lba >> 40);
    } else {
        out.device = static_cast<uint8_t>((out.device & 0xF0) | ((lba >> 24) & 0x0F));
    }
    SetSense(fault.senseKey, fault.senseCode);
    return completion;
}

void SimDrive::SetSense(uint8_t key, uint8_t code)
{
    m_senseKey = key;
    m_senseCode = code;
}

// ---- media ----------------------------------------------------------------

const SectorFault* SimDrive::FirstFaultIn(uint64_t lba, uint64_t count) const
{
    // The faults are ordered by LBA, so the first one not below lba is the only candidate. For LBA
    // 100 and count 8, a fault at 107 is found and one at 108 is not.
    const auto it = m_faults.lower_bound(lba);
    return it != m_faults.end() && it->first < lba + count ? &it->second : nullptr;
}

uint64_t SimDrive::MediaMicros(uint64_t lba, uint64_t sectors)
{
    // An access that begins where the last one ended pays no seek: after LBA 100 with 8 sectors,
    // that is LBA 108. The position changes with each call, so a handler must call this once per
    // command.
    const uint64_t seek = lba == m_nextLba ? 0 : m_config.seekMicros;
    m_nextLba = lba + sectors;
    // The division is repeated only when the size changes. Bytes divided by MB/s give
    // microseconds: 256 sectors at 100 MB/s take 131072 / 100 = 1310.
    if (sectors != m_rateSectors) {
        m_rateSectors = sectors;
        m_rateMicros = sectors * ata::kSectorBytes / m_mediaRate;
    }
    return m_config.commandMicros + seek + m_rateMicros;
}

// A sector never written holds its own LBA as a repeated 8-byte number, so LBA 0x1234 begins 34 12
// 00. Only rewritten sectors take up memory. dst must have room for a whole sector.
void SimDrive::FillSector(uint64_t lba, uint8_t* dst) const
{
    const auto it = m_sectors.find(lba);
    if (it != m_sectors.end()) {
        std::memcpy(dst, it->second.data(), ata::kSectorBytes);
        return;
    }
    // One word in the drive's byte order, stored whole: a run of the seek
    // test reads 64,000 such sectors, and word stores, unrolled, become a
    // straight run of vector stores.
    const uint64_t word = LittleEndianWord(lba);
#pragma GCC unroll 64
    for (uint32_t offset = 0; offset < ata::kSectorBytes; offset += sizeof word) {
        std::memcpy(dst + offset, &word, sizeof word);
    }
}

AtaCompletion SimDrive::CmdReadVerify(const AtaCommand& command, std::vector<uint8_t>&)
{
    const uint64_t lba = command.lba;
    const uint64_t count = command.sectorCount;
    if (const SectorFault* fault = FirstFaultIn(lba, count)) {
        // The time covers the sectors up to and including the bad one: from LBA 100 with a fault
        // at 103, four sectors, plus the extra time for the error.
        const uint64_t micros = MediaMicros(lba, fault->lba - lba + 1) + m_config.mediaErrorMicros;
        return MediaFailure(command, *fault, micros);
    }
    return Success(command, MediaMicros(lba, count));
}

AtaCompletion SimDrive::CmdReadSectors(const AtaCommand& command, std::vector<uint8_t>&)
{
    const uint64_t lba = command.lba;
    const uint64_t count = command.transfer.sectors;
    const SectorFault* fault = FirstFaultIn(lba, count);
    // The sectors before the fault are still delivered: three for a start at 100 and a fault at
    // 103.
    const uint64_t good = fault != nullptr ? fault->lba - lba : count;
    AtaCompletion completion =
        fault != nullptr
            ? MediaFailure(command, *fault, MediaMicros(lba, good + 1) + m_config.mediaErrorMicros)
            : Success(command, MediaMicros(lba, count));
    // The data is not copied here; FillBlock makes each block on request from this LBA. The blocks
    // must be fetched before the next read moves it, and the drive must outlive the completion
    // that points to it.
    m_readLba = lba;
    completion.blockSource = this;
    completion.sourceBlocks = static_cast<uint32_t>(good);
    return completion;
}

void SimDrive::FillBlock(uint32_t block, uint8_t* dst) { FillSector(m_readLba + block, dst); }

AtaCompletion SimDrive::CmdWriteSectors(const AtaCommand& command, std::vector<uint8_t>& data)
{
    const uint64_t lba = command.lba;
    const uint64_t count = command.transfer.sectors;
    for (uint64_t i = 0; i < count; ++i) {
        // Creates the entry on first write; from then on FillSector returns it instead of the LBA
        // pattern.
        SectorData& sector = m_sectors[lba + i];
        std::memcpy(sector.data(), data.data() + i * ata::kSectorBytes, ata::kSectorBytes);
        if (m_config.corruptedSectorWrites.contains(lba + i)) {
            // Only the stored copy is damaged and the command still reports success, so the damage
            // shows only when the sector is read back.
            sector[ata::kSectorBytes - 1] ^= kSectorCorruptionMask;
        }
        const auto fault = m_faults.find(lba + i);
        // Writing heals a bad sector unless it is configured to stay bad; the write itself
        // succeeds either way.
        if (fault != m_faults.end() && !fault->second.staysBadAfterRewrite) {
            m_faults.erase(fault);
        }
    }
    return Success(command, MediaMicros(lba, count));
}

AtaCompletion SimDrive::CmdSeek(const AtaCommand& command, std::vector<uint8_t>&)
{
    // Zero sectors cost no transfer time but move the position, so a read at the same LBA right
    // after pays no seek.
    return Success(command, MediaMicros(command.lba, 0));
}

// ---- buffer, identification, features -------------------------------------

AtaCompletion SimDrive::CmdWriteBuffer(const AtaCommand& command, std::vector<uint8_t>& data)
{
    std::memcpy(m_buffer.data(), data.data(), ata::kSectorBytes);
    return Success(command, m_config.commandMicros);
}

AtaCompletion SimDrive::CmdReadBuffer(const AtaCommand& command, std::vector<uint8_t>& data)
{
    ++m_bufferReads;
    data.assign(m_buffer.begin(), m_buffer.end());
    const BufferCorruption& corruption = m_config.bufferCorruption;
    // Every read from firstRead on is damaged, not just that one. The mask is applied to the
    // outgoing copy, so m_buffer keeps what was written.
    if (corruption.enabled && m_bufferReads >= corruption.firstRead && corruption.offset < data.size()) {
        data[corruption.offset] ^= corruption.xorMask;
    }
    return Success(command, m_config.commandMicros);
}

AtaCompletion SimDrive::CmdIdentify(const AtaCommand& command, std::vector<uint8_t>& data)
{
    data.resize(ata::kSectorBytes);
    // Built anew for each command, so that it shows the current look-ahead and write cache
    // settings.
    BuildIdentifyData(m_config, IdentifyFeatures{m_lookAhead, m_writeCache}, data.data());
    return Success(command, m_config.commandMicros);
}

AtaCompletion SimDrive::CmdSetFeatures(const AtaCommand& command, std::vector<uint8_t>&)
{
    switch (command.regs.feature) {
    case ata::kFeatureDisableLookAhead:
        m_lookAhead = false;
        break;
    case ata::kFeatureEnableLookAhead:
        m_lookAhead = true;
        break;
    case ata::kFeatureDisableWriteCache:
        m_writeCache = false;
        break;
    case ata::kFeatureEnableWriteCache:
        m_writeCache = true;
        break;
    }
    return Success(command, m_config.commandMicros);
}

AtaCompletion SimDrive::CmdErrorInfo(const AtaCommand& command, std::vector<uint8_t>& data)
{
    data.assign(ata::kSectorBytes, 0);
    const ErrorInfoLayout& layout = m_config.errorInfo;
    data[kErrorInfoFamilyIndex] = layout.familyByte;
    // An index outside the sector leaves its value out. The sense bytes are written after the
    // family byte and replace it if an index coincides. Reading does not clear them.
    if (layout.senseKeyIndex < data.size()) {
        data[layout.senseKeyIndex] = m_senseKey;
    }
    if (layout.senseCodeIndex < data.size()) {
        data[layout.senseCodeIndex] = m_senseCode;
    }
    return Success(command, m_config.commandMicros);
}

// ---- SMART ----------------------------------------------------------------

AtaCompletion SimDrive::CmdSmart(const AtaCommand& command, std::vector<uint8_t>& data)
{
    switch (command.regs.feature) {
    case ata::kSmartReturnStatus:
        return SmartReturnStatus(command);
    case ata::kSmartReadData:
        data.resize(ata::kSectorBytes);
        BuildSmartDataSector(m_config, data.data());
        break;
    case ata::kSmartReadThresholds:
        data.resize(ata::kSectorBytes);
        BuildSmartThresholdSector(m_config, data.data());
        break;
    case ata::kSmartReadLog:
        return SmartReadLog(command, data);
    case ata::kSmartWriteLog:
        return SmartWriteLog(command, data);
    // Accepted without any effect on the drive's state.
    case ata::kSmartEnable:
        break;
    }
    return Success(command, m_config.commandMicros);
}

AtaCompletion SimDrive::SmartReturnStatus(const AtaCommand& command)
{
    AtaCompletion completion = Success(command, m_config.commandMicros);
    const SmartStatusRegisters& fixed = m_config.smartStatusRegisters;
    const uint32_t exceededFrom = m_config.smartExceededFromReturnStatus;
    // Counted before the comparison, so the current query is included, and also when fixed
    // registers override the answer. A configured start of 0 turns the switch to exceeded off.
    ++m_returnStatusCount;
    const bool exceeded = m_config.smartStatus == SmartStatus::kThresholdExceeded ||
                          (exceededFrom != 0 && m_returnStatusCount >= exceededFrom);
    if (fixed.enabled) {
        completion.regs.lbaMid = fixed.lbaMid;
        completion.regs.lbaHigh = fixed.lbaHigh;
    } else {
        completion.regs.lbaMid = exceeded ? ata::kSmartExceededMid : ata::kSmartSignatureMid;
        completion.regs.lbaHigh = exceeded ? ata::kSmartExceededHigh : ata::kSmartSignatureHigh;
    }
    return completion;
}

AtaCompletion SimDrive::SmartReadLog(const AtaCommand& command, std::vector<uint8_t>& data)
{
    // Zeros stand in for a missing page or the rest of a short one: a 600-byte page read as two
    // sectors ends in 424 zeros. A longer page is cut to the requested size.
    data.assign(static_cast<std::size_t>(command.transfer.sectors) * ata::kSectorBytes, 0);
    const auto page = m_logs.find(command.regs.lbaLow);
    if (page != m_logs.end()) {
        std::copy_n(page->second.begin(), std::min(page->second.size(), data.size()), data.begin());
    }
    return Success(command, m_config.commandMicros + data.size() / m_mediaRate);
}

AtaCompletion SimDrive::SmartWriteLog(const AtaCommand& command, const std::vector<uint8_t>& data)
{
    const uint8_t address = command.regs.lbaLow;
    std::vector<uint8_t>& page = m_logs[address];
    // A page grows but never shrinks: writing 512 bytes over a 1024-byte page keeps its second
    // half.
    page.resize(std::max(page.size(), data.size()));
    std::copy(data.begin(), data.end(), page.begin());
    if (m_config.corruptedLogWrites.contains(address) && !data.empty()) {
        // Hits the last byte just written, which in a longer page is not the page's last.
        page[data.size() - 1] ^= kLogCorruptionMask;
    }
    return Success(command, m_config.commandMicros + data.size() / m_mediaRate);
}

}  // namespace sim
