/*
 * Runs the long test as two steps in a fixed order, a scan of the whole drive and then a SMART
 * check. Each step marks its screen row as running, does its work and marks the row done, after
 * which an abort may end the test. A result of 0 means that a step failed, with m_phase telling
 * which one; 1 covers a pass and an abort alike.
 */
#include "app/chdvx.h"
#include "app/run_codes.h"
#include "diagnostics/smart_verdict.h"
#include "diagnostics/test_screen.h"
#include "platform/run_observer.h"

namespace {

enum ComprehensiveItem : uint8_t {
    kItemAllScan,
    kItemPostSmart,
    kComprehensiveItemCount,
};

constexpr const char* kComprehensiveLabels[kComprehensiveItemCount] = {
    "Media Scan for All Area",
    "Post-SMART Check",
};

constexpr uint8_t kIntroRow = 12;
constexpr uint8_t kFirstItemRow = 14;

// The items count from 0, so kItemPostSmart, which is 1, stands on row 15.
uint8_t RowOf(ComprehensiveItem item) { return static_cast<uint8_t>(kFirstItemRow + item); }

}  // namespace

uint8_t CHdvx::RunComprehensiveTest(uint8_t position)
{
    platform::Observer().TestStarted(position, platform::ObservedTest::kComprehensive);
    DrawTestScreen(position, "COMPREHENSIVE TEST", kIntroRow, kComprehensiveLabels,
                   kComprehensiveItemCount, kFirstItemRow, diag::kComprehensiveBarRow);
    StampClock(run::kSlotStart);

    MarkItemRunning(RowOf(kItemAllScan), kComprehensiveLabels[kItemAllScan]);
    // The scan has already passed a failed command to AnalyseFailure, so this branch does not call
    // it again as the SMART branch does.
    if (!ScanAllArea()) {
        StampClock(run::kSlotEnd);
        m_phase = run::kPhaseAllScan;
        return 0;
    }
    MarkItemDone(RowOf(kItemAllScan), kComprehensiveLabels[kItemAllScan]);
    if (AbortBetweenPhases()) {
        return 1;
    }

    MarkItemRunning(RowOf(kItemPostSmart), kComprehensiveLabels[kItemPostSmart]);
    m_smartResult = PostSmartCheck();
    if (diag::PostSmartFailed(m_smartResult)) {
        StampClock(run::kSlotEnd);
        m_phase = run::kPhaseComprehensivePostSmart;
        AnalyseFailure();
        return 0;
    }
    MarkItemDone(RowOf(kItemPostSmart), kComprehensiveLabels[kItemPostSmart]);
    if (AbortBetweenPhases()) {
        return 1;
    }

    StampClock(run::kSlotEnd);
    return 1;
}
