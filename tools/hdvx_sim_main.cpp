// hdvx-sim: HDVX on a simulated PC. Machine options pick the machine, the
// keys and the files written at exit; everything after "--" is HDVX's own
// command line, and HDVX's exit code is the process's.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "consoles/checked_console.h"
#include "consoles/headless_console.h"
#include "consoles/screen_dump.h"
#include "consoles/terminal_console.h"
#include "launch/end_signals.h"
#include "launch/input_file.h"
#include "launch/output_file.h"
#include "launch/printable_text.h"
#include "launch/program_info.h"
#include "machines/sim/builtin_machines.h"
#include "machines/sim/clock_note.h"
#include "machines/sim/command_trace.h"
#include "machines/sim/drive_state_file.h"
#include "machines/sim/key_script.h"
#include "machines/sim/launcher_options.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/machine_source.h"
#include "machines/sim/scripted_keyboard.h"
#include "machines/sim/sim_machine.h"
#include "machines/sim/wall_clock_pacer.h"
#include "platform/platform.h"
#include "report/launcher_reporting.h"
#include "shelf/shelf_command.h"
#include "tools/run_hdvx.h"
#include "tools/shelf_child.h"
#include "tools/sim_shelf.h"

namespace {

constexpr const char* kName = "hdvx-sim";

// main fills this in dependency order: the keyboard, pacer and headless console all use the
// machine, and checked wraps whatever console points to, so reordering the steps there would use
// members that are not set yet.
struct Run {
    sim::LauncherOptions options;
    std::unique_ptr<sim::SimMachine> machine;
    std::unique_ptr<sim::ScriptedKeyboard> keyboard;
    std::unique_ptr<consoles::HeadlessConsole> headless;
    std::unique_ptr<consoles::TerminalConsole> terminal;
    // Not owned: points into terminal, headless or feeding, whichever console this run uses.
    platform::Console* console = nullptr;
    std::unique_ptr<consoles::CheckedConsole> checked;
    // Without a value PaceToWallClock does nothing and virtual time is not tied to real time.
    std::optional<double> speed;
    // A child of a shelf run: where its screen goes, and the console feeding it.
    std::optional<int> screenFeed;
    ShelfChildScreen feeding;
    std::unique_ptr<sim::WallClockPacer> pacer;
    std::FILE* trace = nullptr;
    std::unique_ptr<report::LauncherReporting> reporting;
    // Set once the screen has been taken at the requested command count, so that FinishRun does
    // not overwrite it with the final screen.
    bool screenWritten = false;
    bool finished = false;
};

// Never destroyed: HDVX's application object may still release heap blocks
// through the machine after the launcher's exit handler has run.
Run* g_run = nullptr;

// Messages quote paths, field names and tokens as given: shown escaped.
void PrintError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kName, launch::Printable(message).c_str());
}

// Called only before main registers FinishRun, so this exit does not go through the end-of-run
// file writing.
[[noreturn]] void UsageError(const std::string& message)
{
    PrintError(message);
    std::fprintf(stderr, "Try '%s --help'.\n", kName);
    std::exit(sim::kLauncherUsageError);
}

// A failed write is only reported: the exit code stays as it was and the rest of FinishRun still
// runs.
void WriteFile(const std::string& path, const std::string& text)
{
    const std::string error = launch::WriteAtomically(path, text);
    if (!error.empty()) {
        PrintError(error);
    }
}

void ListMachines()
{
    for (const sim::BuiltinMachine& builtin : sim::BuiltinMachines()) {
        const sim::DescriptionParse parse = sim::ParseMachineDescription(builtin.json);
        std::printf("%s \xE2\x80\x94 %s\n", std::string(builtin.name).c_str(),
                    parse.machine.summary.c_str());
    }
}

sim::MachineDescription LoadMachine(const std::string& nameOrFile)
{
    sim::DescriptionParse parse = sim::LoadMachineSource(nameOrFile);
    if (!parse.error.empty()) {
        UsageError("option --machine " + parse.error);
    }
    // The result is a member of parse, not a local variable itself, so it would be copied without
    // the explicit move.
    return std::move(parse.machine);
}

