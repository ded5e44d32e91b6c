// The fixture of the phase tests: the application on the shared simulated PC
// (tests/support), prepared as a test leaves it without identifying the
// drive: timeout, capacity, addressing form, sense indexes and a one-entry
// drive table; and every command with the bar row as it stood when the
// command ended.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/chdvx.h"
#include "tests/support/app_pc.h"
#include "tests/support/screen_cells.h"

namespace phasepc {

inline constexpr uint16_t kF10 = support::kKeyF10;
inline constexpr uint16_t kEnter = support::kKeyEnter;
inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kLetterS = 0x1F73;

using support::Cell;

// A drive of the given size; 48-bit addressing when it needs it.
inline sim::DriveConfig Drive(uint64_t sectors, std::vector<sim::SectorFault> faults = {})
{
    sim::DriveConfig config;
    config.model = "KORVANE KD50080AT";
    config.serial = "KV0PHASE01";
    config.sectorCount = sectors;
    config.lba48 = sectors > 0x0FFFFFFF;
    config.sectorFaults = std::move(faults);
    return config;
}

inline sim::SectorFault BadSector(uint64_t lba)
{
    sim::SectorFault fault;
    fault.lba = lba;
    return fault;
}

inline sim::MachineDescription PhaseMachine(const sim::DriveConfig& drive, const sim::ClockStart& clock)
{
    sim::MachineDescription description = support::LegacyMachine(drive);
    description.clock = clock;
    return description;
}

// A command as it ended: its LBA and sector count, and the cells of the bar
// row at that moment (painted between commands).
struct Traced {
    sim::IdeCommandEvent event;
    uint32_t lba;
    uint32_t count;
    std::array<Cell, 80> barRow;
};

class PhasePc : public support::AppPc {
public:
    explicit PhasePc(const sim::DriveConfig& drive, uint8_t barRow = 19,
                     const sim::ClockStart& clock = {})
        : AppPc(PhaseMachine(drive, clock)), m_cells(console.Headless().Cells()), m_barRow(barRow)
    {
        machine.SetCommandObserver([this](const sim::DrivePlace& place, const sim::IdeCommandEvent& e) {
            commands.emplace_back(e, place);
            Record(e);
        });
        app->m_driveTable = driveTable.data();
        app->m_timeoutSec = 60;
        app->m_capacity = static_cast<uint32_t>(drive.sectorCount);
        app->m_lba48 = drive.sectorCount > 0x0FFFFFFF ? 1 : 0;
        app->m_senseKeyIndex = static_cast<uint8_t>(drive.errorInfo.senseKeyIndex);
        app->m_senseCodeIndex = static_cast<uint8_t>(drive.errorInfo.senseCodeIndex);
    }

    Cell At(int x, int y) const { return support::CellIn(m_cells, x, y); }

    std::vector<const Traced*> WithOpcode(uint8_t opcode) const
    {
        std::vector<const Traced*> found;
        for (const Traced& t : trace) {
            if (t.event.regs.command == opcode) found.push_back(&t);
        }
        return found;
    }

    // Progress cells (a blank in 0x99) among columns first..last of a row.
    int PaintedCells(int row, int first, int last) const
    {
        int painted = 0;
        for (int x = first; x <= last; ++x) {
            const Cell cell = At(x, row);
            if (cell.character == ' ' && cell.attribute == 0x99) ++painted;
        }
        return painted;
    }

    std::array<DriveRecord, 1> driveTable{};
    std::vector<Traced> trace;

private:
    void Record(const sim::IdeCommandEvent& e)
    {
        Traced t{e, 0, 0, {}};
        const sim::AtaCmdRegs& r = e.regs;
        const bool ext = r.command == ata::kCmdReadVerifyExt || r.command == ata::kCmdReadSectorsExt ||
                         r.command == ata::kCmdWriteSectorsExt;
        if (ext) {
            t.lba = uint32_t{r.lbaLowHob} << 24 | uint32_t{r.lbaHigh} << 16 | uint32_t{r.lbaMid} << 8 |
                    r.lbaLow;
            const uint32_t count = uint32_t{r.countHob} << 8 | r.count;
            t.count = count == 0 ? 65536 : count;
        } else {
            t.lba = uint32_t{r.device & 0x0Fu} << 24 | uint32_t{r.lbaHigh} << 16 |
                    uint32_t{r.lbaMid} << 8 | r.lbaLow;
            t.count = r.count == 0 ? 256 : r.count;
        }
        for (int x = 1; x <= 80; ++x) {
            t.barRow[static_cast<std::size_t>(x - 1)] = At(x, m_barRow);
        }
        trace.push_back(t);
    }

    const uint8_t* m_cells;
    uint8_t m_barRow;
};

// Progress cells among columns first..last of a traced bar row.
inline int PaintedIn(const Traced& t, int first, int last)
{
    int painted = 0;
    for (int x = first; x <= last; ++x) {
        const Cell cell = t.barRow[static_cast<std::size_t>(x - 1)];
        if (cell.character == ' ' && cell.attribute == 0x99) ++painted;
    }
    return painted;
}

}  // namespace phasepc
