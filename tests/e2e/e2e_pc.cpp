/*
 * Runs the whole program inside the test process and collects what it did. RunHdvx builds a
 * simulated machine and a scripted keyboard from text, installs watching wrappers around machine
 * and console as the platform, calls HdvxMain and copies the results into a Run. Afterwards it
 * frees the program's blocks and rebuilds theApp, so that the next run starts clean. Since theApp
 * and the installed platform are global, runs must follow one another and never overlap. The
 * screen helpers read the copied cells, while NthCommand makes a trial run to find the command
 * number at which WithDeviceFaultAt can place a fault.
 */
#include "tests/e2e/e2e_pc.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>

#include "app/chdvx.h"
#include "app/program_entry.h"
#include "consoles/headless_console.h"
#include "machines/sim/builtin_machines.h"
#include "machines/sim/key_script.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/scripted_keyboard.h"
#include "platform/forwarding_machine.h"

namespace e2e {

namespace {

constexpr uint8_t kSmartCommand = 0xB0;
constexpr uint8_t kSmartWriteLog = 0xD6;

// Seconds 1 and 2 lie well before the first key of a flow, which comes at second 1000.
constexpr const char* kDisclaimerKeys = "@t=1 SPACE @t=2 ENTER";
constexpr int kSecondsPerKey = 1000;

// Thrown by the console when the script has no key left, and carried up through the program to
// RunHdvx. A type of its own keeps the catch there from swallowing other runtime errors.
struct OutOfKeys : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The machine as the program sees it, with a look at the screen before
// every access.
class WatchedMachine : public platform::ForwardingMachine {
public:
    // Only refers to the machine, which must outlive this wrapper.
    WatchedMachine(sim::SimMachine& machine, std::function<void()> watch)
        : ForwardingMachine(machine), m_machine(machine), m_watch(std::move(watch))
    {
    }

    uint8_t InByte(uint16_t port) override { return Watch().InByte(port); }
    uint16_t InWord(uint16_t port) override { return Watch().InWord(port); }
    uint32_t InDword(uint16_t port) override { return Watch().InDword(port); }
    void OutByte(uint16_t port, uint8_t value) override { Watch().OutByte(port, value); }
    void OutWord(uint16_t port, uint16_t value) override { Watch().OutWord(port, value); }
    void OutDword(uint16_t port, uint32_t value) override { Watch().OutDword(port, value); }
    // The watch runs once for the whole block, not once for each dword.
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override
    {
        Watch().InsDwords(port, dest, count);
    }
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override
    {
        Watch().OutsDwords(port, src, count);
    }
    uint32_t BiosTicks() override { return Watch().BiosTicks(); }
    platform::RtcDateBcd ReadRtcDate() override { return Watch().ReadRtcDate(); }
    platform::RtcTimeBcd ReadRtcTime() override { return Watch().ReadRtcTime(); }
    platform::PciFindResult PciFindClass(uint32_t classCode, uint16_t index) override
    {
        return Watch().PciFindClass(classCode, index);
    }
    // Goes straight to the machine without a look at the screen, and notes each block so that an
    // abandoned run can be cleaned up. A failed allocation is not noted.
    void* Allocate(std::size_t bytes) override
    {
        void* block = m_machine.Allocate(bytes);
        if (block != nullptr) {
            m_live.insert(block);
        }
        return block;
    }
    void Release(void* block) override
    {
        // The block has to leave the set here, or ReleaseAll would release it a second time.
        m_live.erase(block);
        m_machine.Release(block);
    }

    // What an abandoned run still holds.
    void ReleaseAll()
    {
        // Calls the machine directly: going through Release would erase from the set while this
        // loop walks it.
        for (void* block : m_live) {
            m_machine.Release(block);
        }
        m_live.clear();
    }

private:
    // The accessors reach the machine through this call, so the look at the screen comes before
    // the access takes effect.
    sim::SimMachine& Watch()
    {
        m_watch();
        return m_machine;
    }

    sim::SimMachine& m_machine;
    std::function<void()> m_watch;
    std::set<void*> m_live;
};

class WatchedConsole : public platform::Console {
public:
    WatchedConsole(consoles::HeadlessConsole& console, std::function<void()> watch)
        : m_console(console), m_watch(std::move(watch))
    {
    }