std::vector<sim::ScriptedKey> LoadKeys(const sim::LauncherOptions& options)
{
    std::string script;
    std::string option = "--keys";
    // The file is looked at first, so it would win if both sources were set. The name kept in
    // option makes a script error point at the option the script came from.
    if (options.keyFile) {
        option = "--key-file";
        launch::InputFile file = launch::ReadInputFile(*options.keyFile);
        if (!file.error.empty()) {
            UsageError("option --key-file " + file.error);
        }
        script = std::move(file.text);
    } else if (options.keys) {
        script = *options.keys;
    }
    sim::KeyScriptParse parse = sim::ParseKeyScript(script);
    if (!parse.error.empty()) {
        UsageError("option " + option + ": " + parse.error);
    }
    return std::move(parse.keys);
}

void StartReporting(Run& run, int argc, char** argv)
{
    run.reporting = std::make_unique<report::LauncherReporting>(
        report::ReportingOptions{run.options.reportFile, run.options.quiet});
    // The lookup only decides the key in the report: a known name is recorded under "builtin",
    // anything else under "file".
    const bool builtin = sim::FindBuiltinMachine(run.options.machine) != nullptr;
    report::RunContext context;
    context.program = kName;
    context.commandLine.assign(argv, argv + argc);
    context.hdvxArguments = run.options.hdvxArguments;
    context.machine = {{"kind", "simulated"}, {builtin ? "builtin" : "file", run.options.machine}};
    if (const std::string refusal = run.reporting->Start(std::move(context)); !refusal.empty()) {
        UsageError(refusal);
    }
}

// Ends the run for both std::exit, as the exit handler, and EndOnCaughtSignal. It uses the machine
// and console without testing them, so both must exist by the time it can be called.
void FinishRun()
{
    Run& run = *g_run;
    if (run.finished) {
        return;
    }
    // Set before the work rather than after it, so a second call returns at once even if the first
    // has not completed.
    run.finished = true;
    if (run.terminal) {
        // The terminal is given back first, so that the clock note and any error printed below
        // come after the program's screen is gone.
        run.terminal->Close();
        std::fputs(sim::ClockNoteAtExit(run.options.machine, run.speed, run.machine->Clock().NowMicros())
                       .c_str(),
                   stderr);
    }
    if (const std::string error = run.reporting ? run.reporting->Finish() : std::string();
        !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    }
    // Reached when no command count was asked for or the run ended short of it. With 500 asked for
    // and 320 executed, the file gets the final screen and the message names both numbers.
    if (run.options.screenFile && !run.screenWritten) {
        WriteFile(*run.options.screenFile, consoles::ScreenDump(run.console->TextBuffer()));
        if (run.options.screenAtCommand) {
            std::fprintf(stderr,
                         "%s: the drives executed %llu commands, not %llu: %s shows the final screen\n",
                         kName, static_cast<unsigned long long>(run.machine->CommandCount()),
                         static_cast<unsigned long long>(*run.options.screenAtCommand),
                         launch::Printable(*run.options.screenFile).c_str());
        }
    }
    if (run.options.stateFile) {
        const std::string error = sim::SaveDriveStates(*run.machine, *run.options.stateFile);
        if (!error.empty()) {
            PrintError(error);
        }
    }
    // The observer tests this pointer before each line, so clearing it keeps a later drive command
    // from writing to a closed file.
    if (run.trace != nullptr) {
        std::fclose(run.trace);
        run.trace = nullptr;
    }
    // Needed for the signal path: a process killed by a signal does not flush its stdio buffers.
    std::fflush(stdout);
}

// A signal ends the run here, between two steps of the program, with every
// file written as at any other end.
void EndOnCaughtSignal()
{
    const int signalNumber = launch::CaughtEndSignal();
    if (signalNumber == 0) {
        return;
    }
    // The files are written before the process dies, because exit handlers do not run for a
    // process killed by a signal.
    FinishRun();
    launch::DieBySignal(signalNumber);
}

// Refused before the run, so that its results never end up nowhere.
void CheckOutputFiles(const sim::LauncherOptions& options)
{
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--state", &options.stateFile},
        {"--screen", &options.screenFile},
        {"--trace", &options.traceFile}};
    for (const auto& [option, path] : outputs) {
        // path points to the optional: *path tells whether the option was given, **path is the
        // file name.
        if (!*path) {
            continue;
        }
        const std::string error = launch::CheckWritable(**path);
        if (!error.empty()) {
            UsageError(std::string("option ") + option + ": " + error);
        }
    }
}

