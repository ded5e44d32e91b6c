// Failure analysis of a test command: the drive's error information decides
// between a bad block kept on the list and a failure that ends the test.
#include <algorithm>
#include <iterator>

#include "app/chdvx.h"
#include "app/run_codes.h"
#include "diagnostics/failure_analysis.h"
#include "platform/run_observer.h"

namespace {

constexpr uint8_t kLba28HighNibble = 0x0F;

enum SnapshotByte {
    kBytePhase = 0,
    kByteFeatureOrError = 1,
    kByteCount = 2,
    kByteLbaLow = 3,
    kByteLbaMid = 4,
    kByteLbaHigh = 5,
    kByteDevice = 6,
    kByteCommandOrStatus = 7,
    kByteFeatureHob = 9,
    kByteCountHob = 10,
    kByteLbaLowHob = 11,
    kByteLbaMidHob = 12,
    kByteLbaHighHob = 13,
};

// The address that the registers of a returned snapshot name.
uint32_t SnapshotLba(const RegSnapshot& snapshot, bool lba48)
{
    const uint8_t* b = snapshot.bytes;
    const uint32_t top = lba48 ? b[kByteLbaLowHob] : (b[kByteDevice] & kLba28HighNibble);
    return top << 24 | uint32_t{b[kByteLbaHigh]} << 16 | uint32_t{b[kByteLbaMid]} << 8 | b[kByteLbaLow];
}

bool TimedOut(uint8_t errorClass)
{
    return errorClass == kErrorBsyClearTimeout || errorClass == kErrorDeviceNotReady;
}

// The bytes issued and returned registers share: count to device, and in
// the 48-bit form the previous bytes of count and LBA.
template <typename Regs>
void PutTaskFile(const Regs& regs, bool lba48, uint8_t* b)
{
    b[kByteCount] = regs.count;
    b[kByteLbaLow] = regs.lbaLow;
    b[kByteLbaMid] = regs.lbaMid;
    b[kByteLbaHigh] = regs.lbaHigh;
    b[kByteDevice] = regs.device;
    if (lba48) {
        b[kByteCountHob] = regs.countHob;
        b[kByteLbaLowHob] = regs.lbaLowHob;
        b[kByteLbaMidHob] = regs.lbaMidHob;
        b[kByteLbaHighHob] = regs.lbaHighHob;
    }
}

void ObserveBadBlock(uint8_t index, const RegSnapshot& issued, const RegSnapshot& returned, uint8_t key,
                     uint8_t code)
{
    platform::ObservedBadBlock block;
    block.listIndex = index;
    std::copy(std::begin(issued.bytes), std::end(issued.bytes), block.issued);
    std::copy(std::begin(returned.bytes), std::end(returned.bytes), block.returned);
    block.senseKey = key;
    block.senseCode = code;
    platform::Observer().BadBlockKept(block);
}

}  // namespace

RegSnapshot CHdvx::TakeSnapshot(SnapshotKind kind)
{
    RegSnapshot snapshot{};
    uint8_t* b = snapshot.bytes;
    b[kBytePhase] = m_phase;
    if (kind == kSnapshotIssued) {
        PutTaskFile(m_cmdRegs, m_lba48, b);
        b[kByteFeatureOrError] = m_cmdRegs.feature;
        b[kByteCommandOrStatus] = m_cmdRegs.command;
        if (m_lba48) {
            b[kByteFeatureHob] = m_cmdRegs.featureHob;
        }
    } else {
        PutTaskFile(m_retRegs, m_lba48, b);
        b[kByteFeatureOrError] = m_retRegs.error;
        b[kByteCommandOrStatus] = m_retRegs.status;
    }
    return snapshot;
}

uint32_t CHdvx::FailedLba() { return SnapshotLba(TakeSnapshot(kSnapshotReturned), m_lba48); }

// One bad sector met again within the same test (a random read over a
// block a scan kept, an inner scan overlapping the outer one on a small
// drive) is one bad block: counting it twice would fail a drive that has
// a single one.
bool CHdvx::KeptInThisTest(const RegSnapshot& returned)
{
    const uint32_t lba = SnapshotLba(returned, m_lba48);
    const auto first =
        static_cast<uint8_t>(m_snapshotCount >= m_badBlockCount ? m_snapshotCount - m_badBlockCount : 0);
    for (uint8_t i = first; i < m_snapshotCount && i < diag::kBadBlockListSize; ++i) {
        if (SnapshotLba(m_returnedRegs[i], m_lba48) == lba) return true;
    }
    return false;
}

// A list already full (never reached by the tests, which end at its last
// entry) takes no further entry.
uint8_t CHdvx::AnalyseFailure()
{
    const RegSnapshot issued = TakeSnapshot(kSnapshotIssued);
    const RegSnapshot returned = TakeSnapshot(kSnapshotReturned);
    const uint8_t errorClass = m_errorClass;

    if (!ReadErrorInfo()) {
        m_failClass = run::kFailErrorInfo;
        return 0;
    }
    const uint8_t key = m_readBuf[m_senseKeyIndex];
    const uint8_t code = m_readBuf[m_senseCodeIndex];
    if (code == diag::kSenseCodeNotReady || key == diag::kSenseKeyHardwareError) {
        m_failClass = run::kFailHardware;
        return 0;
    }
    if (TimedOut(errorClass)) {
        m_failClass = run::kFailTimeout;
        return 0;
    }
    if (key != diag::kSenseKeyMediumError || code != diag::kSenseCodeUnrecoveredRead) {
        m_failClass = run::kFailOther;
        return 0;
    }
    if (KeptInThisTest(returned)) return 1;
    if (m_snapshotCount >= diag::kBadBlockListSize) {
        m_failClass = run::kFailListFull;
        return 0;
    }
    m_issuedRegs[m_snapshotCount] = issued;
    m_returnedRegs[m_snapshotCount] = returned;
    ObserveBadBlock(m_snapshotCount, issued, returned, key, code);
    ++m_badBlockCount;
    ++m_snapshotCount;
    if (m_snapshotCount < diag::kBadBlockListSize) return 1;
    m_failClass = run::kFailListFull;
    return 0;
}
