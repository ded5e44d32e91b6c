#include "diagnostics/quick_test.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/chdvx.h"
#include "app/run_codes.h"
#include "diagnostics/smart_verdict.h"
#include "diagnostics/test_screen.h"
#include "platform/run_observer.h"

namespace diag {

uint16_t EstimateComprehensiveMinutes(uint32_t capacityMegabytes, int32_t outerScanSeconds)
{
    constexpr double kOuterAreaMegabytes = 150.0;
    constexpr double kSecondsPerMinute = 60.0;
    constexpr double kRoundUpFrom = 0.5;
    constexpr double kMaxMinutes = std::numeric_limits<uint16_t>::max();
    // 64-bit: a 2 TB drive times a slow outer scan overflows 32 bits.
    const int64_t seconds = outerScanSeconds < 0 ? 0 : outerScanSeconds;
    const int64_t product = int64_t{capacityMegabytes} * seconds;
    const double x = static_cast<double>(product) / kOuterAreaMegabytes / kSecondsPerMinute;
    double whole = std::floor(x);
    if (x - whole >= kRoundUpFrom) {
        whole += 1.0;
    }
    return static_cast<uint16_t>(std::fmin(whole + 1.0, kMaxMinutes));
}

}  // namespace diag

namespace {

enum QuickItem : uint8_t {
    kItemPreSmart,
    kItemBuffer,
    kItemOuterScan,
    kItemInnerScan,
    kItemSeek,
    kItemPostSmart,
    kQuickItemCount,
};

constexpr const char* kQuickLabels[kQuickItemCount] = {
    "Pre-SMART Check",
    "Buffer Write/Read Test",
    "Media Scan for Outer Area (LBA first 150MB)",
    "Media Scan for Inner Area (LBA last 50MB)",
    "Fundamental Seek Test (Random Seek and Random Read)",
    "Post-SMART Check",
};

constexpr uint8_t kIntroRow = 11;
constexpr uint8_t kFirstItemRow = 12;

uint8_t RowOf(QuickItem item) { return static_cast<uint8_t>(kFirstItemRow + item); }

void BeginItem(CHdvx& app, QuickItem item) { app.MarkItemRunning(RowOf(item), kQuickLabels[item]); }

// Marks a passed item; true when the test is to stop for a user abort.
bool PassItem(CHdvx& app, QuickItem item)
{
    app.MarkItemDone(RowOf(item), kQuickLabels[item]);
    return app.AbortBetweenPhases();
}

// Ends the test at a failed phase. Phases whose operation does not analyse
// its own failures have the drive's error information read here.
uint8_t FailPhase(CHdvx& app, uint8_t phase, bool analyse)
{
    app.StampClock(run::kSlotEnd);
    app.m_phase = phase;
    if (analyse) {
        app.AnalyseFailure();
    }
    return 0;
}

void PaintBufferCells(CHdvx& app)
{
    for (uint8_t i = 0; i < diag::kCellsPerQuickPhase; ++i) {
        app.PaintProgressCell(static_cast<uint8_t>(diag::kBufferFirstColumn + i), diag::kQuickBarRow);
    }
}

// The outer-area scan, timed for the COMPREHENSIVE TEST estimate. Slot 0
// holds the scan's start meanwhile and gets the test's start time back,
// also when the scan fails: the record times the whole test.
enum class OuterScan : uint8_t { kFailed, kAborted, kPassed };

OuterScan TimedOuterScan(CHdvx& app)
{
    const RtcTime testStart = app.m_startTime;
    app.StampClock(run::kSlotStart);
    if (!app.ScanOuterArea()) {
        app.m_startTime = testStart;
        FailPhase(app, run::kPhaseOuterScan, false);
        return OuterScan::kFailed;
    }
    if (PassItem(app, kItemOuterScan)) {
        return OuterScan::kAborted;
    }
    app.StampClock(run::kSlotEnd);
    // Subtracted modulo 2^32: a scan across 2038-01-19 03:14:07, where the
    // signed second count wraps, still took its few seconds.
    const auto end = static_cast<uint32_t>(CHdvx::ClockToSeconds(app.m_endDate, app.m_endTime));
    const auto start = static_cast<uint32_t>(CHdvx::ClockToSeconds(app.m_startDate, app.m_startTime));
    const auto seconds = static_cast<int32_t>(end - start);
    app.m_startTime = testStart;
    app.m_compMinutes =
        diag::EstimateComprehensiveMinutes(CHdvx::ProgressMegabytes(app.m_capacity), seconds);
    return OuterScan::kPassed;
}

}  // namespace

uint8_t CHdvx::RunQuickTest(uint8_t position)
{
    platform::Observer().TestStarted(position, platform::ObservedTest::kQuick);
    DrawTestScreen(position, "QUICK TEST", kIntroRow, kQuickLabels, kQuickItemCount, kFirstItemRow,
                   diag::kQuickBarRow);
    StampClock(run::kSlotStart);

    BeginItem(*this, kItemPreSmart);
    m_smartResult = PreSmartCheck();
    if (diag::PreSmartFailed(m_smartResult)) {
        return FailPhase(*this, run::kPhasePreSmart, true);
    }
    if (PassItem(*this, kItemPreSmart)) {
        return 1;
    }

    BeginItem(*this, kItemBuffer);
    if (!BufferTest()) {
        return FailPhase(*this, run::kPhaseBuffer, true);
    }
    MarkItemDone(RowOf(kItemBuffer), kQuickLabels[kItemBuffer]);
    PaintBufferCells(*this);
    if (AbortBetweenPhases()) {
        return 1;
    }

    BeginItem(*this, kItemOuterScan);
    switch (TimedOuterScan(*this)) {
    case OuterScan::kFailed:
        return 0;
    case OuterScan::kAborted:
        return 1;
    case OuterScan::kPassed:
        break;
    }

    BeginItem(*this, kItemInnerScan);
    if (!ScanInnerArea()) {
        return FailPhase(*this, run::kPhaseInnerScan, false);
    }
    if (PassItem(*this, kItemInnerScan)) {
        return 1;
    }

    BeginItem(*this, kItemSeek);
    if (!SeekTest()) {
        return FailPhase(*this, run::kPhaseSeek, false);
    }
    if (PassItem(*this, kItemSeek)) {
        return 1;
    }

    BeginItem(*this, kItemPostSmart);
    m_smartResult = PostSmartCheck();
    if (diag::PostSmartFailed(m_smartResult)) {
        return FailPhase(*this, run::kPhaseQuickPostSmart, true);
    }
    if (PassItem(*this, kItemPostSmart)) {
        return 1;
    }

    StampClock(run::kSlotEnd);
    return 1;
}
