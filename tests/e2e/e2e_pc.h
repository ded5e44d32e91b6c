// The whole program on a simulated PC, as hdvx-sim runs it headless: a
// machine description, a key script and HDVX's arguments in; the exit code,
// standard output, the screen the user saw at every key and the drives out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machines/sim/sim_machine.h"
#include "platform/platform.h"

namespace e2e {

using Cells = std::array<uint8_t, platform::kTextBufferBytes>;

// 1-based column and row, as the program addresses the screen.
std::string TextAt(const Cells& cells, int x, int y, std::size_t length);
// As many characters from (x, y) as the expected text has.
std::string Shown(const Cells& cells, int x, int y, const std::string& expected);
uint8_t AttrAt(const Cells& cells, int x, int y);
// The row's 80 characters with trailing blanks removed.
std::string RowText(const Cells& cells, int y);
bool ScreenHas(const Cells& cells, const std::string& text);

struct Run {
    int exitCode = -1;
    bool ranOutOfKeys = false;
    std::string waitingAt;
    std::string stdoutText;
    // The screen at the moment each key was taken, in script order.
    std::vector<Cells> screensAtKeys;
    Cells finalScreen{};
    // Heap blocks the program still held when HdvxMain returned, not counting
    // the SMART tables that the application object keeps until it is destroyed.
    uint64_t blocksHeldAtReturn = 0;
    std::unique_ptr<sim::SimMachine> machine;

    // A log page of the drive at the place; empty when never written.
    std::vector<uint8_t> Log(const sim::DrivePlace& place, uint8_t address) const;
};

struct Setup {
    std::string machineJson;
    std::string keys;
    std::vector<std::string> arguments;
    // Called with the machine before the program starts.
    std::function<void(sim::SimMachine&)> prepare;
    // Called before every port access and console call while the program runs.
    std::function<void(const Cells&)> watch;
};

// Runs HDVX through HdvxMain; a run whose key script runs out ends there
// with ranOutOfKeys set, and what it held is released.
Run RunHdvx(const Setup& setup);

// The JSON text of a built-in machine.
std::string BuiltinMachine(const std::string& name);

// The keys of a flow: each key a thousand virtual seconds after the one
// before, so that it waits until the program has long finished what came
// before and waits for it; an interactive run begins with the disclaimer's
// (Space, then Agree). A token beginning with '@' goes in as it is.
std::string KeyScript(bool interactive, const std::vector<std::string>& keys);

// The machine with its drive at primary master stopping at its nth command:
// aborted with DF.
std::string WithDeviceFaultAt(const std::string& json, uint32_t commandNumber);

// The command number (1-based, counted by the drive from power-on) of the
// nth command that matches and that the drive at the place receives in the
// run; 0 when there is none.
uint32_t NthCommand(const Setup& setup, const sim::DrivePlace& place, int n,
                    const std::function<bool(const sim::IdeCommandEvent&)>& matches);
// The same for the nth SMART WRITE LOG.
uint32_t NthLogWrite(const Setup& setup, const sim::DrivePlace& place, int n);

}  // namespace e2e
