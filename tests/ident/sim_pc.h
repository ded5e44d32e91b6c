// The fixture of the command-level identification and SMART tests: a
// simulated PC with one legacy IDE controller, the drive under test at the
// primary master, a keyboard whose keys wait for a number of drive commands,
// and the application object with its transfer buffers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/chdvx.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"
#include "platform/platform.h"

namespace testpc {

inline constexpr uint16_t kKeyF10 = 0x4400;
inline constexpr uint16_t kKeyEnter = 0x1C0D;

// A key becomes available once the drives have executed afterCommands
// commands.
struct TimedKey {
    uint16_t keyWord;
    uint64_t afterCommands;
};

class KeyedConsole : public platform::Console {
public:
    explicit KeyedConsole(const sim::SimMachine& machine) : m_machine(machine) {}

    void Queue(TimedKey key) { m_keys.push_back(key); }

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
            return kKeyEnter;
        }
        m_keys.pop_front();
        return keyWord;
    }
    void DelayMs(uint32_t) override {}
    void WriteStdout(const char*) override {}

private:
    const sim::SimMachine& m_machine;
    std::deque<TimedKey> m_keys;
    std::array<uint8_t, platform::kTextBufferBytes> m_cells{};
};

inline constexpr uint32_t kReadBufferBytes = 65536;
inline constexpr uint32_t kWriteBufferBytes = 32768;

inline sim::MachineDescription OneDriveMachine(const std::optional<sim::DriveConfig>& drive,
                                               uint64_t failAllocation = 0)
{
    sim::MachineDescription description;
    sim::ControllerDescription controller;
    controller.kind = "legacy-ide";
    controller.pci.vendorId = 0x8086;
    controller.pci.deviceId = 0x7010;
    controller.pci.classCode = 0x010180;
    controller.pci.device = 0x10;
    controller.decode = sim::ChannelDecode::kLegacy;
    controller.channels[sim::kPrimaryChannel].drives[sim::kMasterPosition] = drive;
    description.controllers.push_back(controller);
    description.failAllocation = failAllocation;
    return description;
}

class SimPc {
public:
    explicit SimPc(const std::optional<sim::DriveConfig>& drive, uint64_t failAllocation = 0)
        : machine(OneDriveMachine(drive, failAllocation)), console(machine)
    {
        platform::Install(&machine, &console);
        machine.SetCommandObserver([this](const sim::DrivePlace&, const sim::IdeCommandEvent& event) {
            commands.push_back(event);
        });
        app = std::make_unique<CHdvx>();
        app->m_cmdBase[0] = ata::kPrimaryCommandBase;
        app->m_ctlBase[0] = ata::kPrimaryControlPort;
        app->SelectDrive(0);
        EXPECT_EQ(app->AllocBuffers(kReadBufferBytes, kWriteBufferBytes), 1);
    }

    ~SimPc()
    {
        app.reset();
        platform::Install(nullptr, nullptr);
    }

    SimPc(const SimPc&) = delete;
    SimPc& operator=(const SimPc&) = delete;

    std::vector<const sim::IdeCommandEvent*> CommandsWithOpcode(uint8_t opcode) const
    {
        std::vector<const sim::IdeCommandEvent*> found;
        for (const sim::IdeCommandEvent& event : commands) {
            if (event.regs.command == opcode) {
                found.push_back(&event);
            }
        }
        return found;
    }

    sim::SimMachine machine;
    KeyedConsole console;
    std::vector<sim::IdeCommandEvent> commands;
    std::unique_ptr<CHdvx> app;
};

// A drive of the maker with the model and, for a family that is refined,
// the family byte of its error-information sector.
inline sim::DriveConfig KorvaneDrive(const char* model, uint8_t familyByte = 0)
{
    sim::DriveConfig config;
    config.model = model;
    config.serial = "K7Q2041";
    config.firmware = "KV1.02";
    config.errorInfo.familyByte = familyByte;
    return config;
}

}  // namespace testpc
