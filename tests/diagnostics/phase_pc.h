// The fixture of the phase tests: a simulated PC with one legacy IDE
// controller and the drive under test at the primary master, a keyboard
// whose keys come once the drive has executed a number of commands, the
// screen cells, the trace of every command, and the application object with
// its transfer buffers and a one-entry drive table.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/chdvx.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"
#include "platform/platform.h"

namespace phasepc {

inline constexpr uint16_t kF10 = 0x4400;
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kLetterS = 0x1F73;

struct Cell {
    uint8_t character;
    uint8_t attribute;
};

class PhaseConsole : public platform::Console {
public:
    explicit PhaseConsole(const sim::SimMachine& machine) : m_machine(machine) {}

    // The key reaches the keyboard buffer once the drive has executed
    // afterCommands commands.
    void Queue(uint16_t keyWord, uint64_t afterCommands)
    {
        m_keys.push_back({keyWord, afterCommands});
    }
    std::size_t KeysLeft() const { return m_keys.size(); }

    Cell At(int x, int y) const
    {
        const std::size_t offset = static_cast<std::size_t>(((y - 1) * 80 + (x - 1)) * 2);
        return {m_cells[offset], m_cells[offset + 1]};
    }

    uint8_t* TextBuffer() override { return m_cells.data(); }
    void SetCursorPosition(int, int) override {}
    void SetCursorShape(int) override {}
    bool PeekKey(uint16_t& keyWord) override
    {
        if (m_keys.empty() || m_machine.CommandCount() < m_keys.front().afterCommands) {
            return false;
        }
        keyWord = m_keys.front().keyWord;
        return true;
    }
    uint16_t ReadKey() override
    {
        uint16_t keyWord = 0;
        if (!PeekKey(keyWord)) {
            ADD_FAILURE() << "the program waits for a key the test did not give";
            return kEsc;
        }
        m_keys.pop_front();
        return keyWord;
    }
    void DelayMs(uint32_t) override {}
    void WriteStdout(const char*) override {}

private:
    struct TimedKey {
        uint16_t keyWord;
        uint64_t afterCommands;
    };
    const sim::SimMachine& m_machine;
    std::deque<TimedKey> m_keys;
    std::array<uint8_t, platform::kTextBufferBytes> m_cells{};
};

inline sim::MachineDescription OneDriveMachine(const sim::DriveConfig& drive,
                                               const sim::ClockStart& clock)
{
    sim::MachineDescription description;
    description.clock = clock;
    sim::ControllerDescription controller;
    controller.kind = "legacy-ide";
    controller.pci.vendorId = 0x8086;
    controller.pci.deviceId = 0x7010;
    controller.pci.classCode = 0x010180;
    controller.pci.device = 7;
    controller.pci.function = 1;
    controller.decode = sim::ChannelDecode::kLegacy;
    controller.channels[sim::kPrimaryChannel].drives[sim::kMasterPosition] = drive;
    description.controllers.push_back(controller);
    return description;
}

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

inline constexpr uint32_t kReadBufferBytes = 65536;
inline constexpr uint32_t kWriteBufferBytes = 32768;

// Position of the drive as it stood when a command ended, and the cells of
// the test screen at that moment (painted between commands).
struct Traced {
    sim::IdeCommandEvent event;
    uint32_t lba;
    uint32_t count;
    std::array<Cell, 80> barRow;
};

class PhasePc {
public:
    explicit PhasePc(const sim::DriveConfig& drive, uint8_t barRow = 19,
                     const sim::ClockStart& clock = {})
        : machine(OneDriveMachine(drive, clock)), console(machine), m_barRow(barRow)
    {
        platform::Install(&machine, &console);
        machine.SetCommandObserver([this](const sim::DrivePlace&, const sim::IdeCommandEvent& e) {
            Record(e);
        });
        app = std::make_unique<CHdvx>();
        app->m_cmdBase[0] = ata::kPrimaryCommandBase;
        app->m_ctlBase[0] = ata::kPrimaryControlPort;
        app->SelectDrive(0);
        EXPECT_EQ(app->AllocBuffers(kReadBufferBytes, kWriteBufferBytes), 1);
        app->m_driveTable = driveTable.data();
        app->m_timeoutSec = 60;
        app->m_capacity = static_cast<uint32_t>(drive.sectorCount);
        app->m_lba48 = drive.sectorCount > 0x0FFFFFFF ? 1 : 0;
        app->m_senseKeyIndex = drive.errorInfo.senseKeyIndex;
        app->m_senseCodeIndex = drive.errorInfo.senseCodeIndex;
    }

    ~PhasePc()
    {
        app.reset();
        platform::Install(nullptr, nullptr);
    }

    PhasePc(const PhasePc&) = delete;
    PhasePc& operator=(const PhasePc&) = delete;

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
            const Cell cell = console.At(x, row);
            if (cell.character == ' ' && cell.attribute == 0x99) ++painted;
        }
        return painted;
    }

    sim::SimMachine machine;
    PhaseConsole console;
    std::array<DriveRecord, 1> driveTable{};
    std::vector<Traced> trace;
    std::unique_ptr<CHdvx> app;

private:
    void Record(const sim::IdeCommandEvent& e)
    {
        Traced t{e, 0, 0, {}};
        const AtaCmdRegs& r = e.regs;
        const bool ext = r.command == ata::kCmdReadVerifyExt ||
                         r.command == ata::kCmdReadSectorsExt ||
                         r.command == ata::kCmdWriteSectorsExt;
        if (ext) {
            t.lba = uint32_t{r.lbaLowHob} << 24 | uint32_t{r.lbaHigh} << 16 |
                    uint32_t{r.lbaMid} << 8 | r.lbaLow;
            const uint32_t count = uint32_t{r.countHob} << 8 | r.count;
            t.count = count == 0 ? 65536 : count;
        } else {
            t.lba = uint32_t{r.device & 0x0Fu} << 24 | uint32_t{r.lbaHigh} << 16 |
                    uint32_t{r.lbaMid} << 8 | r.lbaLow;
            t.count = r.count == 0 ? 256 : r.count;
        }
        for (int x = 1; x <= 80; ++x) {
            t.barRow[static_cast<std::size_t>(x - 1)] = console.At(x, m_barRow);
        }
        trace.push_back(t);
    }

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
