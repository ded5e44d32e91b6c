// The PC of the entry tests: a simulated PC whose environment (Windows check,
// video mode, DOS version, heap failure) the test chooses, with a drive of
// another supplier at the primary master, and a headless console fed by a
// key script that keeps standard output for the test and notes the video
// mode in force when the program first looks at the keyboard.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_entry.h"
#include "consoles/headless_console.h"
#include "machines/sim/key_script.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/scripted_keyboard.h"
#include "machines/sim/sim_machine.h"
#include "platform/platform.h"
#include "tests/support/sim_pc.h"

namespace entrytest {

struct Environment {
    uint8_t windowsAnswer = 0x00;
    uint8_t videoMode = 3;
    platform::DosVersion dosVersion{7, 10};
    // 1-based number of the heap block to refuse; 0 refuses none.
    uint64_t failAllocation = 0;
};

inline sim::MachineDescription OtherSupplierMachine(const Environment& environment)
{
    sim::DriveConfig drive;
    drive.model = "OTHERMAKER OM-80GB";
    drive.serial = "OM0000001";
    drive.firmware = "OM1.0";
    sim::MachineDescription description = support::LegacyMachine(drive);
    description.windowsAnswer = environment.windowsAnswer;
    description.videoMode = environment.videoMode;
    description.dosVersion = environment.dosVersion;
    description.failAllocation = environment.failAllocation;
    return description;
}

// The disclaimer discards keys typed before it waits, so the answers come
// once its window is open.
inline constexpr std::string_view kDeclineDisclaimer = "@t=2 ESC";
inline constexpr std::string_view kAcceptDisclaimer = "@t=2 SPACE @t=3 ENTER";

class EntryPc {
public:
    explicit EntryPc(const Environment& environment = {},
                     std::string_view keyScript = kDeclineDisclaimer)
        : machine(OtherSupplierMachine(environment)),
          keyboard(sim::ParseKeyScript(keyScript).keys, machine.Clock(), machine.CommandCounter()),
          console(
              consoles::KeyFeed{
                  [this] {
                      if (videoModeAtFirstKeyLook < 0) {
                          videoModeAtFirstKeyLook = machine.GetVideoMode();
                      }
                      return keyboard.Peek();
                  },
                  [this] { keyboard.Take(); },
                  [this] { return keyboard.Await(); },
                  &machine.CommandCounter(),
              },
              [this](uint32_t ms) { machine.Clock().Advance(uint64_t{ms} * 1000); },
              [](const std::string& where) { throw support::OutOfKeys(where); })
    {
        console.SetStdoutHandler([this](const char* text) {
            stdoutText += text;
            if (echoToStderr) {
                std::fputs(text, stderr);
            }
        });
        platform::Install(&machine, &console);
    }
    ~EntryPc() { platform::Install(nullptr, nullptr); }
    EntryPc(const EntryPc&) = delete;
    EntryPc& operator=(const EntryPc&) = delete;

    // Runs the program as "HDVX args...".
    int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "HDVX");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        try {
            return HdvxMain(static_cast<int>(args.size()), argv.data());
        } catch (const support::OutOfKeys& waiting) {
            ADD_FAILURE() << waiting.what();
            return -1;
        }
    }

    sim::SimMachine machine;
    sim::ScriptedKeyboard keyboard;
    consoles::HeadlessConsole console;
    std::string stdoutText;
    // Also copies standard output to stderr, where a death test can see it.
    bool echoToStderr = false;
    // The video mode when the program first looked at the keyboard; -1 when
    // it never did, so that no flow ran.
    int videoModeAtFirstKeyLook = -1;
};

}  // namespace entrytest
