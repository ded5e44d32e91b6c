/*
 * Runs the unattended mode, which tests drive 0 alone and turns the outcome into an exit code.
 * RunAutomatic owns the buffers and a small drive table; it calls CheckDriveZero first and goes on
 * to TestDriveZero only when that returns kDriveUsable. The tests leave the abort flag and the
 * bad-block count in CHdvx members, so these are read straight after each test and before the next
 * one starts. Once both allocations have succeeded, all results pass through the same release code
 * at the end of RunAutomatic.
 */
#include <cstring>
#include <memory>

#include "app/chdvx.h"
#include "app/configuration_list.h"
#include "app/observed_drive.h"
#include "app/program_entry.h"
#include "app/result_codes.h"
#include "app/run_limits.h"
#include "app/screen_parts.h"
#include "ata/ata_regs.h"
#include "platform/platform.h"
#include "platform/run_observer.h"

namespace {

constexpr uint16_t kAutomaticPositions = 4;

// Exit codes besides the detail codes of recorded outcomes.
constexpr uint16_t kExitPassed = 0;
constexpr uint16_t kExitDriveUnusable = 240;
constexpr uint16_t kExitOtherSupplier = 241;
constexpr uint16_t kExitUnsupportedModel = 242;
constexpr uint16_t kExitQuickAborted = 243;
constexpr uint16_t kExitComprehensiveAborted = 244;
constexpr uint16_t kExitNoMemory = 246;
// Not an exit code: drive 0 can be tested.
constexpr uint16_t kDriveUsable = 0xFFFF;

// Records drive 0's outcome of a test and returns its exit code. A bad block
// fails the automatic mode: passed is then cleared.
uint16_t RecordOutcome(CHdvx& app, uint8_t& passed, uint8_t failedStage, uint8_t passedStage)
{
    if (!passed) {
        const uint8_t detail = app.FailureDetail(failedStage);
        app.RecordResult(0, 0, failedStage, detail);
        return detail;
    }
    // Reached only when the test itself reported a pass. With one counted block, quick arrives as
    // 1 and leaves as 0, so TestDriveZero stops before the comprehensive test.
    if (app.m_badBlockCount >= 1) {
        app.RecordResult(0, 0, failedStage, resultcode::kTooManyBadBlocks);
        passed = 0;
        return resultcode::kTooManyBadBlocks;
    }
    app.RecordResult(0, 1, passedStage, resultcode::kPassed);
    return kExitPassed;
}

void ObserveDriveZero(const CHdvx& app, platform::ObservedKind kind)
{
    platform::Observer().DriveFound(observed::DriveFacts(app, 0, kind));
}

}  // namespace

uint16_t CHdvx::RunAutomatic(uint8_t runMode)
{
    ShowTitleBanner();
    if (!AllocBuffers(runlimits::kReadBufferBytes, runlimits::kWriteBufferBytes)) {
        return kExitNoMemory;
    }
    m_driveTable =
        static_cast<DriveRecord*>(platform::Allocate(kAutomaticPositions * sizeof(DriveRecord)));
    // The buffers already exist here, so this exit has to give them back itself.
    if (m_driveTable == nullptr) {
        FreeBuffers();
        return kExitNoMemory;
    }
    // The allocation is raw memory; the records must be constructed before a field is read or
    // assigned.
    std::uninitialized_value_construct_n(m_driveTable, kAutomaticPositions);

    uint16_t exitCode = CheckDriveZero();
    // The marker 0xFFFF cannot be mistaken for a detail code, because those fit in eight bits.
    if (exitCode == kDriveUsable) {
        exitCode = TestDriveZero(runMode);
    }

    platform::Release(m_driveTable);
    m_driveTable = nullptr;
    FreeBuffers();
    return exitCode;
}

