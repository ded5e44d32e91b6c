// hdvx-sim --each as a user runs it: sixteen machines with every kind of
// outcome side by side, the exit-status rule, --jobs, Ctrl-C on a real
// terminal in the middle of the tests, and a child that crashes.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/program_fixture.h"
#include "tests/support/text_file.h"
#include "tests/support/tmux_session.h"

namespace {

using nlohmann::json;
using support::Lines;
using support::ReadFile;

class ShelfRun : public e2e::ProgramFixture {
protected:
    ShelfRun() : ProgramFixture("hdvx-shelf", {e2e::kSimProgram}) {}

    // The exit status; stdout and stderr go to files of the run's name.
    int Run(const std::string& name, const std::string& options)
    {
        const std::string command = std::string(HDVX_SIM_PROGRAM) + " " + options + " </dev/null >" +
                                    Path(name + ".out") + " 2>" + Path(name + ".err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    json Report(const std::string& file) const
    {
        return json::parse(ReadFile(Path(file)), nullptr, false);
    }

    // The names in the order their end lines came.
    std::vector<std::string> EndOrder(const std::string& name) const
    {
        std::vector<std::string> ends;
        for (const std::string& line : Lines(ReadFile(Path(name + ".out")))) {
            const std::size_t colon = line.find(": ");
            if (line.empty() || line.starts_with("DRIVE ")) {
                break;
            }
            if (colon != std::string::npos && !line.ends_with(": started")) {
                ends.push_back(line.substr(0, colon));
            }
        }
        return ends;
    }
};

struct Expected {
    const char* status;
    // The result code's four digits; empty when no test ended.
    const char* code;
    int exitCode;
};

TEST_F(ShelfRun, SixteenMachinesEachEndWithTheirOwnOutcome)
{
    const std::vector<std::pair<std::string, Expected>> machines = {
        {"clean", {"passed", "A000", 0}},
        {"default", {"passed", "A000", 0}},
        {"locked", {"passed", "A000", 0}},
        {"bad-block-outer", {"failed", "A101", 1}},
        {"bad-blocks-outer-2", {"failed", "A101", 1}},
        {"smart-threshold-exceeded", {"failed", "A106", 6}},
        {"smart-exceeded-post-quick", {"failed", "A107", 7}},
        {"buffer-mismatch", {"failed", "A108", 8}},
        {"hardware-error", {"failed", "A105", 5}},
        {"unsupported-korvane", {"not-tested", "", 242}},
        {"other-supplier", {"not-tested", "", 241}},
        {"empty", {"not-tested", "", 240}},
        {"slave-only", {"not-tested", "", 240}},
        {"no-memory", {"not-tested", "", 246}},
        // Hung drives: a sector that takes 70 s, a drive busy for ever. Their
        // 60-second timeouts are virtual time, paced here so that they last
        // longer than every other drive's whole QUICK TEST.
        {"timeout", {"failed", "A104", 4}},
        {"hangs-in-test", {"failed", "A198", 152}},
    };
    std::string names;
    for (const auto& [machine, expected] : machines) {
        names += " " + machine;
    }
    ASSERT_EQ(Run("sixteen", "--each" + names + " --speed 20 --report " + Path("all.json") + " -- S"), 1)
        << ReadFile(Path("sixteen.err"));

    const json report = Report("all.json");
    ASSERT_TRUE(report.is_object()) << ReadFile(Path("all.json"));
    EXPECT_EQ(report["format"], "hdvx-shelf-report");
    EXPECT_EQ(report["exit_status"], 1);
    ASSERT_EQ(report["drives"].size(), machines.size());
    for (std::size_t i = 0; i < machines.size(); ++i) {
        const json& drive = report["drives"][i];
        const Expected& expected = machines[i].second;
        SCOPED_TRACE(machines[i].first);
        EXPECT_EQ(drive["name"], machines[i].first);
        EXPECT_EQ(drive["status"], expected.status);
        EXPECT_EQ(drive["exit_code"], expected.exitCode);
        const std::string code = drive["code"].is_string() ? drive["code"].get<std::string>() : "";
        EXPECT_EQ(code.substr(0, 4), expected.code);
    }

    // The hung drives' ends come after every other drive's.
    const std::vector<std::string> ends = EndOrder("sixteen");
    ASSERT_EQ(ends.size(), machines.size()) << ReadFile(Path("sixteen.out"));
    EXPECT_EQ(std::vector<std::string>(ends.end() - 2, ends.end()),
              (std::vector<std::string>{"timeout", "hangs-in-test"}))
        << ReadFile(Path("sixteen.out"));
}

TEST_F(ShelfRun, ExitStatusFollowsTheWorstKindOfOutcome)
{
    EXPECT_EQ(Run("passed", "--each clean default"), 0) << ReadFile(Path("passed.out"));
    EXPECT_EQ(Run("untested", "--each clean unsupported-korvane"), 3) << ReadFile(Path("untested.out"));
    EXPECT_EQ(Run("failed", "--each clean unsupported-korvane bad-block-outer"), 1)
        << ReadFile(Path("failed.out"));
    // A missing machine file is that drive's refusal, not the run's.
    EXPECT_EQ(Run("missing", "--each clean " + Path("no-such-machine.json")), 3);
    EXPECT_NE(ReadFile(Path("missing.out")).find("no built-in machine"), std::string::npos)
        << ReadFile(Path("missing.out"));

    // Launcher errors: nothing starts.
    for (const std::string& options :
         {std::string("--each clean -- Q"), std::string("--each clean --keys ENTER"),
          std::string("--each"), "--each clean --report " + Path("no-such-folder/all.json")}) {
        EXPECT_EQ(Run("refused", options), 2) << options;
        EXPECT_EQ(ReadFile(Path("refused.out")).find("started"), std::string::npos) << options;
        EXPECT_NE(ReadFile(Path("refused.err")), "") << options;
    }
}

TEST_F(ShelfRun, JobsLimitHowManyRunAtOnce)
{
    ASSERT_EQ(Run("jobs", "--each clean default empty --jobs 1"), 3);
    std::vector<std::string> events;
    for (const std::string& line : Lines(ReadFile(Path("jobs.out")))) {
        if (line.empty()) {
            break;
        }
        events.push_back(line.substr(0, line.find(':')) +
                         (line.ends_with(": started") ? " started" : " ended"));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"clean started", "clean ended", "default started",
                                                "default ended", "empty started", "empty ended"}));
}

// Processes whose command line names the folder: the children of a run whose
// machines are files in it.
std::vector<std::string> ProcessesNaming(const std::string& text)
{
    std::vector<std::string> found;
    DIR* proc = opendir("/proc");
    for (dirent* entry = proc != nullptr ? readdir(proc) : nullptr; entry != nullptr;
         entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string cmdline = ReadFile("/proc/" + pid + "/cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find(text) != std::string::npos &&
            cmdline.find("--screen-feed") != std::string::npos) {
            found.push_back(pid + ": " + cmdline);
        }
    }
    if (proc != nullptr) {
        closedir(proc);
    }
    return found;
}

constexpr const char* kCleanMachine = R"({
  "description": "a healthy 4 GB supported KORVANE drive at primary master",
  "controllers": [{"kind": "legacy-ide", "device": 7, "function": 1,
    "primary": {"master": {"model": "KORVANE KD51040AT", "serial": "KV5CLEAN001", "firmware": "KD5.12",
                           "sectorCount": 8000000, "lba48": false}}}]
})";