    // Writes through this pointer pass no method of the wrapper, so a change on the screen is
    // first seen at the next watched call, such as a cursor move, a key check or a port access.
    uint8_t* TextBuffer() override { return m_console.TextBuffer(); }
    void SetCursorPosition(int column, int row) override
    {
        m_watch();
        m_console.SetCursorPosition(column, row);
    }
    void SetCursorShape(int shape) override { m_console.SetCursorShape(shape); }
    bool PeekKey(uint16_t& keyWord) override
    {
        m_watch();
        return m_console.PeekKey(keyWord);
    }
    uint16_t ReadKey() override
    {
        m_watch();
        return m_console.ReadKey();
    }
    void DelayMs(uint32_t milliseconds) override { m_console.DelayMs(milliseconds); }
    void WriteStdout(const char* text) override { m_console.WriteStdout(text); }

private:
    consoles::HeadlessConsole& m_console;
    std::function<void()> m_watch;
};

// Takes a copy because the program goes on drawing into the live buffer. The pointer must lead to
// at least kTextBufferBytes bytes.
Cells CopyCells(const uint8_t* cells)
{
    Cells copy{};
    std::memcpy(copy.data(), cells, copy.size());
    return copy;
}

// What the end of the process would release: the program's own blocks, so
// that the next run starts as a fresh process would.
void EndProcess()
{
    // These blocks must go before the object is rebuilt, as its fresh fields no longer point to
    // them. The platform must still be installed, since the release runs through it.
    if (theApp.m_driveTable != nullptr) {
        platform::Release(theApp.m_driveTable);
        theApp.m_driveTable = nullptr;
    }
    theApp.FreeBuffers();
    if (theApp.m_attributes != nullptr) {
        platform::Release(theApp.m_attributes);
        theApp.m_attributes = nullptr;
    }
    if (theApp.m_thresholds != nullptr) {
        platform::Release(theApp.m_thresholds);
        theApp.m_thresholds = nullptr;
    }
    // A new process begins with every field of the application object at zero.
    theApp.~CHdvx();
    ::new (static_cast<void*>(&theApp)) CHdvx();
}

int CallHdvxMain(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{"HDVX"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only once the list is complete, because a growing vector may move its
    // strings. The closing null is not counted in argc.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return HdvxMain(static_cast<int>(words.size()), argv.data());
}

}  // namespace

// Each cell is two bytes, the character and then its attribute: column 3 of row 2 starts at (80 +
// 2) * 2 = 164. Reading stops at the right edge, so 10 characters from column 78 give 3. The row
// is not checked, and both coordinates start at 1.
std::string TextAt(const Cells& cells, int x, int y, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length && x + static_cast<int>(i) <= platform::kScreenColumns; ++i) {
        text += static_cast<char>(cells[((y - 1) * platform::kScreenColumns + x - 1 + i) * 2]);
    }
    return text;
}

// Text that would run past the right edge comes back shorter, so a comparison with the expected
// text fails.
std::string Shown(const Cells& cells, int x, int y, const std::string& expected)
{
    return TextAt(cells, x, y, expected.size());
}

uint8_t AttrAt(const Cells& cells, int x, int y)
{
    return cells[((y - 1) * platform::kScreenColumns + x - 1) * 2 + 1];
}

std::string RowText(const Cells& cells, int y)
{
    std::string text = TextAt(cells, 1, y, platform::kScreenColumns);
    // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Looks at one row at a time, so text that continues on the next row is not found.
bool ScreenHas(const Cells& cells, const std::string& text)
{
    for (int y = 1; y <= platform::kScreenRows; ++y) {
        if (RowText(cells, y).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A place without a drive gives the same empty result as a page never written. The run must have a
// machine, which one that stopped at a parse error does not.
std::vector<uint8_t> Run::Log(const sim::DrivePlace& place, uint8_t address) const
{
    const sim::SimDrive* drive = machine->DriveAt(place);
    if (drive == nullptr) {
        return {};
    }
    const sim::SimDriveState state = drive->ExportState();
    const auto page = state.logPages.find(address);
    return page == state.logPages.end() ? std::vector<uint8_t>{} : page->second;
}

std::string BuiltinMachine(const std::string& name)
{
    const sim::BuiltinMachine* builtin = sim::FindBuiltinMachine(name);
    return builtin == nullptr ? std::string{} : std::string(builtin->json);
}

// A faulty description or key script is reported as a test failure and returns an untouched Run,
// with exit code -1 and no machine.
Run RunHdvx(const Setup& setup)
{
    Run run;
    const sim::DescriptionParse description = sim::ParseMachineDescription(setup.machineJson);
    if (!description.error.empty()) {
        ADD_FAILURE() << "machine description: " << description.error;
        return run;
    }
    const sim::KeyScriptParse script = sim::ParseKeyScript(setup.keys);
    if (!script.error.empty()) {
        ADD_FAILURE() << "key script: " << script.error;
        return run;
    }
    // The Run owns the machine, so a test can still examine the drives after the program has
    // ended.
    run.machine = std::make_unique<sim::SimMachine>(description.machine);
    sim::SimMachine& machine = *run.machine;
    if (setup.prepare) {
        setup.prepare(machine);
    }

    sim::ScriptedKeyboard keyboard(script.keys, machine.Clock(), machine.CommandCounter());
    // The key feed needs the console, and the console is built from the feed. The pointer breaks
    // this circle; it is set before the program starts and so before any key is taken.
    consoles::HeadlessConsole* screen = nullptr;
    consoles::KeyFeed feed{
        [&keyboard] { return keyboard.Peek(); },
        [&keyboard, &run, &screen] {
            // Copied before the key is taken, so it shows what the user saw when pressing it.
            run.screensAtKeys.push_back(CopyCells(screen->Cells()));
            keyboard.Take();
        },
        [&keyboard] { return keyboard.Await(); },
        &machine.CommandCounter(),
    };
    consoles::HeadlessConsole headless(
        std::move(feed), [&machine](uint32_t ms) { machine.Clock().Advance(uint64_t{ms} * 1000); },
        [](const std::string& where) { throw OutOfKeys(where); });
    screen = &headless;
    headless.SetStdoutHandler([&run](const char* text) { run.stdoutText += text; });

    // Without a watch function the screen is not copied, which spares a copy at each port access.
    const auto watch = [&setup, &headless] {
        if (setup.watch) {
            setup.watch(CopyCells(headless.Cells()));
        }
    };
    WatchedMachine watchedMachine(machine, watch);
    WatchedConsole watchedConsole(headless, watch);
    platform::Install(&watchedMachine, &watchedConsole);
    try {
        run.exitCode = CallHdvxMain(setup.arguments);
    } catch (const OutOfKeys& waiting) {
        run.ranOutOfKeys = true;
        run.waitingAt = waiting.what();
    }
    run.finalScreen = CopyCells(headless.Cells());
    // The tables are counted before EndProcess frees them. With 3 live blocks and both tables
    // allocated, 1 block is reported as held.
    const uint64_t smartTables =
        (theApp.m_attributes != nullptr ? 1 : 0) + (theApp.m_thresholds != nullptr ? 1 : 0);
    run.blocksHeldAtReturn = machine.LiveBlocks() - smartTables;
    EndProcess();
    // Comes after EndProcess, whose releases have already left the set, so just the blocks that
    // theApp did not free are released here.
    if (run.ranOutOfKeys) {
        watchedMachine.ReleaseAll();
    }
    // Both wrappers are local and vanish on return, so the platform must not keep pointing to
    // them.
    platform::Install(nullptr, nullptr);
    return run;
}

// Makes a complete trial run with an observer on the machine. The observer is set through prepare,
// so a prepare function in the setup is not called in this run.
uint32_t NthCommand(const Setup& setup, const sim::DrivePlace& place, int n,
                    const std::function<bool(const sim::IdeCommandEvent&)>& matches)
{
    uint32_t commands = 0;
    uint32_t found = 0;
    int seen = 0;
    Setup probe = setup;
    probe.prepare = [&](sim::SimMachine& machine) {
        machine.SetCommandObserver([&](const sim::DrivePlace& where, const sim::IdeCommandEvent& event) {
            if (where.controller != place.controller || where.channel != place.channel ||
                where.position != place.position) {
                return;
            }
            // Counts every command of this drive, matching or not, since the result is a position
            // among all of them. If commands 4, 9 and 12 match, n = 2 gives 9.
            ++commands;
            // The counter moves only on a match and equals n once, so later matches leave the
            // result alone.
            if (matches(event) && ++seen == n) {
                found = commands;
            }
        });
    };
    RunHdvx(probe);
    return found;
}

// The command code 0xB0 is shared by all SMART functions; the feature register tells a log write
// from the others, so both are compared.
uint32_t NthLogWrite(const Setup& setup, const sim::DrivePlace& place, int n)
{
    return NthCommand(setup, place, n, [](const sim::IdeCommandEvent& event) {
        return event.regs.command == kSmartCommand && event.regs.feature == kSmartWriteLog;
    });
}

// For an interactive run, F10 and ENTER become "@t=1 SPACE @t=2 ENTER @t=1000 F10 @t=2000 ENTER".
std::string KeyScript(bool interactive, const std::vector<std::string>& keys)
{
    std::string script = interactive ? kDisclaimerKeys : "";
    int second = 0;
    for (const std::string& key : keys) {
        // Such a token does not advance the clock, so the next plain key still comes 1000 seconds
        // after the previous plain one. An empty key is not allowed, as its first character is
        // read.
        if (key.front() == '@') {
            script += " " + key;
        } else {
            second += kSecondsPerKey;
            script += " @t=" + std::to_string(second) + " " + key;
        }
    }
    return script;
}

// Parses the description and writes it out again, replacing any readiness fault the drive already
// had. The number counts from 1, like the result of NthCommand, which can be passed in directly.
std::string WithDeviceFaultAt(const std::string& json, uint32_t commandNumber)
{
    nlohmann::json machine = nlohmann::json::parse(json);
    machine["controllers"][0]["primary"]["master"]["faults"]["readiness"] = {
        {"kind", "deviceFault"}, {"trigger", "command"}, {"commandNumber", commandNumber}};
    return machine.dump();
}

}  // namespace e2e
