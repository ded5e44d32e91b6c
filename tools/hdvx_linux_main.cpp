// hdvx: HDVX on a real PC under Linux, reaching the ATA controllers through
// their I/O ports. Its command line is HDVX's own, after the leading report
// options (--report FILE, --quiet, then an optional "--"), and HDVX's exit
// code is the process's. Alone on the command line, -h, --help and --version
// are answered here and never reach HDVX.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "consoles/headless_console.h"
#include "consoles/terminal_console.h"
#include "launch/printable_text.h"
#include "launch/program_info.h"
#include "machines/linux/controller_hold.h"
#include "machines/linux/driver_guard.h"
#include "machines/linux/ide_controller_list.h"
#include "machines/linux/linux_machine.h"
#include "machines/linux/linux_usage.h"
#include "machines/linux/port_privilege.h"
#include "platform/platform.h"
#include "report/reporting_arguments.h"
#include "tools/run_hdvx.h"

namespace {

constexpr const char* kName = "hdvx";
// The machine cannot be used: no privilege, a driver owns the ports, or the
// terminal is unusable. HDVX itself never ends with it.
constexpr int kCannotStart = 2;
// No terminal, and the program waits for a key that will never come.
constexpr int kWaitsForKey = 125;

struct Run {
    std::unique_ptr<linuxpc::LinuxMachine> machine;
    std::unique_ptr<consoles::TerminalConsole> terminal;
    std::unique_ptr<consoles::HeadlessConsole> headless;
    std::unique_ptr<report::LauncherReporting> reporting;
};

// Never destroyed: HDVX's application object may release heap blocks through
// the machine after the exit handler has run.
Run* g_run = nullptr;

[[noreturn]] void CannotStart(const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n", kName, launch::Printable(reason).c_str());
    std::exit(kCannotStart);
}

void FinishRun()
{
    if (g_run->terminal) {
        g_run->terminal->Close();
    }
    if (const std::string error = g_run->reporting->Finish(); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    }
    std::fflush(stdout);
}

[[noreturn]] void WaitsForKey(const std::string& where)
{
    std::fprintf(stderr,
                 "%s: standard input or output is no terminal, and the program waits for a key: %s\n"
                 "(only the automatic mode, \"hdvx S\", runs without a terminal)\n",
                 kName, launch::Printable(where).c_str());
    std::exit(kWaitsForKey);
}

// Without a terminal no key ever comes; delays pass in real time.
void UseHeadlessConsole(Run& run)
{
    run.headless = std::make_unique<consoles::HeadlessConsole>(
        run.machine->PortAccesses(),
        [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, WaitsForKey);
}

platform::Console& OpenConsole(Run& run)
{
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        run.terminal = std::make_unique<consoles::TerminalConsole>();
        if (!run.terminal->Open()) {
            CannotStart("the terminal cannot be used: " + run.terminal->FailureText());
        }
        return *run.terminal;
    }
    UseHeadlessConsole(run);
    return *run.headless;
}

report::Json MachineDescription()
{
    report::Json controllers = report::Json::array();
    for (const linuxpc::IdeController& controller :
         linuxpc::ListIdeControllers(linuxpc::GuardPaths{}.pciDevices)) {
        controllers.push_back({{"pci_address", controller.address},
                               {"vendor_id", controller.vendorId},
                               {"device_id", controller.deviceId}});
    }
    return {{"kind", "legacy-ports"}, {"ide_controllers", std::move(controllers)}};
}

std::unique_ptr<report::LauncherReporting> StartReporting(const report::ReportingArguments& arguments,
                                                          int argc, char** argv)
{
    auto reporting = std::make_unique<report::LauncherReporting>(arguments.options);
    report::RunContext context;
    context.program = kName;
    context.commandLine.assign(argv, argv + argc);
    context.hdvxArguments = arguments.hdvxArguments;
    context.machine = MachineDescription();
    if (const std::string refusal = reporting->Start(std::move(context)); !refusal.empty()) {
        CannotStart(refusal);
    }
    return reporting;
}

}  // namespace

int main(int argc, char** argv)
{
    switch (launch::SoleInfoRequest(argc, argv)) {
    case launch::InfoRequest::Help:
        std::fputs(linuxpc::LinuxUsage().c_str(), stdout);
        return 0;
    case launch::InfoRequest::Version:
        std::fputs(launch::VersionText(kName).c_str(), stdout);
        return 0;
    case launch::InfoRequest::None:
        break;
    }
    const report::ReportingArguments arguments = report::SplitReportingArguments(argc, argv);
    if (!arguments.error.empty()) {
        CannotStart(arguments.error);
    }
    std::unique_ptr<report::LauncherReporting> reporting = StartReporting(arguments, argc, argv);
    const std::string denied = linuxpc::RequestPortAccess();
    if (!denied.empty()) {
        CannotStart(denied);
    }
    // Held before the check, so that no driver can bind between the check and
    // the end of the run.
    const std::string unheld = linuxpc::HoldControllers(linuxpc::GuardPaths{});
    if (!unheld.empty()) {
        CannotStart(unheld);
    }
    const std::string refusal = linuxpc::RefusalText(linuxpc::CheckPortsFree(linuxpc::GuardPaths{}));
    if (!refusal.empty()) {
        CannotStart(refusal);
    }

    g_run = new Run;
    g_run->reporting = std::move(reporting);
    g_run->machine = std::make_unique<linuxpc::LinuxMachine>();
    platform::Console& console = OpenConsole(*g_run);
    std::atexit(FinishRun);
    platform::Install(g_run->machine.get(), &console);
    const int exitCode = RunHdvx(arguments.hdvxArguments);
    g_run->reporting->Ended(exitCode);
    std::exit(exitCode);
}
