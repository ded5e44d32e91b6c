// CHdvx: the application object. It joins the display operations, the drive
// identification and the SMART checks over the one shared CAta, and holds the
// run state every flow, test and screen works on.
#pragma once

#include <cstdint>

#include "app/run_state.h"
#include "ident/cident.h"
#include "smart/csmart.h"
#include "ui/cdispctl.h"

// Methods hand results to one another largely through members. The identification data describes
// the drive identified last, while m_driveTable keeps a record for each position, so data to be
// kept must be copied before the next drive is identified.
class CHdvx : public CDispCtl, public CIdent, public CSmart {
public:
    // Run state.
    void ClearPhaseState();
    // Clears the converted times of both tests but leaves the raw stamps m_startTime and m_endTime
    // alone.
    void ClearTestTimes();
    void ComputeTestTimes(ClockTime& start, ClockTime& end, ClockTime& elapsed);

    // Result codes.
    void RecordResult(uint8_t position, uint8_t passed, uint8_t stage, uint8_t detail);
    void ComputeCodeSuffix(uint8_t position);
    uint8_t FailureDetail(uint8_t stage);

    // Opening screens, abort question and drive header.
    void ShowTitleBanner();
    uint8_t ShowDisclaimer();
    uint8_t PollAbortKey();
    // Out of line, so that the poll after every command, which almost always
    // finds no key, saves no registers for the question.
    [[gnu::noinline]] uint8_t ConfirmAbort();
    void ShowDriveHeader(uint8_t position);

    // Identification and classification.
    uint8_t ResetAndWait();
    // Can report success and still have set m_userAbort; IdentifyOwnDrive deals with that case.
    uint8_t IdentifyDrive();
    uint8_t RefineFamily();
    uint8_t ReadErrorInfo();
    uint8_t PreSmartCheck();
    uint8_t PostSmartCheck();

    // Survey, interactive flow and automatic mode.
    struct ConfigurationList;
    // Only declared here, so that configuration_list.h can include this header and complete
    // ConfigurationList afterwards.
    struct TestFlowFlags;
    uint8_t RunInteractive();
    // Returns 0 for a pass; other values say why the run stopped or what failed.
    uint16_t RunAutomatic(uint8_t runMode);
    uint8_t AllocConfiguration(ConfigurationList& list);
    // Also frees the test buffers, which AllocConfiguration does not allocate.
    void FreeConfiguration(ConfigurationList& list);
    void SurveyDrives(ConfigurationList& list);
    void ShowSurveyScreen();
    uint8_t ProbeDrive(uint8_t position);
    uint8_t IdentifyOwnDrive();
    void EnterDrive(ConfigurationList& list, uint8_t position, uint8_t present);
    void ShowNoDriveWarning();
    void RefreshListLine(ConfigurationList& list);
    void ShowConfigurationScreen(const ConfigurationList& list);
    uint8_t ConfirmQuit();
    void RefuseDrive(uint8_t kind);
    void TestSelectedDrive(uint8_t position);
    uint8_t PrepareTestDrive(uint8_t position);
    void ReportLostDrive(uint8_t position);
    void ClearSnapshots();
    void RefuseLockedDrive();
    uint8_t RunQuickStage(uint8_t position, TestFlowFlags& flags);
    void RecordQuickOutcome(uint8_t position, TestFlowFlags& flags);
    void RunComprehensiveStage(uint8_t position, TestFlowFlags& flags);
    void RecordComprehensiveOutcome(uint8_t position, TestFlowFlags& flags);
    void SaveOrReport(uint8_t position, uint8_t stage);
    uint16_t TestDriveZero(uint8_t runMode);
    // Sixteen bits wide because its success marker, 0xFFFF, lies outside the eight-bit detail
    // codes.
    uint16_t CheckDriveZero();