TEST_F(ShelfRun, CtrlCStopsEveryDriveAndGivesTheTerminalBack)
{
    if (!support::TmuxAvailable()) {
        GTEST_SKIP() << "tmux is missing";
    }
    std::string machines;
    for (const char* name : {"a", "b", "c", "d"}) {
        std::ofstream(Path(std::string(name) + ".json")) << kCleanMachine;
        machines += " " + Path(std::string(name) + ".json");
    }
    // Real time: a QUICK TEST lasts about 20 seconds, so Ctrl-C meets the
    // first three running and the fourth waiting for a free job.
    std::ofstream(Path("run.sh")) << "TERM=tmux-256color " << HDVX_SIM_PROGRAM << " --each" << machines
                                  << " --jobs 3 --speed 1 --report " << Path("all.json") << " -- S C\n"
                                  << "echo \"exit status $?\" > " << Path("status") << "\n"
                                  << "sleep 60\n";
    {
        support::TmuxSession tmux("hdvx-shelf");
        // bash goes on after a program that ends by itself on Ctrl-C.
        tmux.Start(120, 30, "bash " + Path("run.sh"));
        // The outer scan runs from about the fourth second.
        const std::string live = tmux.AwaitPane("Area Scan");
        ASSERT_FALSE(live.empty()) << tmux.Pane();
        EXPECT_NE(live.find("HDVX S C on 4 drives"), std::string::npos) << live;
        EXPECT_NE(live.find("KORVANE KD51040AT KV5CLEAN001  QUICK"), std::string::npos) << live;
        EXPECT_NE(live.find("waiting"), std::string::npos) << live;

        tmux.SendKeys("C-c");
        ASSERT_TRUE(support::WaitUntil([this] { return !ReadFile(Path("status")).empty(); }))
            << tmux.Pane();
        EXPECT_EQ(ReadFile(Path("status")), "exit status 3\n");
        EXPECT_EQ(tmux.Display("#{alternate_on}"), "0\n");
        const std::string after = tmux.Pane();
        EXPECT_NE(after.find("4 drives: 4 STOPPED"), std::string::npos) << after;
        EXPECT_NE(after.find("stopped before it started"), std::string::npos) << after;
    }
    EXPECT_EQ(ProcessesNaming(Folder()), std::vector<std::string>{});

    const json report = Report("all.json");
    ASSERT_TRUE(report.is_object()) << ReadFile(Path("all.json"));
    EXPECT_EQ(report["stopped"], true);
    ASSERT_EQ(report["drives"].size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The QUICK TEST ended as F10 and Yes end it.
        EXPECT_EQ(report["drives"][i]["status"], "stopped");
        EXPECT_EQ(report["drives"][i]["exit_code"], 243);
    }
    EXPECT_EQ(report["drives"][3]["status"], "stopped");
    EXPECT_TRUE(report["drives"][3]["exit_code"].is_null());
}