// kDriveUsable, or the exit code that says why drive 0 cannot be tested.
uint16_t CHdvx::CheckDriveZero()
{
    ClearSnapshots();
    // Starts at 1: entry 0 is filled at the end of this method, once drive 0 has passed the
    // checks.
    for (uint16_t i = 1; i < kAutomaticPositions; ++i) {
        m_driveTable[i].kind = configlist::kKindNoDrive;
    }
    m_timeoutSec = runlimits::kSurveyTimeoutSec;
    if (PeekKey() != 0) {
        ReadKeyWord();
    }
    ScanControllers();
    SelectDrive(0);
    // Both command bases must match although only drive 0 is tested. This exit reports nothing to
    // the observer, unlike those below.
    if (m_cmdBase[0] != ata::kPrimaryCommandBase || m_cmdBase[1] != ata::kSecondaryCommandBase) {
        return kExitDriveUnusable;
    }
    m_controllerCount = 1;
    if (!ResetAndWait() || !IdentifyOwnDrive()) {
        ObserveDriveZero(*this, platform::ObservedKind::kNoDrive);
        return kExitDriveUnusable;
    }
    if (!configlist::HasMakerName(m_model)) {
        ObserveDriveZero(*this, platform::ObservedKind::kOtherSupplier);
        return kExitOtherSupplier;
    }
    RefineFamily();
    // RefineFamily leaves its verdict in m_otherSupplier, so it has to run first. The maker's name
    // has already matched, so a set flag here means an unsupported model, not a foreign drive.
    if (m_otherSupplier) {
        ObserveDriveZero(*this, platform::ObservedKind::kNotSupported);
        return kExitUnsupportedModel;
    }
    ObserveDriveZero(*this, platform::ObservedKind::kSupported);
    DriveRecord& drive = m_driveTable[0];
    drive.kind = configlist::kKindSupported;
    std::memcpy(drive.model, m_model, sizeof drive.model);
    std::memcpy(drive.serial, m_serial, sizeof drive.serial);
    std::memcpy(drive.firmware, m_firmware, sizeof drive.firmware);
    return kDriveUsable;
}

// No bad block is tolerated and none is restored; the record is saved after
// each test.
uint16_t CHdvx::TestDriveZero(uint8_t runMode)
{
    // Replaces the survey time limit that CheckDriveZero left in force.
    m_timeoutSec = runlimits::kTestTimeoutSec;
    FlushKeys();
    screen::DrawDesktop(screen::kDesktopAboveStatus);
    screen::DrawStatusLine();

    ClearTestTimes();
    ClearPhaseState();
    m_driveTable[0].tested = 1;
    m_snapshotCount = 0;
    m_failClass = 0;
    m_badBlockWarning = 0;
    m_userAbort = 0;
    m_lba48 = m_capacity > runlimits::kLargest28BitLba ? 1 : 0;

    uint8_t quick = RunQuickTest(0);
    // An abort is handled before the outcome is looked at: nothing is recorded, timed or saved for
    // the interrupted test.
    if (m_userAbort) {
        platform::Observer().TestAborted(0);
        return kExitQuickAborted;
    }
    uint16_t exitCode = RecordOutcome(*this, quick, resultcode::kQuickFailed, resultcode::kQuickPassed);
    ComputeTestTimes(m_quickStart, m_quickEnd, m_quickElapsed);
    if (!SaveRecord(0)) {
        return resultcode::kSaveRecordFailed;
    }
    // Tested only after saving, so a failed quick test is written to the record too. The flag may
    // have been cleared by RecordOutcome because of a bad block.
    if (!quick) {
        return exitCode;
    }
    if (runMode != kRunQuickThenComprehensive) {
        return kExitPassed;
    }

    // Phase and bad-block count belong to a single test and start afresh; the snapshot count and
    // failure class are not reset again here.
    ClearPhaseState();
    uint8_t comprehensive = RunComprehensiveTest(0);
    if (m_userAbort) {
        platform::Observer().TestAborted(0);
        return kExitComprehensiveAborted;
    }
    exitCode = RecordOutcome(*this, comprehensive, resultcode::kCompFailed, resultcode::kCompPassed);
    ComputeTestTimes(m_compStart, m_compEnd, m_compElapsed);
    if (!SaveRecord(0)) {
        RecordResult(0, 0, resultcode::kCompFailed, resultcode::kSaveRecordFailed);
        return resultcode::kSaveRecordFailed;
    }
    return comprehensive ? kExitPassed : exitCode;
}
