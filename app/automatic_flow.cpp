#include <cstring>
#include <memory>

#include "app/chdvx.h"
#include "app/configuration_list.h"
#include "app/program_entry.h"
#include "app/result_codes.h"
#include "app/screen_parts.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kReadBufferBytes = 65536;
constexpr uint32_t kWriteBufferBytes = 32768;
constexpr uint16_t kAutomaticPositions = 4;
constexpr uint16_t kSurveyTimeoutSec = 2;
constexpr uint16_t kTestTimeoutSec = 60;
constexpr uint32_t kLargest28BitLba = 0x0FFFFFFF;
constexpr uint16_t kLegacyPrimaryBase = 0x1F0;
constexpr uint16_t kLegacySecondaryBase = 0x170;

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

}  // namespace

uint16_t CHdvx::RunAutomatic(uint8_t runMode)
{
    ShowTitleBanner();
    if (!AllocBuffers(kReadBufferBytes, kWriteBufferBytes)) {
        return kExitNoMemory;
    }
    m_driveTable =
        static_cast<DriveRecord*>(platform::Allocate(kAutomaticPositions * sizeof(DriveRecord)));
    if (m_driveTable == nullptr) {
        FreeBuffers();
        return kExitNoMemory;
    }
    std::uninitialized_value_construct_n(m_driveTable, kAutomaticPositions);

    uint16_t exitCode = CheckDriveZero();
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
    for (uint16_t i = 1; i < kAutomaticPositions; ++i) {
        m_driveTable[i].kind = configlist::kKindNoDrive;
    }
    m_timeoutSec = kSurveyTimeoutSec;
    if (PeekKey() != 0) {
        ReadKeyWord();
    }
    ScanControllers();
    SelectDrive(0);
    if (m_cmdBase[0] != kLegacyPrimaryBase || m_cmdBase[1] != kLegacySecondaryBase) {
        return kExitDriveUnusable;
    }
    m_controllerCount = 1;
    if (!ResetAndWait() || !IdentifyOwnDrive()) {
        return kExitDriveUnusable;
    }
    if (!configlist::HasMakerName(m_model)) {
        return kExitOtherSupplier;
    }
    RefineFamily();
    if (m_otherSupplier) {
        return kExitUnsupportedModel;
    }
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
    m_timeoutSec = kTestTimeoutSec;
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
    m_lba48 = m_capacity > kLargest28BitLba ? 1 : 0;

    uint8_t quick = RunQuickTest(0);
    if (m_userAbort) {
        return kExitQuickAborted;
    }
    uint16_t exitCode = kExitPassed;
    if (!quick) {
        exitCode = FailureDetail(resultcode::kQuickFailed);
        RecordResult(0, 0, resultcode::kQuickFailed, static_cast<uint8_t>(exitCode));
    } else if (m_badBlockCount >= 1) {
        RecordResult(0, 0, resultcode::kQuickFailed, resultcode::kTooManyBadBlocks);
        exitCode = resultcode::kTooManyBadBlocks;
        quick = 0;
    } else {
        RecordResult(0, 1, resultcode::kQuickPassed, resultcode::kPassed);
    }
    ComputeTestTimes(m_quickStart, m_quickEnd, m_quickElapsed);
    if (!SaveRecord(0)) {
        return resultcode::kSaveRecordFailed;
    }
    if (!quick) {
        return exitCode;
    }
    if (runMode != kRunQuickThenComprehensive) {
        return kExitPassed;
    }

    ClearPhaseState();
    uint8_t comprehensive = RunComprehensiveTest(0);
    if (m_userAbort) {
        return kExitComprehensiveAborted;
    }
    if (!comprehensive) {
        exitCode = FailureDetail(resultcode::kCompFailed);
        RecordResult(0, 0, resultcode::kCompFailed, static_cast<uint8_t>(exitCode));
    } else if (m_badBlockCount >= 1) {
        RecordResult(0, 0, resultcode::kCompFailed, resultcode::kTooManyBadBlocks);
        exitCode = resultcode::kTooManyBadBlocks;
        comprehensive = 0;
    } else {
        RecordResult(0, 1, resultcode::kCompPassed, resultcode::kPassed);
    }
    ComputeTestTimes(m_compStart, m_compEnd, m_compElapsed);
    if (!SaveRecord(0)) {
        RecordResult(0, 0, resultcode::kCompFailed, resultcode::kSaveRecordFailed);
        return resultcode::kSaveRecordFailed;
    }
    return comprehensive ? kExitPassed : exitCode;
}