    // Test runner, phases, sequences, failure analysis and restoration.
    uint8_t RunQuickTest(uint8_t position);
    uint8_t RunComprehensiveTest(uint8_t position);
    uint8_t RestoreBadBlocks();
    void DrawTestScreen(uint8_t position, const char* title, uint8_t introRow, const char* const* labels,
                        uint8_t itemCount, uint8_t firstItemRow, uint8_t barRow);
    void MarkItemRunning(uint8_t row, const char* label);
    void MarkItemDone(uint8_t row, const char* label);
    void PaintProgressCell(uint8_t column, uint8_t row);
    uint8_t AbortInsidePhase();
    uint8_t AbortBetweenPhases();
    static uint32_t ProgressMegabytes(uint32_t lba);
    void SetLbaCommand(uint8_t command, uint32_t lba, uint16_t count);
    uint8_t IssueLbaCommand(uint8_t protocol);
    uint8_t SetFeature(uint8_t subcommand, uint8_t count);
    void StampClock(uint8_t slot);
    static uint8_t FromBcd(uint8_t value);
    static int32_t ClockToSeconds(RtcDate date, RtcTime time);
    uint8_t BufferTest();
    uint8_t ScanOuterArea();
    uint8_t ScanInnerArea();
    uint8_t ScanAllArea();
    uint8_t SeekTest();
    enum SnapshotKind : uint8_t { kSnapshotIssued = 0, kSnapshotReturned = 1 };
    uint8_t AnalyseFailure();
    RegSnapshot TakeSnapshot(SnapshotKind kind);
    bool KeptInThisTest(const RegSnapshot& returned);
    uint32_t FailedLba();

    // On-drive test record.
    void ComputeDriveMap();
    uint8_t SaveRecord(uint8_t position);
    uint8_t WriteTestRecord(uint8_t position);

    // Owned by this object and indexed by drive position. It is allocated by AllocConfiguration or
    // RunAutomatic and set back to null when released, so it is valid only during a run.
    DriveRecord* m_driveTable = nullptr;
    // Set when the user confirms quitting. IdentifyOwnDrive clears it for a moment and then merges
    // the earlier value back, so an abort is not lost there.
    uint8_t m_userAbort = 0;
    uint8_t m_smartResult = 0;
    uint8_t m_failClass = 0;
    // One flag for the whole application, not one per drive. The value 1 makes the list show DONE
    // in place of PASS or FAIL.
    uint8_t m_badBlockWarning = 0;
    uint16_t m_compMinutes = 0;
    RtcDate m_startDate{};
    RtcDate m_endDate{};
    RtcDate m_recordDate{};
    // The raw stamps are in BCD and serve whichever test ran last; ComputeTestTimes turns them
    // into the ClockTime members below.
    RtcTime m_startTime{};
    RtcTime m_endTime{};
    RtcTime m_recordTime{};
    // Set by TestDriveZero when the capacity exceeds the largest 28-bit address.
    uint8_t m_lba48 = 0;
    // Two or more controllers switch the configuration screen to its taller list.
    uint16_t m_controllerCount = 0;
    // Issued and returned registers have ten slots each, so no more than ten snapshots of a kind
    // fit.
    RegSnapshot m_issuedRegs[10] = {};
    RegSnapshot m_returnedRegs[10] = {};
    uint8_t m_phase = 0;
    uint8_t m_snapshotCount = 0;
    // Counts for one test at a time; ClearPhaseState zeroes it together with m_phase.
    uint8_t m_badBlockCount = 0;
    uint16_t m_driveMap = 0;
    ClockTime m_quickStart{};
    ClockTime m_quickEnd{};
    ClockTime m_quickElapsed{};
    ClockTime m_compStart{};
    ClockTime m_compEnd{};
    ClockTime m_compElapsed{};
    uint8_t m_senseKeyIndex = 0;
    uint8_t m_senseCodeIndex = 0;
    uint8_t m_logAddress = 0;
};

extern CHdvx theApp;
