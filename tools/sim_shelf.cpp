/*
 * Turns an hdvx-sim command line that asks for a shelf run into one child launch per machine and
 * passes the list to shelf::RunShelf. When no shelf run is asked for, the caller gets no value and
 * goes on as a single run. Errors in the shelf command or in the options beside it return the
 * usage status before any child is started.
 */
#include "tools/sim_shelf.h"

#include <cstdio>
#include <string>
#include <vector>

#include "machines/sim/launcher_options.h"
#include "shelf/child_link.h"
#include "shelf/shelf_command.h"
#include "shelf/shelf_run.h"

namespace {

constexpr const char* kName = "hdvx-sim";

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kName, message.c_str(), kName);
    return sim::kLauncherUsageError;
}

// Every child is one machine, headless, with its own screen: only the pace
// is shared.
std::string OwnOptionsError(const std::vector<std::string>& launcherOptions)
{
    std::vector<std::string> words = {kName};
    words.insert(words.end(), launcherOptions.begin(), launcherOptions.end());
    const shelf::ArgumentList list(words);
    const sim::LauncherParse parse = sim::ParseLauncherOptions(list.Count(), list.Values());
    if (!parse.error.empty()) {
        return parse.error;
    }
    const sim::LauncherOptions& options = parse.options;
    const sim::LauncherOptions defaults;
    // The machine option has a default value, so it is compared with freshly built options to see
    // whether it was changed.
    if (options.machine != defaults.machine || options.keys || options.keyFile || options.screenFile ||
        options.traceFile || options.stateFile || options.screenAtCommand || options.listMachines ||
        options.help) {
        return std::string("with ") + shelf::kEachOption +
               " only --speed and --headless go with the machines";
    }
    return {};
}

}  // namespace

std::optional<int> RunSimShelf(int argc, const char* const* argv)
{
    const shelf::ShelfParse parse = shelf::ParseShelfCommand(argc, argv, false);
    if (!parse.error.empty()) {
        return UsageError(parse.error);
    }
    if (!parse.command) {
        return std::nullopt;
    }
    const shelf::ShelfCommand& command = *parse.command;
    if (const std::string error = OwnOptionsError(command.launcherOptions); !error.empty()) {
        return UsageError(error);
    }
    shelf::ShelfLaunch launch;
    launch.launcher = kName;
    // Keeps a child off the terminal even when the shelf run was started on one.
    launch.childOptions = {"--headless"};
    launch.childReports = true;
    for (const std::string& machine : command.items) {
        // The name serves as both labels and as the child's argument: machines A and B give one
        // child "--machine A" and another "--machine B".
        launch.drives.push_back({machine, machine, {"--machine", machine}});
    }
    return shelf::RunShelf(command, launch);
}