// The headless console calls this when HDVX needs a key it cannot get. It reads g_run->keyboard,
// which MakeHeadlessConsole sets before handing this function over. A null next key means the
// script is used up; otherwise the key is still held back by its command count, for example 12
// wanted with 9 executed.
[[noreturn]] void OutOfKeys(const std::string& where)
{
    const sim::ScriptedKey* next = g_run->keyboard->Next();
    if (next == nullptr) {
        std::fprintf(stderr, "%s: no key left in the key script while the program waits for a key: %s\n",
                     kName, launch::Printable(where).c_str());
    } else {
        std::fprintf(
            stderr,
            "%s: the key script's next key waits for %llu drive commands (%llu executed) while the "
            "program waits for a key: %s\n",
            kName, static_cast<unsigned long long>(next->afterCommands),
            static_cast<unsigned long long>(g_run->keyboard->Commands()),
            launch::Printable(where).c_str());
    }
    std::fprintf(
        stderr,
        "%s: dialogs drop keys typed ahead: hold a key until the program waits for it with @wait "
        "(\"@wait SPACE @wait ENTER\") or until a time with @t=SECONDS\n",
        kName);
    // FinishRun is registered before HDVX starts, so the screen, state and trace files are still
    // completed on this way out.
    std::exit(sim::kLauncherOutOfKeys);
}

void MakeHeadlessConsole(Run& run, std::vector<sim::ScriptedKey> keys)
{
    sim::SimMachine& machine = *run.machine;
    run.keyboard = std::make_unique<sim::ScriptedKeyboard>(std::move(keys), machine.Clock(),
                                                           machine.CommandCounter());
    sim::ScriptedKeyboard& keyboard = *run.keyboard;
    // The lambdas keep references to the keyboard, and the feed a pointer to the machine's command
    // counter. Both stay valid because Run owns the two objects and is never destroyed.
    consoles::KeyFeed feed{
        [&keyboard] { return keyboard.Peek(); },
        [&keyboard] { keyboard.Take(); },
        [&keyboard] { return keyboard.Await(); },
        &machine.CommandCounter(),
    };
    // A wait moves the virtual clock instead of sleeping: 50 ms advances it by 50,000
    // microseconds. The widening to 64 bits matters, since a 32-bit product would wrap for waits
    // above 4,294,967 ms.
    run.headless = std::make_unique<consoles::HeadlessConsole>(
        ShelfChildKeys(run.screenFeed, std::move(feed)),
        [&machine](uint32_t ms) { machine.Clock().Advance(uint64_t{ms} * 1000); }, OutOfKeys);
    run.console = ShelfChildConsole(run.screenFeed, *run.headless, run.feeding);
}

// A key source on the command line, or a redirected input or output, selects the headless console.
// Children of a shelf run are given --headless, so they take that branch too, the only one that
// sets up the screen feed.
bool WantsTerminal(const sim::LauncherOptions& options)
{
    return !options.headless && !options.keys && !options.keyFile && isatty(STDIN_FILENO) &&
           isatty(STDOUT_FILENO);
}

void OpenTrace(Run& run)
{
    if (!run.options.traceFile) {
        return;
    }
    run.trace = std::fopen(run.options.traceFile->c_str(), "w");
    if (run.trace == nullptr) {
        UsageError("option --trace: cannot write " + *run.options.traceFile);
    }
}

// The screen is taken when the command that makes the count ends, before
// the program draws anything in answer to it.
void WriteScreenAtCommand(Run& run)
{
    // Needs both screenAtCommand and screenFile to be set. With 5 asked for, commands 1 to 4
    // return here and the fifth writes the file; a request for 0 is met by the first command
    // observed.
    if (run.screenWritten || run.machine->CommandCount() < *run.options.screenAtCommand) {
        return;
    }
    WriteFile(*run.options.screenFile, consoles::ScreenDump(run.console->TextBuffer()));
    run.screenWritten = true;
}

void ObserveCommands(Run& run)
{
    OpenTrace(run);
    run.machine->SetCommandObserver(
        [&run](const sim::DrivePlace& place, const sim::IdeCommandEvent& event) {
            if (run.trace != nullptr) {
                std::fputs((sim::TraceLine(place, event) + "\n").c_str(), run.trace);
            }
            if (run.options.screenAtCommand) {
                WriteScreenAtCommand(run);
            }
            // Last, because it may not return: the command that has just ended is already in the
            // trace and its screen taken.
            EndOnCaughtSignal();
        });
}

