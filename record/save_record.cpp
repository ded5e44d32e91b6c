/*
 * Builds the test record of one drive position and stores it in a SMART log page. SaveRecord is
 * the way in: without a log address it only notifies the observer, otherwise WriteTestRecord lays
 * the record out in m_writeBuf and WriteAndVerifyLog writes it, reads it back and compares. The
 * log commands work through the registers, buffers and sector count held in CHdvx, so the steps
 * depend on their order. Either way the observer gets one RecordSaved call.
 */
#include <algorithm>
#include <cstring>

#include "app/chdvx.h"
#include "app/run_codes.h"
#include "platform/run_observer.h"
#include "record/test_record.h"

namespace {

constexpr uint8_t kHostSpecificLog = 0x9E;
// Two 512-byte sectors hold exactly the 1,024 bytes of a TestRecord; the two must change together.
constexpr uint8_t kLogSectors = 2;
constexpr uint32_t kRecordBytes = sizeof(record::TestRecord);
constexpr uint8_t kLogDevice = 0x00;

void CopyTime(uint8_t (&to)[3], const ClockTime& from)
{
    to[0] = from.hours;
    to[1] = from.minutes;
    to[2] = from.seconds;
}

// Fills the fields that do not depend on the record's own time stamp. The drive map must have been
// computed before this call, since it is copied from m_driveMap.
void FillOutcome(const CHdvx& app, record::TestRecord& rec, uint8_t position)
{
    const DriveRecord& drive = app.m_driveTable[position];
    std::memcpy(rec.signature, record::kSignature, sizeof rec.signature);
    rec.versionMajor = record::kVersionMajor;
    rec.versionMinor = record::kVersionMinor;
    // The destination's size sets each length, so a full field carries no terminating zero; the
    // decoder's Text allows for that.
    std::memcpy(rec.model, drive.model, sizeof rec.model);
    std::memcpy(rec.serial, drive.serial, sizeof rec.serial);
    std::memcpy(rec.firmware, drive.firmware, sizeof rec.firmware);
    rec.position = position;
    // Two-byte values are stored high byte first by hand, independent of the host's byte order:
    // 0xA100 becomes 0xA1, 0x00.
    rec.driveMapHigh = static_cast<uint8_t>(app.m_driveMap >> 8);
    rec.driveMapLow = static_cast<uint8_t>(app.m_driveMap);
    rec.resultCodeHigh = static_cast<uint8_t>(drive.resultCode >> 8);
    rec.resultCodeLow = static_cast<uint8_t>(drive.resultCode);
    std::memcpy(rec.codeSuffix, drive.codeSuffix, sizeof rec.codeSuffix);
    rec.badBlockCount = app.m_badBlockCount;
    rec.verdict = drive.verdict;
    CopyTime(rec.quickStart, app.m_quickStart);
    CopyTime(rec.quickEnd, app.m_quickEnd);
    CopyTime(rec.quickElapsed, app.m_quickElapsed);
    CopyTime(rec.compStart, app.m_compStart);
    CopyTime(rec.compEnd, app.m_compEnd);
    CopyTime(rec.compElapsed, app.m_compElapsed);
    CopyTime(rec.totalElapsed, record::SumElapsed(app.m_quickElapsed, app.m_compElapsed));
}

void FillStampAndEntries(const CHdvx& app, record::TestRecord& rec)
{
    rec.recordMonth = app.m_recordDate.month;
    rec.recordDay = app.m_recordDate.day;
    rec.recordCentury = static_cast<uint8_t>(app.m_recordDate.year >> 8);
    rec.recordYear = static_cast<uint8_t>(app.m_recordDate.year);
    rec.recordHours = app.m_recordTime.hours;
    rec.recordMinutes = app.m_recordTime.minutes;
    rec.recordSeconds = app.m_recordTime.seconds;
    // Snapshots past the tenth are not stored, so entryCount can be lower than m_snapshotCount.
    // Index i must name the same bad block in both register arrays.
    const std::size_t entries = std::min<std::size_t>(app.m_snapshotCount, record::kMaxBadBlockEntries);
    rec.entryCount = static_cast<uint8_t>(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        rec.entries[i] = record::MakeBadBlockEntry(app.m_issuedRegs[i], app.m_returnedRegs[i]);
    }
    // Covers only the 136 bytes that end the first sector; unused entries and the second sector
    // keep the zeros rec was created with.
    std::memset(rec.fill, record::kFillByte, sizeof rec.fill);
}

// Reads and writes of the log differ only in subcommand and protocol. The two signature bytes in
// the middle and high address registers are required by the SMART command. A zero result means
// failure to the callers.
uint8_t IssueLogCommand(CHdvx& app, uint8_t subcommand, AtaProtocol protocol)
{
    app.SetRegs28(subcommand, kLogSectors, app.m_logAddress, ata::kSmartSignatureMid,
                  ata::kSmartSignatureHigh, kLogDevice, ata::kCmdSmart);
    return app.Exec28(app.m_cmdRegs, protocol);
}

// The host-specific log may belong to another program: it is ours to write
// only when it is empty or already holds one of our records. A log that is
// merely zero at the start may still carry another program's data.
bool HostLogIsOurs(const CHdvx& app)
{
    // Relies on a log read having just filled m_readBuf.
    const uint8_t* log = app.m_readBuf;
    if (std::memcmp(log, record::kSignature, record::kOwnedSignatureLength) == 0) {
        return true;
    }
    return std::all_of(log, log + kRecordBytes, [](uint8_t b) { return b == 0; });
}

using SaveOutcome = platform::ObservedSave;

// A foreign host log is left alone, and counts as success for the caller.

SaveOutcome WriteAndVerifyLog(CHdvx& app)
{
    // Only the host-specific address is read and judged before the write; at another address the
    // write goes ahead directly.
    if (app.m_logAddress == kHostSpecificLog) {
        if (!IssueLogCommand(app, ata::kSmartReadLog, kProtocolPioIn)) {
            return SaveOutcome::kFailed;
        }
        if (!HostLogIsOurs(app)) {
            return SaveOutcome::kForeignLogLeft;
        }
    }
    // The read-back is issued only if the write succeeded. It also replaces what the ownership
    // check left in m_readBuf, so the comparison sees what the drive returned afterwards.
    if (!IssueLogCommand(app, ata::kSmartWriteLog, kProtocolPioOut) ||
        !IssueLogCommand(app, ata::kSmartReadLog, kProtocolPioIn)) {
        return SaveOutcome::kFailed;
    }
    return app.CompareBuffers(0, 0, kRecordBytes) == 0 ? SaveOutcome::kWritten : SaveOutcome::kFailed;
}

}  // namespace

uint8_t CHdvx::SaveRecord(uint8_t position)
{
    // Address 0 means no record is kept. That is reported as success, since nothing was attempted.
    if (m_logAddress == 0) {
        platform::Observer().RecordSaved(position, m_logAddress, platform::ObservedSave::kNotKept);
        return 1;
    }
    return WriteTestRecord(position);
}

uint8_t CHdvx::WriteTestRecord(uint8_t position)
{
    // Must come before FillOutcome, which copies the map into the record.
    ComputeDriveMap();
    record::TestRecord rec{};
    FillOutcome(*this, rec, position);
    StampClock(run::kSlotRecord);
    FillStampAndEntries(*this, rec);
    std::memcpy(m_writeBuf, &rec, kRecordBytes);

    // The explicit count stays on for all the log commands of this save and is switched off
    // whatever the outcome, so the setting does not outlast the save.
    m_useExplicitCount = 1;
    m_explicitCount = kLogSectors;
    const platform::ObservedSave outcome = WriteAndVerifyLog(*this);
    m_useExplicitCount = 0;
    platform::Observer().RecordSaved(position, m_logAddress, outcome);
    return outcome == platform::ObservedSave::kFailed ? 0 : 1;
}
