/*
 * Takes one chosen drive through identification, the QUICK TEST and, if the user agrees, the
 * COMPREHENSIVE TEST, with optional restoration of bad blocks after either. Both stages follow one
 * order: run, stop on abort, record the outcome, compute the times, save, then show notices. The
 * steps share run state in members, above all m_badBlockWarning: RecordResult derives the verdict
 * from it, so where it changes, it changes before the result is recorded. TestFlowFlags carries
 * what the second stage must know about the first.
 */
#include "app/test_flow.h"

#include <algorithm>
#include <iterator>

#include "app/result_codes.h"
#include "app/run_codes.h"
#include "app/run_limits.h"
#include "app/screen_parts.h"
#include "app/test_notices.h"
#include "platform/run_observer.h"
#include "ui/drawing.h"
#include "ui/window_layouts.h"

namespace {

constexpr uint16_t kSecurityLocked = 0x0004;
// A COMPREHENSIVE TEST tolerates fewer bad blocks than this.
constexpr uint8_t kComprehensiveBadBlockLimit = 5;

}  // namespace

void CHdvx::TestSelectedDrive(uint8_t position)
{
    if (!PrepareTestDrive(position)) {
        ReportLostDrive(position);
        return;
    }
    // Checked before either stage starts; a locked drive gets no result code and its tested flag
    // is left alone.
    if (m_securityStatus & kSecurityLocked) {
        platform::Observer().DriveLocked(position);
        RefuseLockedDrive();
        return;
    }
    TestFlowFlags flags;
    if (RunQuickStage(position, flags)) {
        RunComprehensiveStage(position, flags);
    }
}

// The identification data and the family constants must belong to the drive
// under test, not to the one the survey saw last. 0 when the drive no
// longer answers them: its identity is then another drive's.
uint8_t CHdvx::PrepareTestDrive(uint8_t position)
{
    SelectDrive(position);
    ClearTestTimes();
    ClearPhaseState();
    // RefineFamily runs only after IdentifyOwnDrive succeeded. The clearing below is done in both
    // cases, so ReportLostDrive starts without an earlier drive's snapshots.
    const uint8_t identified = IdentifyOwnDrive() && RefineFamily() ? 1 : 0;
    m_snapshotCount = 0;
    ClearSnapshots();
    m_lba48 = m_capacity > runlimits::kLargest28BitLba ? 1 : 0;
    return identified;
}

// A drive that stopped answering since the survey is not tested with a stale
// identity: it fails as a drive that is not ready, and no record is written
// to a drive that does not answer.
void CHdvx::ReportLostDrive(uint8_t position)
{
    DriveRecord& drive = m_driveTable[position];
    drive.tested = 1;
    // FailureDetail maps this class to detail 4, so the recorded code is 0xA104.
    m_failClass = run::kFailTimeout;
    RecordResult(position, 0, resultcode::kQuickFailed, FailureDetail(resultcode::kQuickFailed));
    notice::Show(notice::kQuickFailed, drive);
}

void CHdvx::ClearSnapshots()
{
    std::fill(std::begin(m_issuedRegs), std::end(m_issuedRegs), RegSnapshot{});
    std::fill(std::begin(m_returnedRegs), std::end(m_returnedRegs), RegSnapshot{});
}

void CHdvx::RefuseLockedDrive()
{
    screen::ShowErrorBox({" This drive is in the security locked mode,",
                          " Please unlock the drive, disable security, and",
                          " continue diagnostic testing."});
}

// 1 when the user accepted the COMPREHENSIVE TEST.
uint8_t CHdvx::RunQuickStage(uint8_t position, TestFlowFlags& flags)
{
    DriveRecord& drive = m_driveTable[position];
    flags.comprehensiveResult = 0;
    flags.restorationResult = 0;
    // Marked before the run and taken back on abort, so an aborted quick test leaves the drive
    // marked as untested.
    drive.tested = 1;
    flags.quickResult = RunQuickTest(position);
    if (m_userAbort) {
        platform::Observer().TestAborted(position);
        drive.tested = 0;
        return 0;
    }
    // This may turn quickResult to 0 although the test itself ran through, so the flag is read
    // only after this call.
    RecordQuickOutcome(position, flags);
    ComputeTestTimes(m_quickStart, m_quickEnd, m_quickElapsed);
    if (!SaveRecord(position)) {
        // The second RecordResult replaces the code just recorded, here with 0xA198, as 152 is
        // 0x98.
        RecordResult(position, 0, resultcode::kQuickFailed, resultcode::kSaveRecordFailed);
        notice::Show(notice::kSaveFailed, drive);
        return 0;
    }
    if (!flags.quickResult) {
        notice::Show(notice::kQuickFailed, drive);
        return 0;
    }
    if (m_badBlockWarning == 1) {
        // Zero is the answer no. The warning code 0xD202 then stands as the result and the
        // COMPREHENSIVE TEST is not offered.
        if (!notice::Show(notice::kQuickBadBlock, drive)) {
            notice::Show(notice::kRestorationDeclined, drive);
            return 0;
        }
        flags.restorationResult = RestoreBadBlocks();
        if (!flags.restorationResult) {
            RecordResult(position, 0, resultcode::kQuickRestoreFailed, resultcode::kRestoreFailed);
            notice::Show(notice::kNotRestored, drive);
            // The new code needs a save of its own, because the first SaveRecord came before the
            // restoration.
            SaveOrReport(position, resultcode::kQuickRestoreFailed);
            return 0;
        }
    }
    flags.restoredInQuick = m_badBlockWarning == 1 && flags.restorationResult ? 1 : 0;
    ClearPhaseState();
    if (notice::OfferComprehensiveTest(flags.restoredInQuick, m_compMinutes, drive)) {
        return 1;
    }
    if (flags.restoredInQuick) {
        RecordResult(position, 1, resultcode::kQuickRestored, resultcode::kBadBlocksRestored);
        notice::Show(notice::kQuickOnlyRestored, drive);
        SaveOrReport(position, resultcode::kQuickRestoreFailed);
    } else {
        notice::Show(notice::kQuickOnly, drive);
    }
    return 0;
}

