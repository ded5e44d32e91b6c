// The three media scans: READ VERIFY over a range of the drive in blocks of
// 256 sectors, bad blocks kept by the failure analysis, progress painted on
// the scan's share of the bar.
#include <algorithm>

#include "app/chdvx.h"
#include "app/run_codes.h"
#include "diagnostics/test_screen.h"

namespace {

constexpr uint32_t kBlockSectors = 256;
constexpr uint32_t kOuterAreaSectors = 307200;
constexpr uint32_t kInnerAreaSectors = 102400;
constexpr uint32_t kOuterStepMegabytes = 15;
constexpr uint32_t kInnerStepMegabytes = 5;
constexpr uint32_t kAllAreaRoundMegabytes = 1000;

enum class PollPoint { kBeforeCommand, kAfterCommand };

struct ScanSetting {
    uint32_t firstLba;
    // The scan ends once the next start LBA reaches this.
    uint32_t endLba;
    PollPoint poll;
    uint8_t phase;
};

// One cell each time the megabytes scanned beyond the base reach the next
// threshold, thresholds one step apart and at most the limit. Without a step
// (a drive too small for whole steps) the cells follow the share of the
// drive scanned instead.
class ScanProgress {
public:
    ScanProgress(CHdvx& app, uint8_t row, uint8_t column, uint8_t cells, uint32_t baseMegabytes,
                 uint32_t step, uint32_t limit)
        : m_app(app),
          m_row(row),
          m_column(column),
          m_cells(cells),
          m_base(baseMegabytes),
          m_step(step),
          m_limit(limit),
          m_next(step)
    {
    }

    void Update(uint32_t lba)
    {
        if (m_step == 0) {
            const uint64_t due = uint64_t{lba} * m_cells / m_app.m_capacity;
            while (m_painted < due) PaintNext();
            return;
        }
        const int64_t value = int64_t{CHdvx::ProgressMegabytes(lba)} - m_base;
        if (value >= m_next && m_next <= m_limit) {
            PaintNext();
            m_next += m_step;
        }
    }

private:
    void PaintNext()
    {
        if (m_painted == m_cells) return;
        m_app.PaintProgressCell(static_cast<uint8_t>(m_column + m_painted), m_row);
        ++m_painted;
    }

    CHdvx& m_app;
    uint8_t m_row;
    uint8_t m_column;
    uint8_t m_cells;
    int64_t m_base;
    int64_t m_step;
    int64_t m_limit;
    int64_t m_next;
    uint8_t m_painted = 0;
};

uint8_t RunScan(CHdvx& app, const ScanSetting& setting, ScanProgress& progress)
{
    const uint32_t capacity = app.m_capacity;
    if (capacity == 0) {
        app.m_phase = setting.phase;
        app.m_failClass = run::kFailOther;
        return 0;
    }
    const uint8_t command = app.m_lba48 ? ata::kCmdReadVerifyExt : ata::kCmdReadVerify;
    uint32_t lba = setting.firstLba;
    while (lba < setting.endLba) {
        if (setting.poll == PollPoint::kBeforeCommand && app.AbortInsidePhase()) return 1;
        const uint32_t count = std::min(kBlockSectors, capacity - lba);
        app.SetLbaCommand(command, lba, static_cast<uint16_t>(count));
        if (app.IssueLbaCommand(kProtocolNonData)) {
            lba += count;
        } else {
            app.m_phase = setting.phase;
            const uint32_t bad = app.FailedLba();
            if (!app.AnalyseFailure()) return 0;
            if (bad >= capacity - 1) return 1;
            lba = bad + 1;
        }
        if (setting.poll == PollPoint::kAfterCommand && app.AbortInsidePhase()) return 1;
        progress.Update(lba);
    }
    return 1;
}

}  // namespace

// On a drive smaller than the outer area the scan covers the whole drive.
uint8_t CHdvx::ScanOuterArea()
{
    const ScanSetting setting{0, std::min(kOuterAreaSectors, m_capacity), PollPoint::kBeforeCommand,
                              run::kPhaseOuterScan};
    ScanProgress progress(*this, diag::kQuickBarRow, diag::kOuterFirstColumn, diag::kCellsPerQuickPhase,
                          0, kOuterStepMegabytes, UINT32_MAX);
    return RunScan(*this, setting, progress);
}

// On a drive smaller than the inner area the scan starts at LBA 0.
uint8_t CHdvx::ScanInnerArea()
{
    const uint32_t first = m_capacity > kInnerAreaSectors ? m_capacity - kInnerAreaSectors : 0;
    const ScanSetting setting{first, m_capacity, PollPoint::kBeforeCommand, run::kPhaseInnerScan};
    ScanProgress progress(*this, diag::kQuickBarRow, diag::kInnerFirstColumn, diag::kCellsPerQuickPhase,
                          ProgressMegabytes(first), kInnerStepMegabytes, UINT32_MAX);
    return RunScan(*this, setting, progress);
}

uint8_t CHdvx::ScanAllArea()
{
    const ScanSetting setting{0, m_capacity, PollPoint::kAfterCommand, run::kPhaseAllScan};
    const uint32_t rounded =
        ProgressMegabytes(m_capacity) / kAllAreaRoundMegabytes * kAllAreaRoundMegabytes;
    ScanProgress progress(*this, diag::kComprehensiveBarRow, diag::kAllAreaFirstColumn,
                          diag::kCellsOfAllArea, 0, rounded / diag::kCellsOfAllArea, rounded);
    return RunScan(*this, setting, progress);
}
