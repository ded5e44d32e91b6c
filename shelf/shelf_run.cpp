/*
 * Carries a shelf run from the checks to the exit status. RunShelf refuses a bad command line
 * before any child exists, then has Plans build one command line per drive and OpenDisplay choose
 * how to show them. The supervisor runs the plans and reports to the display; its results then
 * feed the final table, the exit status and the combined report. The temporary folder for the
 * children's reports lives as long as RunShelf does.
 */
#include "shelf/shelf_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "launch/output_file.h"
#include "shelf/child_link.h"
#include "shelf/child_process.h"
#include "shelf/line_display.h"
#include "shelf/shelf_table.h"
#include "shelf/supervisor.h"
#include "shelf/terminal_display.h"

namespace shelf {

namespace {

// The children's own reports, in a folder of the run's own that goes with it.
class ReportFolder {
public:
    ReportFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/hdvx-shelf-XXXXXX";
        // mkdtemp writes the real name over the X's in pattern, so the string holds the new path
        // afterwards. If it fails, m_path stays empty and Plans asks the children for no reports.
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~ReportFolder()
    {
        if (!m_path.empty()) {
            // Passing an error code keeps a failed removal from throwing out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    // A copy would remove the same folder a second time, and the first removal would take it from
    // the other owner.
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string OwnProgram()
{
    std::error_code error;
    // The children run the same program as this process. If the link cannot be read, its own path
    // is used, which also leads to the running program.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("/proc/self/exe") : self.string();
}

std::vector<ChildPlan> Plans(const ShelfCommand& command, const ShelfLaunch& launch,
                             const std::vector<std::string>& hdvxArguments,
                             const std::string& reportFolder)
{
    const std::string program = OwnProgram();
    std::vector<ChildPlan> plans;
    for (std::size_t i = 0; i < launch.drives.size(); ++i) {
        const ShelfDrive& drive = launch.drives[i];
        ChildPlan plan{drive.given, drive.name, {program}, ""};
        // A child's line reads: program, common options, the drive's options, the launcher's
        // options, the feed descriptor, the report path, "--", HDVX's words. What is meant for the
        // launcher must come before "--", as the parser hands over everything after it unread.
        plan.argv.insert(plan.argv.end(), launch.childOptions.begin(), launch.childOptions.end());
        plan.argv.insert(plan.argv.end(), drive.options.begin(), drive.options.end());
        plan.argv.insert(plan.argv.end(), command.launcherOptions.begin(),
                         command.launcherOptions.end());
        plan.argv.insert(plan.argv.end(), {kScreenFeedOption, std::to_string(kChildFeedFd)});
        if (!reportFolder.empty()) {
            // Numbered by position from 1, so two drives of the same name still write to different
            // files.
            plan.reportPath = reportFolder + "/drive-" + std::to_string(i + 1) + ".json";
            plan.argv.insert(plan.argv.end(), {"--report", plan.reportPath});
        }
        plan.argv.emplace_back("--");
        plan.argv.insert(plan.argv.end(), hdvxArguments.begin(), hdvxArguments.end());
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::string Title(const ShelfLaunch& launch, const std::vector<std::string>& hdvxArguments)
{
    std::string title = launch.launcher + ": HDVX";
    for (const std::string& argument : hdvxArguments) {
        title += " " + argument;
    }
    return title + " on " + std::to_string(launch.drives.size()) + " drives";
}

std::unique_ptr<ShelfDisplay> OpenDisplay(const std::string& title)
{
    // Both ends must be terminals, as the live table needs keys from one and a screen on the
    // other. With output sent to a file, or when Open fails, the run goes on with plain lines.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        auto terminal = std::make_unique<TerminalDisplay>(title);
        std::string error;
        if (terminal->Open(error)) {
            return terminal;
        }
    }
    return std::make_unique<LineDisplay>();
}

void PrintSkipped(const std::vector<SkippedDevice>& skipped)
{
    for (const SkippedDevice& device : skipped) {
        std::printf("skipped %s: %s\n", PrintableName(device.device).c_str(), device.reason.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int RunShelf(const ShelfCommand& command, const ShelfLaunch& launch)
{
    const char* name = launch.launcher.c_str();
    // A copy, because the check below may fill in "S" and the command is const. Everything after
    // it uses this copy, so the title, the children and the report agree.
    std::vector<std::string> hdvxArguments = command.hdvxArguments;
    if (const std::string error = AutomaticModeError(hdvxArguments); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return kShelfLauncherError;
    }
    // Tried before the drives run, so that a path that cannot be written ends the run at once and
    // not after the tests.
    if (command.reportFile) {
        if (const std::string error = launch::CheckWritable(*command.reportFile); !error.empty()) {
            std::fprintf(stderr, "%s: option --report: %s\n", name, error.c_str());
            return kShelfLauncherError;
        }
    }
    if (launch.drives.empty()) {
        PrintSkipped(launch.skipped);
        std::fprintf(stderr, "%s: no drive to test\n", name);
        return kShelfLauncherError;
    }

    // Declared before the display and the supervisor and so destroyed after them, which keeps the
    // paths in the plans valid for the whole run.
    const ReportFolder folder;
    const std::string reportFolder = launch.childReports ? folder.Path() : std::string();
    // The end time, the stopped flag and the exit status are placeholders here and are set once
    // the supervisor has returned.
    ShelfRunFacts facts{
        launch.launcher, hdvxArguments, static_cast<long long>(std::time(nullptr)), 0, false, 0};
    SupervisorOptions options;
    options.jobs = command.jobs;
    options.comprehensive = AsksComprehensive(hdvxArguments);
    std::unique_ptr<ShelfDisplay> display = OpenDisplay(Title(launch, hdvxArguments));
    Supervisor supervisor(Plans(command, launch, hdvxArguments, reportFolder), options, *display);
    const std::vector<DriveResult> results = supervisor.Run();

    std::vector<DriveRow> rows;
    for (const DriveResult& result : results) {
        rows.push_back(result.row);
    }
    // Close comes first because it gives the terminal back; the skipped devices are then listed
    // below the final table.
    display->Close(rows, std::chrono::steady_clock::now());
    PrintSkipped(launch.skipped);

    facts.ended = static_cast<long long>(std::time(nullptr));
    facts.stopped = supervisor.Stopped();
    facts.exitStatus = ShelfExitStatus(results);
    if (command.reportFile) {
        const std::string error = launch::WriteAtomically(
            *command.reportFile, ShelfReportJson(facts, results, launch.skipped));
        // A report that could not be written outweighs the drives' results: even if all passed,
        // the launcher error is returned.
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", name, error.c_str());
            return kShelfLauncherError;
        }
    }
    return facts.exitStatus;
}

}  // namespace shelf