// A paced wait (for a key held by @t=) may last hours: a signal ends it.
void SleepUntilSignalled(uint64_t micros)
{
    // Whole seconds and the rest in nanoseconds: 2,500,000 microseconds become 2 s and 500,000,000
    // ns.
    timespec remaining{static_cast<time_t>(micros / 1000000),
                       static_cast<long>(micros % 1000000) * 1000L};
    // nanosleep stores the unslept time back in remaining, so an interruption that does not end
    // the run continues the wait instead of starting it over.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
        EndOnCaughtSignal();
    }
}

void PaceToWallClock(Run& run)
{
    if (!run.speed) {
        return;
    }
    sim::VirtualClock& clock = run.machine->Clock();
    sim::WallClock wall = sim::HostWallClock();
    // Replaces the host's plain sleep, so that a signal caught during a long paced wait is acted
    // on at once.
    wall.sleepMicros = SleepUntilSignalled;
    run.pacer = std::make_unique<sim::WallClockPacer>(*run.speed, std::move(wall), clock.NowMicros());
    sim::PaceClock(clock, *run.pacer);
}

}  // namespace

int main(int argc, char** argv)
{
    // A shelf run is handled before this launcher's own options are parsed; the supervising
    // process returns here and never builds a Run.
    if (const std::optional<int> shelfStatus = RunSimShelf(argc, argv)) {
        return *shelfStatus;
    }
    const shelf::ChildLinkParse link = shelf::TakeChildLink(argc, argv);
    if (!link.error.empty()) {
        UsageError(link.error);
    }
    const shelf::ArgumentList arguments(link.arguments);
    const sim::LauncherParse parse = sim::ParseLauncherOptions(arguments.Count(), arguments.Values());
    if (!parse.error.empty()) {
        UsageError(parse.error);
    }
    if (parse.options.help) {
        std::fputs((sim::LauncherUsage() + shelf::ShelfUsage(false, "MACHINE")).c_str(), stdout);
        return 0;
    }
    if (parse.options.version) {
        std::fputs(launch::VersionText(kName).c_str(), stdout);
        return 0;
    }
    if (parse.options.listMachines) {
        ListMachines();
        return 0;
    }

    // From here on the signals are only noted; they take effect where EndOnCaughtSignal is called.
    launch::CatchEndSignals();
    g_run = new Run;
    Run& run = *g_run;
    run.options = parse.options;
    run.screenFeed = link.feedFd;
    CheckOutputFiles(run.options);
    run.machine = std::make_unique<sim::SimMachine>(LoadMachine(run.options.machine));
    // Read even before the console is chosen, so that a faulty script stops the run before
    // reporting starts.
    std::vector<sim::ScriptedKey> keys = LoadKeys(run.options);
    if (run.options.stateFile) {
        const std::string error = sim::LoadDriveStates(*run.machine, *run.options.stateFile);
        if (!error.empty()) {
            UsageError("option --state: " + error);
        }
    }
    StartReporting(run, argc, argv);
    ObserveCommands(run);

    // Decided before the speed, which takes it as an input.
    const bool onTerminal = WantsTerminal(run.options);
    run.speed = sim::RunSpeed(run.options, onTerminal);
    if (onTerminal) {
        run.terminal = std::make_unique<consoles::TerminalConsole>();
        run.terminal->SetNote(sim::ClockNoteLine(run.options.machine, run.speed));
        if (!run.terminal->Open()) {
            UsageError("the terminal cannot be used: " + run.terminal->FailureText() +
                       " (--headless runs without it)");
        }
        run.console = run.terminal.get();
        run.terminal->SetWaitCheck(EndOnCaughtSignal);
        // The terminal's own handlers give it back and end the process; these
        // three signals end the run through FinishRun, which gives it back too.
        launch::CatchEndSignals();
    } else {
        MakeHeadlessConsole(run, std::move(keys));
    }
    // Signals are checked around whichever console was chosen. In a shelf child this is a second
    // layer: checked, then the feeding console, then the headless one.
    run.checked = std::make_unique<consoles::CheckedConsole>(*run.console, EndOnCaughtSignal);

    // Registered only now that the machine, console and reporting exist, since FinishRun relies on
    // them.
    std::atexit(FinishRun);
    PaceToWallClock(run);
    platform::Install(run.machine.get(), run.checked.get());

    const int exitCode = RunHdvx(run.options.hdvxArguments);
    // A signal caught after HDVX's last check still ends the process by that signal, not with
    // HDVX's exit code.
    EndOnCaughtSignal();
    // Must come before std::exit, whose handler finishes the report.
    run.reporting->Ended(exitCode);
    std::exit(exitCode);
}
