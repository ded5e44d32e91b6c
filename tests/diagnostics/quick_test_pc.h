// The fixture of the sequence tests: the shared simulated PC with the tested
// drive identified and prepared as the flows prepare it, plus readers of
// the test screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/chdvx.h"
#include "tests/support/app_pc.h"
#include "tests/support/screen_cells.h"

namespace testpc {

inline sim::MachineDescription ClockedMachine(const sim::DriveConfig& drive,
                                              const sim::ClockStart& clock)
{
    sim::MachineDescription description = support::LegacyMachine(drive);
    description.clock = clock;
    return description;
}

class SequencePc {
public:
    explicit SequencePc(const sim::DriveConfig& drive, const sim::ClockStart& clock = {})
        : pc(ClockedMachine(drive, clock))
    {
        CHdvx& app = *pc.app;
        app.m_driveTable = table;
        app.m_controllerCount = 1;
        table[0].kind = 0;
        std::strncpy(table[0].model, drive.model.c_str(), 40);
        std::strncpy(table[0].serial, drive.serial.c_str(), 20);
        std::strncpy(table[0].firmware, drive.firmware.c_str(), 8);
        EXPECT_EQ(app.IdentifyDrive(), 1);
        EXPECT_EQ(app.RefineFamily(), 1);
        app.m_lba48 = app.m_capacity > 0x0FFFFFFF ? 1 : 0;
        app.m_timeoutSec = 60;
        pc.commands.clear();
    }

    CHdvx& App() { return *pc.app; }

    std::size_t CountOpcode(uint8_t opcode) const { return pc.CommandsWithOpcode(opcode).size(); }

    // Press F10 and confirm once the drive has executed this many more commands.
    void QuitAfter(uint64_t commands)
    {
        const uint64_t at = pc.machine.CommandCount() + commands;
        pc.console.Queue({support::kKeyF10, at});
        pc.console.Queue({support::kKeyEnter, at});
    }

    support::AppPc pc;
    DriveRecord table[4];
};

using support::AttrAt;
using support::CharAt;
using support::TextAt;

// An item passed: "o" in its brackets and the label back in 0x20.
inline bool ItemDone(int row) { return CharAt(15, row) == 'o' && AttrAt(18, row) == 0x20; }

// A failed item keeps its label highlighted and its brackets empty.
inline bool ItemHighlighted(int row) { return CharAt(15, row) == ' ' && AttrAt(18, row) == 0xAF; }

inline bool ItemUntouched(int row) { return CharAt(15, row) == ' ' && AttrAt(18, row) == 0x20; }

// Progress cells painted on a bar row, as columns from the first one.
inline int PaintedCells(int row)
{
    int count = 0;
    for (int x = 1; x <= 80; ++x) {
        if (CharAt(x, row) == ' ' && AttrAt(x, row) == 0x99) {
            ++count;
        }
    }
    return count;
}

inline bool CellPainted(int x, int row) { return CharAt(x, row) == ' ' && AttrAt(x, row) == 0x99; }

}  // namespace testpc
