// hdvx-sim's own options as a person uses them: a screen taken while a test
// runs, and a run paced to the wall clock that computes what an unpaced one does.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

#ifndef HDVX_SIM_PROGRAM
#define HDVX_SIM_PROGRAM ""
#endif

// The disclaimer, ENTER on drive 00 (the QUICK TEST), ESC at the offer, OK,
// then quit from the list.
constexpr const char* kQuickTestKeys =
    "@t=1 SPACE @t=2 ENTER @t=100 ENTER @t=2000 ESC @t=3000 ENTER @t=4000 ESC @t=5000 ENTER";

using support::Lines;
using support::ReadFile;

class SimLauncher : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(HDVX_SIM_PROGRAM).empty()) {
            GTEST_SKIP() << "hdvx-sim is missing";
        }
        m_dir = std::make_unique<support::TempDir>("hdvx-launcher");
        ASSERT_FALSE(m_dir->Path().empty());
    }

    // The exit status; stdout and stderr go to files of the run's name.
    int Run(const std::string& name, const std::string& options)
    {
        const std::string command = std::string(HDVX_SIM_PROGRAM) + " " + options + " >" + Path(name + ".out") +
                                    " 2>" + Path(name + ".err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Path(const std::string& file) const { return m_dir->Path(file); }

    std::unique_ptr<support::TempDir> m_dir;
};

TEST_F(SimLauncher, ScreenAtCommandShowsTheRunningTest)
{
    ASSERT_EQ(Run("at", "--quiet --keys '" + std::string(kQuickTestKeys) + "' --screen " + Path("at.txt") +
                            " --screen-at-command 2000"),
              0);
    EXPECT_EQ(ReadFile(Path("at.err")), "");
    const std::vector<std::string> screen = Lines(ReadFile(Path("at.txt")));
    ASSERT_EQ(screen.size(), 51u);
    // The outer and inner scans are done; the seek test of the default
    // machine's 80 GB drive runs from its 1,636th command to its 2,636th.
    EXPECT_NE(screen[9].find("QUICK TEST"), std::string::npos) << screen[9];
    EXPECT_NE(screen[14].find("[o] Media Scan for Inner Area (LBA last 50MB)"), std::string::npos) << screen[14];
    EXPECT_NE(screen[15].find("[ ] Fundamental Seek Test (Random Seek and Random Read)"), std::string::npos)
        << screen[15];
    EXPECT_NE(screen[16].find("[ ] Post-SMART Check"), std::string::npos) << screen[16];

    // Beyond the run's last command: the final screen, and a note.
    ASSERT_EQ(Run("final", "--keys '" + std::string(kQuickTestKeys) + "' --screen " + Path("final.txt")), 0);
    ASSERT_EQ(Run("late", "--keys '" + std::string(kQuickTestKeys) + "' --screen " + Path("late.txt") +
                              " --screen-at-command 999999"),
              0);
    EXPECT_EQ(ReadFile(Path("late.txt")), ReadFile(Path("final.txt")));
    EXPECT_NE(ReadFile(Path("late.err")).find("not 999999"), std::string::npos) << ReadFile(Path("late.err"));
}

// Pacing only holds the run back: the same commands at the same virtual
// times, the same exit code and record.
TEST_F(SimLauncher, PacedRunComputesWhatAnUnpacedRunDoes)
{
    ASSERT_EQ(Run("unpaced", "--machine clean --trace " + Path("unpaced.trace") + " --state " +
                                 Path("unpaced.json") + " -- S"),
              0);
    ASSERT_EQ(Run("paced", "--machine clean --speed 1000000 --trace " + Path("paced.trace") + " --state " +
                               Path("paced.json") + " -- S"),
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
    std::ofstream(Path("state.json")) << R"({"drives": {"c0.primary.master": {"badSectors": [{"lba": 1e400}]}}})";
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
        {"--state " + Path("folder") + " -- S", "state file " + Path("folder") + ": is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(Run("bad", c.options), 2);
        const std::string error = ReadFile(Path("bad.err"));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << "raw ESC on stderr";
    }
}

}  // namespace
