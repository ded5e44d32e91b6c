// hdvx-sim's own options as a person uses them: a screen taken while a test
// runs, a run paced to the wall clock that computes what an unpaced one does,
// output files refused before the run, and the drives' state kept when the
// run is ended by a signal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "record/record_decoder.h"
#include "tests/e2e/program_fixture.h"
#include "tests/support/text_file.h"

namespace {

// The disclaimer, ENTER on drive 00 (the QUICK TEST), ESC at the offer, OK,
// then quit from the list.
constexpr const char* kQuickTestKeys =
    "@t=1 SPACE @t=2 ENTER @t=100 ENTER @t=2000 ESC @t=3000 ENTER @t=4000 ESC @t=5000 ENTER";

using support::Lines;
using support::ReadFile;

class SimLauncher : public e2e::ProgramFixture {
protected:
    SimLauncher() : ProgramFixture("hdvx-launcher", {e2e::kSimProgram}) {}

    // The exit status; stdout and stderr go to files of the run's name.
    int Run(const std::string& name, const std::string& options)
    {
        const std::string command = std::string(HDVX_SIM_PROGRAM) + " " + options + " >" +
                                    Path(name + ".out") + " 2>" + Path(name + ".err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(SimLauncher, ScreenAtCommandShowsTheRunningTest)
{
    ASSERT_EQ(Run("at", "--quiet --keys '" + std::string(kQuickTestKeys) + "' --screen " +
                            Path("at.txt") + " --screen-at-command 2000"),
              0);
    EXPECT_EQ(ReadFile(Path("at.err")), "");
    const std::vector<std::string> screen = Lines(ReadFile(Path("at.txt")));
    ASSERT_EQ(screen.size(), 51u);
    // The outer and inner scans are done; the seek test of the default
    // machine's 80 GB drive runs from its 1,636th command to its 2,636th.
    EXPECT_NE(screen[9].find("QUICK TEST"), std::string::npos) << screen[9];
    EXPECT_NE(screen[14].find("[o] Media Scan for Inner Area (LBA last 50MB)"), std::string::npos)
        << screen[14];
    EXPECT_NE(screen[15].find("[ ] Fundamental Seek Test (Random Seek and Random Read)"),
              std::string::npos)
        << screen[15];
    EXPECT_NE(screen[16].find("[ ] Post-SMART Check"), std::string::npos) << screen[16];

    // Beyond the run's last command: the final screen, and a note.
    ASSERT_EQ(Run("final", "--keys '" + std::string(kQuickTestKeys) + "' --screen " + Path("final.txt")),
              0);
    ASSERT_EQ(Run("late", "--keys '" + std::string(kQuickTestKeys) + "' --screen " + Path("late.txt") +
                              " --screen-at-command 999999"),
              0);
    EXPECT_EQ(ReadFile(Path("late.txt")), ReadFile(Path("final.txt")));
    EXPECT_NE(ReadFile(Path("late.err")).find("not 999999"), std::string::npos)
        << ReadFile(Path("late.err"));
}

// Pacing only holds the run back: the same commands at the same virtual
// times, the same exit code and record.
TEST_F(SimLauncher, PacedRunComputesWhatAnUnpacedRunDoes)
{
    ASSERT_EQ(Run("unpaced", "--machine clean --trace " + Path("unpaced.trace") + " --state " +
                                 Path("unpaced.json") + " -- S"),
              0);
    ASSERT_EQ(Run("paced", "--machine clean --speed 1000000 --trace " + Path("paced.trace") +
                               " --state " + Path("paced.json") + " -- S"),
              0);
    const std::string trace = ReadFile(Path("unpaced.trace"));
    EXPECT_GT(Lines(trace).size(), 1000u);
    EXPECT_EQ(ReadFile(Path("paced.trace")), trace);
    EXPECT_EQ(ReadFile(Path("paced.json")), ReadFile(Path("unpaced.json")));
}

// Whatever a file holds or is, the launcher ends with a message that names
// the fault, status 2, and no control byte of the input on the terminal.
TEST_F(SimLauncher, BadInputFilesEndWithAMessageAndStatusTwo)
{
    std::filesystem::create_directory(Path("folder"));
    std::ofstream(Path("huge.json")).close();
    std::filesystem::resize_file(Path("huge.json"), std::size_t{9} << 20);
    std::ofstream(Path("overflow.json")) << R"({"videoMode": 122.116688E720})";
    std::ofstream(Path("twice.json")) << R"({"videoMode": 3, "videoMode": 7})";
    std::ofstream(Path("escape.json")) << R"({"video\u001b[2JMode": 3})";
    std::ofstream(Path("escape.keys")) << "ENTER \x1b]0;owned\x07";
    std::ofstream(Path("state.json"))
        << R"({"drives": {"c0.primary.master": {"badSectors": [{"lba": 1e400}]}}})";
    const struct {
        std::string options;
        std::string message;
    } cases[] = {
        {"--machine " + Path("folder"), "option --machine " + Path("folder") + ": is a directory"},
        {"--machine /dev/zero", "option --machine /dev/zero: is not a file"},
        {"--machine " + Path("huge.json"), "larger than 8 MiB"},
        {"--machine " + Path("overflow.json"), "videoMode: a number too large to hold"},
        {"--machine " + Path("twice.json"), "videoMode: given twice in one object"},
        {"--machine " + Path("escape.json"), "video\\x1B[2JMode: unknown field"},
        {"--key-file " + Path("folder"), "option --key-file " + Path("folder") + ": is a directory"},
        {"--key-file " + Path("escape.keys"), "\"\\x1B]0;owned\\x07\": unknown key name"},
        {"--state " + Path("state.json") + " -- S", "badSectors[0].lba: a number too large to hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(Run("bad", c.options), 2);
        const std::string error = ReadFile(Path("bad.err"));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << "raw ESC on stderr";
    }
}

// The key scripts of the documentation, as written there: each key held by
// @wait until the program waits for it, none lost to a dialog.
TEST_F(SimLauncher, DocumentedKeyScriptsRunToTheirEnd)
{
    EXPECT_EQ(Run("quit", "--headless --keys \"@wait SPACE @wait RIGHT @wait ENTER\" --screen " +
                              Path("out.txt")),
              0);
    EXPECT_EQ(ReadFile(Path("quit.err")), "");
    EXPECT_EQ(Lines(ReadFile(Path("out.txt"))).size(), 51u);

    EXPECT_EQ(
        Run("both",
            "--quiet --keys \"@wait SPACE @wait ENTER @wait ENTER @wait ENTER @wait ENTER @wait ESC "
            "@wait ENTER\" --state " +
                Path("drives.json")),
        0);
    EXPECT_EQ(ReadFile(Path("both.err")), "");
    const nlohmann::json state = nlohmann::json::parse(ReadFile(Path("drives.json")), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    const std::string page = state["drives"]["c0.primary.master"]["logPages"].value("0xA0", "");
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < page.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(page.substr(i, 2), nullptr, 16)));
    }
    const record::RecordDecode decode = record::DecodeRecord(bytes);
    ASSERT_EQ(decode.status, record::DecodeStatus::kDecoded);
    EXPECT_EQ(decode.record.resultCode, 0xB000);

    // Typed ahead, the same keys are dropped, and the message says how to hold them.
    EXPECT_EQ(Run("ahead", "--headless --keys \"SPACE RIGHT ENTER\""), 125);
    EXPECT_NE(ReadFile(Path("ahead.err")).find("@wait"), std::string::npos)
        << ReadFile(Path("ahead.err"));
}

// Files the run cannot write end it before it starts, with status 2 and a
// message naming the option, so that no result is lost after the run.
TEST_F(SimLauncher, OutputFilesThatCannotBeWrittenAreRefusedBeforeTheRun)
{
    for (const std::string option : {"--state", "--screen", "--trace"}) {
        for (const std::string& path : {Path("none/file"), Folder()}) {
            SCOPED_TRACE(option + " " + path);
            EXPECT_EQ(Run("refused", "--machine clean " + option + " " + path + " -- S"), 2);
            const std::string error = ReadFile(Path("refused.err"));
            EXPECT_NE(error.find("option " + option + ": cannot write " + path), std::string::npos)
                << error;
            EXPECT_EQ(ReadFile(Path("refused.out")), "");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Path("none")));
}

// Signals stop a run that waits at the COMPREHENSIVE TEST's offer (its key
// a day of virtual time away, paced to the wall clock); --screen-at-command
// shows that the QUICK TEST's record is on the drive by then.
class SignalledRun : public SimLauncher {
protected:
    // The number of commands of the interactive QUICK TEST of the clean
    // machine up to the offer, from a trace of an unpaced run.
    std::size_t CommandsUpToTheOffer()
    {
        EXPECT_EQ(Run("count", "--machine clean --keys '" + std::string(kQuickTestKeys) + "' --trace " +
                                   Path("count.trace")),
                  0);
        return Lines(ReadFile(Path("count.trace"))).size();
    }

    // Starts the run, waits until the screen at the given command exists,
    // sends the signal and returns the wait status.
    int SignalAfter(std::size_t commands, int signalNumber)
    {
        const std::vector<std::string> arguments = {HDVX_SIM_PROGRAM,
                                                    "--machine",
                                                    "clean",
                                                    "--speed",
                                                    "1000",
                                                    "--keys",
                                                    "@t=1 SPACE @t=2 ENTER @t=100 ENTER @t=100000 ESC",
                                                    "--state",
                                                    Path("state.json"),
                                                    "--screen",
                                                    Path("screen.txt"),
                                                    "--screen-at-command",
                                                    std::to_string(commands)};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Path("signal.out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        for (int poll = 0; poll < 6000 && !std::filesystem::exists(Path("screen.txt")); ++poll) {
            usleep(10000);
        }
        EXPECT_TRUE(std::filesystem::exists(Path("screen.txt"))) << "the run never reached its offer";
        kill(pid, signalNumber);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

TEST_F(SignalledRun, StateFileIsWrittenWholeOnTermIntAndHup)
{
    const std::size_t commands = CommandsUpToTheOffer();
    ASSERT_GT(commands, 1000u);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        std::filesystem::remove(Path("state.json"));
        std::filesystem::remove(Path("screen.txt"));
        const int status = SignalAfter(commands, signalNumber);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "status " << status;
        const nlohmann::json state = nlohmann::json::parse(ReadFile(Path("state.json")), nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << ReadFile(Path("state.json"));
        const std::string page = state["drives"]["c0.primary.master"]["logPages"].value("0xA0", "");
        // The record's signature "XTHDVX  " opens the page.
        EXPECT_EQ(page.substr(0, 16), "5854484456582020") << page.substr(0, 32);
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        files += entry.path().filename().string().front() == '.' ? 100 : 1;
    }
    EXPECT_LT(files, 100u) << "a temporary file was left";
}

// After the run, one verdict line on standard error; HDVX's own standard
// output stays empty in automatic mode.
TEST_F(SimLauncher, VerdictLineUnlessQuiet)
{
    ASSERT_EQ(Run("loud", "-- S"), 0);
    EXPECT_EQ(ReadFile(Path("loud.err")),
              "drive 0  KORVANE KD50080AT  KV0A1B2C3D  PASS A00052  QUICK TEST passed\n");
    EXPECT_EQ(ReadFile(Path("loud.out")), "");
    ASSERT_EQ(Run("quiet", "--quiet -- S"), 0);
    EXPECT_EQ(ReadFile(Path("quiet.err")), "");
}

// A report that could not be written costs nothing: the run does not start.
TEST_F(SimLauncher, AReportPathThatCannotBeWrittenIsRefusedAtStart)
{
    EXPECT_EQ(Run("refused", "--state " + Path("state.json") + " --report " +
                                 Path("missing/report.json") + " -- S"),
              2);
    EXPECT_NE(ReadFile(Path("refused.err"))
                  .find("option --report: cannot write " + Path("missing/report.json")),
              std::string::npos)
        << ReadFile(Path("refused.err"));
    EXPECT_FALSE(std::filesystem::exists(Path("state.json"))) << "the run never started";
}

}  // namespace
