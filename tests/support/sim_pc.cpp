/*
 * Builds a simulated PC for a test and installs it as the platform. SimPc makes the machine from
 * its description, then the console that refers to it, installs both and registers an observer
 * that appends each executed command, with its drive's place, to a list the tests search or print.
 * Keys from a test go into one growing list; the keyboard is rebuilt from the part not yet taken
 * whenever that list grows. Received28 compares the registers of one recorded command with the
 * expected ones.
 */
#include "tests/support/sim_pc.h"

#include <cstdio>
#include <utility>

#include "machines/sim/command_trace.h"
#include "platform/platform.h"

namespace support {

// The drives are taken by value and moved into their positions. The secondary slave position is
// not set here and keeps its default.
sim::MachineDescription LegacyMachine(Drive primaryMaster, Drive primarySlave, Drive secondaryMaster)
{
    sim::ControllerDescription controller;
    controller.kind = "legacy-ide";
    controller.pci.vendorId = 0x8086;
    controller.pci.deviceId = 0x7010;
    controller.pci.classCode = ata::kClassIdeCompatMaster;
    controller.pci.device = 0x01;
    controller.pci.function = 0x01;
    controller.decode = sim::ChannelDecode::kLegacy;
    controller.channels[sim::kPrimaryChannel].drives = {std::move(primaryMaster),
                                                        std::move(primarySlave)};
    controller.channels[sim::kSecondaryChannel].drives[sim::kMasterPosition] =
        std::move(secondaryMaster);
    sim::MachineDescription description;
    description.controllers.push_back(std::move(controller));
    return description;
}

sim::DriveConfig KorvaneDrive(const char* model, uint8_t familyByte)
{
    sim::DriveConfig config;
    config.model = model;
    config.serial = "K7Q2041";
    config.firmware = "KV1.02";
    config.errorInfo.familyByte = familyByte;
    return config;
}

OutOfKeys::OutOfKeys(const std::string& where)
    : std::runtime_error("the program waits for a key the test did not give: " + where)
{
}

// The key callbacks look up m_keyboard at each call instead of holding the keyboard itself, so
// they go on working after RestartKeyboard replaces it. Waits advance the virtual clock, 5 ms as
// 5000 microseconds, multiplied in 64 bits so that a long wait does not overflow.
ScriptedConsole::ScriptedConsole(sim::SimMachine& machine)
    : m_machine(machine),
      m_headless(
          consoles::KeyFeed{
              [this] { return m_keyboard->Peek(); },
              [this] {
                  // Once every given key is taken, nothing is counted, so m_taken never passes
                  // m_keys.size() and KeysLeft() cannot wrap below zero.
                  if (m_taken < m_keys.size()) {
                      m_keyboard->Take();
                      ++m_taken;
                  }
              },
              [this] { return m_keyboard->Await(); },
              &machine.CommandCounter(),
          },
          [&machine](uint32_t milliseconds) { machine.Clock().Advance(uint64_t{milliseconds} * 1000); },
          [](const std::string& where) { throw OutOfKeys(where); })
{
    // Needed even with no keys queued: the callbacks dereference m_keyboard, which is null until
    // now.
    RestartKeyboard();
}

void ScriptedConsole::Queue(const sim::ScriptedKey& key)
{
    m_keys.push_back(key);
    RestartKeyboard();
}

void ScriptedConsole::Keys(std::string_view script)
{
    const sim::KeyScriptParse parse = sim::ParseKeyScript(script);
    // A script that does not parse fails the test and adds no keys. The assertion returns from
    // this function only, so the caller runs on.
    ASSERT_EQ(parse.error, "") << script;
    m_keys.insert(m_keys.end(), parse.keys.begin(), parse.keys.end());
    RestartKeyboard();
}

// The keyboard takes its keys at construction: a new one starts at the
// first key not yet taken.
void ScriptedConsole::RestartKeyboard()
{
    // m_taken counts over all keyboards so far, which is why taken keys stay in m_keys: with 5
    // keys given and 2 taken, the new keyboard gets the last 3.
    const auto next = m_keys.begin() + static_cast<std::ptrdiff_t>(m_taken);
    m_keyboard =
        std::make_unique<sim::ScriptedKeyboard>(std::vector<sim::ScriptedKey>(next, m_keys.end()),
                                                m_machine.Clock(), m_machine.CommandCounter());
}

Command::Command(const sim::IdeCommandEvent& event, const sim::DrivePlace& where)
    : sim::IdeCommandEvent(event), place(where)
{
}

SimPc::SimPc(const sim::MachineDescription& description) : machine(description), console(machine)
{
    platform::Install(&machine, &console.Headless());
    // The observer captures this, so the object must stay at its address while the machine runs.
    machine.SetCommandObserver([this](const sim::DrivePlace& place, const sim::IdeCommandEvent& event) {
        commands.emplace_back(event, place);
    });
}

// The destructor body runs before the members are destroyed, so the platform lets go of machine
// and console while both still exist.
SimPc::~SimPc() { platform::Install(nullptr, nullptr); }

// The pointers lead into commands and hold only until another command is recorded, since appending
// may move the elements.
std::vector<const Command*> SimPc::CommandsWithOpcode(uint8_t opcode) const
{
    std::vector<const Command*> found;
    for (const Command& command : commands) {
        if (command.regs.command == opcode) {
            found.push_back(&command);
        }
    }
    return found;
}

std::string SimPc::Trace() const
{
    std::string text;
    for (const Command& command : commands) {
        text += sim::TraceLine(command.place, command) + "\n";
    }
    return text;
}

// Virtual time, not wall time. A start later than the present clock would wrap, as the subtraction
// is unsigned; 2500000 microseconds give 2.5.
double SimPc::SecondsSince(uint64_t startMicros)
{
    return static_cast<double>(machine.Clock().NowMicros() - startMicros) / 1e6;
}

::testing::AssertionResult Received28(const sim::IdeCommandEvent& event, const Regs28& expected)
{
    const sim::AtaCmdRegs& r = event.regs;
    const struct {
        const char* name;
        uint8_t actual;
        uint8_t wanted;
    } registers[] = {
        {"feature", r.feature, expected.feature}, {"count", r.count, expected.count},
        {"lbaLow", r.lbaLow, expected.lbaLow},    {"lbaMid", r.lbaMid, expected.lbaMid},
        {"lbaHigh", r.lbaHigh, expected.lbaHigh}, {"device", r.device, expected.device},
        {"command", r.command, expected.command},
    };
    std::string differences;
    for (const auto& reg : registers) {
        if (reg.actual != reg.wanted) {
            char text[64];
            // A count of 1 where 8 was wanted adds " count=01 (wanted 08)". The longest entry has
            // 23 characters, well within the buffer.
            std::snprintf(text, sizeof text, " %s=%02X (wanted %02X)", reg.name, reg.actual, reg.wanted);
            differences += text;
        }
    }
    if (differences.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "registers received:" << differences;
}

}  // namespace support