TEST_F(ShelfRun, ACrashedChildIsReportedWithItsSignalAndHoldsNoOtherBack)
{
    std::ofstream(Path("crashing.json")) << kCleanMachine;
    std::ofstream(Path("steady.json")) << kCleanMachine;
    const std::string command = std::string(HDVX_SIM_PROGRAM) + " --each " + Path("crashing.json") +
                                " " + Path("steady.json") + " --speed 10 --report " + Path("all.json") +
                                " -- S </dev/null >" + Path("crash.out") + " 2>&1";
    std::thread run([&command] { (void)std::system(command.c_str()); });
    std::vector<std::string> crashing;
    support::WaitUntil([&] { return !(crashing = ProcessesNaming(Path("crashing.json"))).empty(); });
    ASSERT_EQ(crashing.size(), 1u);
    // SIGABRT, which no sanitizer runtime takes over, as a crash would end it.
    kill(std::stoi(crashing[0]), SIGABRT);
    run.join();

    const json report = Report("all.json");
    ASSERT_TRUE(report.is_object()) << ReadFile(Path("crash.out"));
    EXPECT_EQ(report["exit_status"], 3);
    EXPECT_EQ(report["drives"][0]["status"], "crashed");
    EXPECT_EQ(report["drives"][0]["signal"], SIGABRT);
    EXPECT_NE(report["drives"][0]["detail"].get<std::string>().find("SIGABRT"), std::string::npos);
    EXPECT_EQ(report["drives"][1]["status"], "passed");
    EXPECT_EQ(report["drives"][1]["exit_code"], 0);
}

}  // namespace
