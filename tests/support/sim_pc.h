// The simulated PC of the tests: a sim::SimMachine built from a machine
// description, the headless console with a scripted keyboard installed as
// the platform, and the trace of every ATA command the drives execute.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ata/ata_regs.h"
#include "consoles/headless_console.h"
#include "machines/sim/key_script.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/scripted_keyboard.h"
#include "machines/sim/sim_machine.h"

namespace support {

inline constexpr uint16_t kKeyF10 = 0x4400;
inline constexpr uint16_t kKeyEnter = 0x1C0D;

inline constexpr uint32_t kReadBufferBytes = 65536;
inline constexpr uint32_t kWriteBufferBytes = 32768;

using Drive = std::optional<sim::DriveConfig>;

// One legacy IDE controller (0x1F0/0x3F6 and 0x170/0x376) with the drives
// given at primary master, primary slave and secondary master.
sim::MachineDescription LegacyMachine(Drive primaryMaster, Drive primarySlave = std::nullopt,
                                      Drive secondaryMaster = std::nullopt);

// A drive of the maker with the model and, for a family that is refined,
// the family byte of its error-information sector.
sim::DriveConfig KorvaneDrive(const char* model, uint8_t familyByte = 0);

// Thrown when the program waits for a key that the test did not give.
struct OutOfKeys : std::runtime_error {
    explicit OutOfKeys(const std::string& where);
};

// The screen and keyboard: consoles::HeadlessConsole fed by a
// sim::ScriptedKeyboard, to which a test may add keys while it runs.
class ScriptedConsole {
public:
    explicit ScriptedConsole(sim::SimMachine& machine);
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;

    // Available once the drives have executed key.afterCommands commands
    // and the virtual clock has reached key.atMicros.
    void Queue(const sim::ScriptedKey& key);
    // Keys in the syntax of hdvx-sim --keys ("@cmd=1 F10 ENTER").
    void Keys(std::string_view script);
    std::size_t KeysLeft() const { return m_keys.size() - m_taken; }

    consoles::HeadlessConsole& Headless() { return m_headless; }

private:
    void RestartKeyboard();

    sim::SimMachine& m_machine;
    std::vector<sim::ScriptedKey> m_keys;
    std::size_t m_taken = 0;
    std::unique_ptr<sim::ScriptedKeyboard> m_keyboard;
    consoles::HeadlessConsole m_headless;
};

// One ATA command as a drive executed it, and where that drive sits.
struct Command : sim::IdeCommandEvent {
    // Implicit, so that a test's own observer can record the bare event.
    Command(const sim::IdeCommandEvent& event, const sim::DrivePlace& where = {});

    sim::DrivePlace place;
};

// Installed as the platform for its lifetime.
class SimPc {
public:
    explicit SimPc(const sim::MachineDescription& description);
    ~SimPc();
    SimPc(const SimPc&) = delete;
    SimPc& operator=(const SimPc&) = delete;

    std::vector<const Command*> CommandsWithOpcode(uint8_t opcode) const;
    // The commands as hdvx-sim --trace writes them, for failure messages.
    std::string Trace() const;
    double SecondsSince(uint64_t startMicros);

    sim::SimMachine machine;
    ScriptedConsole console;
    std::vector<Command> commands;
};

// The registers of a 28-bit command as issued.
struct Regs28 {
    uint8_t feature;
    uint8_t count;
    uint8_t lbaLow;
    uint8_t lbaMid;
    uint8_t lbaHigh;
    uint8_t device;
    uint8_t command;
};

// Whether the drive received exactly these registers; names each one that differs.
::testing::AssertionResult Received28(const sim::IdeCommandEvent& event, const Regs28& expected);

}  // namespace support
