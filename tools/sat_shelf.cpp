/*
 * Turns an hdvx-sat command line that asks for a shelf run into a list of drives and passes it to
 * shelf::RunShelf. The shelf part is parsed first; when there is none, the caller gets no value
 * and goes on as a single run. Otherwise the launcher options left over are checked by the
 * ordinary parser before any disk is looked at. Disks found by searching come first in the list,
 * followed by those named on the command line.
 */
#include "tools/sat_shelf.h"

#include <cstdio>
#include <string>
#include <vector>

#include "machines/sat/device_opening.h"
#include "machines/sat/disk_names.h"
#include "machines/sat/sat_options.h"
#include "shelf/child_link.h"
#include "shelf/shelf_command.h"
#include "shelf/shelf_run.h"

namespace {

constexpr const char* kName = "hdvx-sat";

int LauncherError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kName, message.c_str(), kName);
    return sat::kLauncherError;
}

// The risk options go to every child; the devices are the shelf's, so the
// parser, which wants one, is given a stand-in that nothing opens.
sat::SatOptionsParse OwnOptions(const std::vector<std::string>& launcherOptions)
{
    std::vector<std::string> words = {kName, "/dev/null"};
    words.insert(words.end(), launcherOptions.begin(), launcherOptions.end());
    const shelf::ArgumentList list(words);
    sat::SatOptionsParse parse = sat::ParseSatOptions(list.Count(), list.Values());
    if (parse.error.empty() && (parse.options.devices.size() > 1 || parse.options.help)) {
        parse.error = std::string("with ") + shelf::kEachOption + " or " + shelf::kAllOption +
                      ", the devices go after " + shelf::kEachOption +
                      " and no other option goes with them";
    }
    return parse;
}

// Every whole disk that passes the checks a single run makes; each is
// released again before its child opens it.
void FindDisks(const sat::SatOptions& options, shelf::ShelfLaunch& launch)
{
    const sat::SystemPaths systemPaths;
    for (const std::string& disk : sat::WholeDisks(sat::NamePaths{})) {
        sat::OpenedDevice opened = sat::OpenDevice(disk, options, systemPaths);
        if (!opened.error.empty()) {
            // A disk that fails the checks does not stop the search; it is passed on with its
            // reason.
            launch.skipped.push_back({disk, opened.error});
            continue;
        }
        // The transport is dropped here, while the hold lasts until opened goes out of scope at
        // the end of this pass.
        opened.transport.reset();
        launch.drives.push_back({disk, sat::StableName(disk, sat::NamePaths{}), {disk}});
    }
}

}  // namespace

std::optional<int> RunSatShelf(int argc, const char* const* argv)
{
    const shelf::ShelfParse parse = shelf::ParseShelfCommand(argc, argv, true);
    if (!parse.error.empty()) {
        return LauncherError(parse.error);
    }
    if (!parse.command) {
        return std::nullopt;
    }
    const shelf::ShelfCommand& command = *parse.command;
    const sat::SatOptionsParse own = OwnOptions(command.launcherOptions);
    if (!own.error.empty()) {
        return LauncherError(own.error);
    }
    shelf::ShelfLaunch launch;
    launch.launcher = kName;
    launch.childReports = true;
    if (command.all) {
        FindDisks(own.options, launch);
    }
    for (const std::string& device : command.items) {
        // Named devices are not opened here: each child makes the checks itself and reports its
        // own failure.
        launch.drives.push_back({device, sat::StableName(device, sat::NamePaths{}), {device}});
    }
    return shelf::RunShelf(command, launch);
}
