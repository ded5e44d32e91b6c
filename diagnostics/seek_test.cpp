// The Fundamental Seek Test: 1,000 SEEKs and then 1,000 reads of 64 sectors
// at random LBAs.
#include "app/chdvx.h"
#include "app/run_codes.h"
#include "diagnostics/test_screen.h"
#include "platform/platform.h"

namespace {

constexpr int kCommandsPerHalf = 1000;
constexpr int kCommandsPerCell = 100;
constexpr uint32_t kReadSectors = 64;
constexpr uint32_t kSeekRange = 0x0FFFFFFF - kReadSectors;
constexpr uint8_t kLbaDevice = 0xE0;
constexpr uint8_t kLba28HighNibble = 0x0F;

// Four generator calls, the first giving the lowest byte.
uint32_t RandomLba()
{
    uint32_t value = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        value |= static_cast<uint32_t>(platform::Random() & 0xFF) << shift;
    }
    return value;
}

void LoadSeek(CHdvx& app, uint32_t lba)
{
    app.SetRegs28(0, 0, static_cast<uint8_t>(lba), static_cast<uint8_t>(lba >> 8),
                  static_cast<uint8_t>(lba >> 16),
                  static_cast<uint8_t>(kLbaDevice | ((lba >> 24) & kLba28HighNibble)), ata::kCmdSeek);
}

// The cells of a half at its commands 100, 200, ..., 900; the tenth is
// painted after the last command.
void PaintHalfCell(CHdvx& app, uint8_t firstColumn, int index)
{
    if (index == 0 || index % kCommandsPerCell != 0) return;
    app.PaintProgressCell(static_cast<uint8_t>(firstColumn + index / kCommandsPerCell - 1),
                          diag::kQuickBarRow);
}

void PaintLastCell(CHdvx& app, uint8_t firstColumn)
{
    app.PaintProgressCell(static_cast<uint8_t>(firstColumn + diag::kCellsPerQuickPhase - 1),
                          diag::kQuickBarRow);
}

}  // namespace

// A drive of 64 sectors or fewer holds no 64-sector read; it fails the
// test before any command.
uint8_t CHdvx::SeekTest()
{
    if (m_capacity <= kReadSectors) {
        m_failClass = run::kFailOther;
        return 0;
    }
    const uint32_t readRange = m_capacity - kReadSectors;
    platform::SeedRandom(static_cast<uint32_t>(platform::CalendarTime()));

    const uint32_t seekRange = m_lba48 ? kSeekRange : readRange;
    for (int i = 0; i < kCommandsPerHalf; ++i) {
        LoadSeek(*this, RandomLba() % seekRange);
        if (!Exec28(m_cmdRegs, kProtocolNonData)) {
            m_failClass = run::kFailHardware;
            return 0;
        }
        if (AbortInsidePhase()) return 1;
        PaintHalfCell(*this, diag::kSeekFirstColumn, i);
    }
    PaintLastCell(*this, diag::kSeekFirstColumn);
    if (AbortInsidePhase()) return 1;

    const uint8_t command = m_lba48 ? ata::kCmdReadSectorsExt : ata::kCmdReadSectors;
    for (int j = 0; j < kCommandsPerHalf; ++j) {
        SetLbaCommand(command, RandomLba() % readRange, kReadSectors);
        if (!IssueLbaCommand(kProtocolPioIn)) {
            m_phase = run::kPhaseSeek;
            if (!AnalyseFailure()) return 0;
        }
        if (AbortInsidePhase()) return 1;
        PaintHalfCell(*this, diag::kReadFirstColumn, j);
    }
    PaintLastCell(*this, diag::kReadFirstColumn);
    return 1;
}