// A test that ran through passes with no bad block (0xA000), warns with one (0xD202) and fails
// with two or more (0xA101).
void CHdvx::RecordQuickOutcome(uint8_t position, TestFlowFlags& flags)
{
    if (!flags.quickResult) {
        RecordResult(position, 0, resultcode::kQuickFailed, FailureDetail(resultcode::kQuickFailed));
    } else if (m_badBlockCount >= 2) {
        RecordResult(position, 0, resultcode::kQuickFailed, resultcode::kTooManyBadBlocks);
        flags.quickResult = 0;
    } else if (m_badBlockCount == 1) {
        // Set before RecordResult, which then gives verdict 2 instead of a pass.
        m_badBlockWarning = 1;
        RecordResult(position, 1, resultcode::kQuickWarning, resultcode::kToleratedBadBlocks);
    } else {
        RecordResult(position, 1, resultcode::kQuickPassed, resultcode::kPassed);
    }
}

void CHdvx::RunComprehensiveStage(uint8_t position, TestFlowFlags& flags)
{
    const DriveRecord& drive = m_driveTable[position];
    flags.comprehensiveResult = RunComprehensiveTest(position);
    // Unlike an aborted quick test, this leaves the tested flag alone, and no outcome of the
    // second test is recorded.
    if (m_userAbort) {
        platform::Observer().TestAborted(position);
        return;
    }
    RecordComprehensiveOutcome(position, flags);
    ComputeTestTimes(m_compStart, m_compEnd, m_compElapsed);
    if (!SaveRecord(position)) {
        RecordResult(position, 0, resultcode::kCompFailed, resultcode::kSaveRecordFailed);
        notice::Show(notice::kSaveFailed, drive);
        return;
    }
    // With the test passed, the warning means one to four bad blocks; in the other cases
    // RecordComprehensiveOutcome has left the warning or comprehensiveResult at 0.
    if (m_badBlockWarning == 1 && flags.comprehensiveResult) {
        if (!notice::Show(notice::kComprehensiveBadBlocks, drive)) {
            notice::Show(notice::kRestorationDeclined, drive);
            return;
        }
        flags.restorationResult = RestoreBadBlocks();
        if (flags.restorationResult) {
            ClearPhaseState();
            RecordResult(position, 1, resultcode::kCompRestored, resultcode::kBadBlocksRestored);
            notice::Show(notice::kComprehensiveRestored, drive);
        } else {
            RecordResult(position, 0, resultcode::kCompRestoreFailed, resultcode::kRestoreFailed);
            notice::Show(notice::kNotRestored, drive);
        }
        // Saves the result of either branch; if that fails, the code becomes 0xE198 even after a
        // successful restoration.
        SaveOrReport(position, resultcode::kCompRestoreFailed);
        return;
    }
    if (flags.comprehensiveResult && flags.restoredInQuick) {
        notice::Show(notice::kComprehensivePassedRestored, drive);
    } else if (flags.comprehensiveResult) {
        notice::Show(notice::kComprehensivePassed, drive);
    } else {
        notice::Show(notice::kComprehensiveFailed, drive);
    }
}

// A warning still set from the quick stage lowers the limit: then one bad block fails the test.
// Without it, four blocks give the warning 0xE202 and five the failure 0xB101.
void CHdvx::RecordComprehensiveOutcome(uint8_t position, TestFlowFlags& flags)
{
    if (!flags.comprehensiveResult) {
        RecordResult(position, 0, resultcode::kCompFailed, FailureDetail(resultcode::kCompFailed));
    } else if ((m_badBlockWarning == 1 && m_badBlockCount >= 1) ||
               m_badBlockCount >= kComprehensiveBadBlockLimit) {
        // Cleared first, so that RecordResult gives the verdict fail rather than done.
        m_badBlockWarning = 0;
        RecordResult(position, 0, resultcode::kCompFailed, resultcode::kTooManyBadBlocks);
        flags.comprehensiveResult = 0;
    } else if (m_badBlockCount >= 1) {
        m_badBlockWarning = 1;
        RecordResult(position, 1, resultcode::kCompWarning, resultcode::kToleratedBadBlocks);
    } else {
        // A run without bad blocks ends a warning from the quick stage, so the verdict is a pass.
        m_badBlockWarning = 0;
        RecordResult(position, 1, resultcode::kCompPassed, resultcode::kPassed);
    }
}

// A record that could not be saved turns the outcome into a failure of the
// step that tried to save it.
void CHdvx::SaveOrReport(uint8_t position, uint8_t stage)
{
    // There is one attempt only: the replacement code stays in the drive table and is not saved
    // again.
    if (!SaveRecord(position)) {
        RecordResult(position, 0, stage, resultcode::kSaveRecordFailed);
        notice::Show(notice::kSaveFailed, m_driveTable[position]);
    }
}
