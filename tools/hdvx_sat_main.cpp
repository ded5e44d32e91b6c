// hdvx-sat: HDVX on drives reached through the kernel's SCSI/ATA translation.
// Every DEVICE is checked (a whole disk or its sg node, not in use by the
// system unless the user accepts the risk, an ATA drive answering IDENTIFY)
// before HDVX starts; then each becomes a drive position in the order given.
// Everything after "--" is HDVX's own command line, and HDVX's exit code is
// the process's.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "consoles/headless_console.h"
#include "consoles/terminal_console.h"
#include "launch/printable_text.h"
#include "launch/program_info.h"
#include "machines/sat/device_opening.h"
#include "machines/sat/sat_machine.h"
#include "machines/sat/sat_options.h"
#include "platform/platform.h"
#include "report/launcher_reporting.h"
#include "shelf/shelf_command.h"
#include "tools/run_hdvx.h"
#include "tools/sat_shelf.h"
#include "tools/shelf_child.h"

namespace {

constexpr const char* kName = "hdvx-sat";

struct Run {
    // The disks stay held until the process ends, on every way out.
    std::vector<sat::DiskHold> holds;
    std::unique_ptr<sat::SatMachine> machine;
    std::unique_ptr<consoles::HeadlessConsole> headless;
    std::unique_ptr<consoles::TerminalConsole> terminal;
    platform::Console* console = nullptr;
    // A child of a shelf run: where its screen goes, and the console feeding it.
    std::optional<int> screenFeed;
    ShelfChildScreen feeding;
    std::unique_ptr<report::LauncherReporting> reporting;
};

// Never destroyed: HDVX's application object may still release heap blocks
// through the machine after the exit handler has run.
Run* g_run = nullptr;

[[noreturn]] void LauncherError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kName, launch::Printable(message).c_str());
    std::exit(sat::kLauncherError);
}

void CloseTerminal()
{
    if (g_run->terminal) {
        g_run->terminal->Close();
    }
    if (const std::string error = g_run->reporting->Finish(); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    }
    std::fflush(stdout);
}

[[noreturn]] void NoKeyboard(const std::string& where)
{
    std::fprintf(stderr, "%s: HDVX waits for a key, but standard input is not a terminal: %s\n", kName,
                 launch::Printable(where).c_str());
    std::exit(sat::kNoKeyboard);
}

void MakeHeadlessConsole(Run& run)
{
    sat::SatMachine& machine = *run.machine;
    consoles::KeyFeed feed{
        [] { return std::optional<uint16_t>{}; },
        [] {},
        [] { return false; },
        &machine.CommandCounter(),
    };
    run.headless = std::make_unique<consoles::HeadlessConsole>(
        ShelfChildKeys(run.screenFeed, std::move(feed)),
        [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, NoKeyboard);
    run.console = ShelfChildConsole(run.screenFeed, *run.headless, run.feeding);
}

std::vector<std::unique_ptr<sat::PassThroughTransport>> OpenDevices(Run& run,
                                                                    const sat::SatOptions& options)
{
    const sat::SystemPaths paths;
    std::vector<std::unique_ptr<sat::PassThroughTransport>> transports;
    for (const std::string& device : options.devices) {
        sat::OpenedDevice opened = sat::OpenDevice(device, options, paths);
        if (!opened.error.empty()) {
            LauncherError(opened.error);
        }
        transports.push_back(std::move(opened.transport));
        run.holds.push_back(std::move(opened.hold));
    }
    return transports;
}

void StartReporting(Run& run, const sat::SatOptions& options, int argc, char** argv)
{
    run.reporting = std::make_unique<report::LauncherReporting>(
        report::ReportingOptions{options.reportFile, options.quiet});
    report::RunContext context;
    context.program = kName;
    context.commandLine.assign(argv, argv + argc);
    context.hdvxArguments = options.hdvxArguments;
    context.machine = {{"kind", "pass-through"}, {"devices", options.devices}};
    if (const std::string refusal = run.reporting->Start(std::move(context)); !refusal.empty()) {
        LauncherError(refusal);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> shelfStatus = RunSatShelf(argc, argv)) {
        return *shelfStatus;
    }
    const shelf::ChildLinkParse link = shelf::TakeChildLink(argc, argv);
    if (!link.error.empty()) {
        LauncherError(link.error);
    }
    const shelf::ArgumentList arguments(link.arguments);
    const sat::SatOptionsParse parse = sat::ParseSatOptions(arguments.Count(), arguments.Values());
    if (parse.options.help) {
        std::fputs((sat::SatUsage() + shelf::ShelfUsage(true, "DEVICE")).c_str(), stdout);
        return 0;
    }
    if (parse.options.version) {
        std::fputs(launch::VersionText(kName).c_str(), stdout);
        return 0;
    }
    if (!parse.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kName, launch::Printable(parse.error).c_str(),
                     kName);
        return sat::kLauncherError;
    }

    g_run = new Run;
    Run& run = *g_run;
    run.screenFeed = link.feedFd;
    StartReporting(run, parse.options, argc, argv);
    run.machine = std::make_unique<sat::SatMachine>(OpenDevices(run, parse.options));
    if (!run.screenFeed && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        run.terminal = std::make_unique<consoles::TerminalConsole>();
        if (!run.terminal->Open()) {
            LauncherError("the terminal cannot be used: " + run.terminal->FailureText());
        }
        run.console = run.terminal.get();
    } else {
        MakeHeadlessConsole(run);
    }

    std::atexit(CloseTerminal);
    platform::Install(run.machine.get(), run.console);

    const int exitCode = RunHdvx(parse.options.hdvxArguments);
    run.reporting->Ended(exitCode);
    std::exit(exitCode);
}
