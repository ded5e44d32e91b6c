// The whole interactive program on a real terminal: tmux runs hdvx-sim on its
// default machine, the test types what a person would and reads the pane.
#include <signal.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_fixture.h"
#include "tests/support/text_file.h"
#include "tests/support/tmux_session.h"

namespace {

using support::Lines;
using support::ReadFile;

class TerminalProgram : public e2e::ProgramFixture {
protected:
    TerminalProgram() : ProgramFixture("hdvx-program", {e2e::kSimProgram}) {}

    void SetUp() override
    {
        if (!support::TmuxAvailable()) {
            GTEST_SKIP() << "tmux is missing";
        }
        ProgramFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            m_tmux = std::make_unique<support::TmuxSession>("hdvx-program");
        }
    }

    // Agrees to the disclaimer; the disclaimer screen, empty when it or the
    // agreement never showed.
    std::string AgreeToTheDisclaimer() const
    {
        const std::string disclaimer = m_tmux->AwaitPane("D I S C L A I M E R");
        if (disclaimer.empty()) {
            return "";
        }
        m_tmux->SendKeys("Space");
        if (m_tmux->AwaitPane("ENTER OK  TAB Toggle  ESC Quit...").empty()) {
            return "";
        }
        m_tmux->SendKeys("Enter");
        return disclaimer;
    }

    // Destroyed before the fixture's folder: the session ends first.
    std::unique_ptr<support::TmuxSession> m_tmux;
};

TEST_F(TerminalProgram, DisclaimerListQuitAndTheRestoredTerminal)
{
    std::ofstream(Path("run.sh")) << "TERM=tmux-256color " << HDVX_SIM_PROGRAM << "\n"
                                  << "echo \"exit status $?\" > " << Path("status") << "\n"
                                  << "sleep 60\n";
    m_tmux->Start(100, 30, "sh " + Path("run.sh"));

    const std::string disclaimer = AgreeToTheDisclaimer();
    ASSERT_FALSE(disclaimer.empty()) << m_tmux->Pane();
    EXPECT_NE(disclaimer.find("Press Space key to continue, ESC to quit..."), std::string::npos)
        << disclaimer;

    const std::string list = m_tmux->AwaitPane("  Drive 03: None");
    ASSERT_FALSE(list.empty()) << m_tmux->Pane();
    EXPECT_NE(list.find("HDD System Configuration"), std::string::npos) << list;
    EXPECT_NE(list.find("DRIVE NO.        MODEL                SERIAL NO.    STATUS   CODE"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("  Drive 00: KORVANE KD50080AT           KV0A1B2C3D    N/A      N/A"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("  Drive 01: None"), std::string::npos) << list;
    EXPECT_NE(list.find("  Drive 02: HDD (Other Supplier)"), std::string::npos) << list;
    EXPECT_NE(list.find("1 KORVANE HDD(s) and 1 HDD(s) (Other Supplier)"), std::string::npos) << list;

    m_tmux->SendKeys("Escape");
    const std::string question = m_tmux->AwaitPane("Are you sure you want to quit?");
    ASSERT_FALSE(question.empty()) << m_tmux->Pane();
    m_tmux->SendKeys("Enter");

    const std::string restored = m_tmux->AwaitPane("Thank you for using HDVX.");
    ASSERT_FALSE(restored.empty()) << m_tmux->Pane();
    EXPECT_NE(restored.find("Please remove DOS diskette from the PC and turn the power off."),
              std::string::npos)
        << restored;
    EXPECT_EQ(restored.find("HDD System Configuration"), std::string::npos)
        << "the terminal is given back";
    support::WaitUntil([this] { return !ReadFile(Path("status")).empty(); });
    EXPECT_EQ(ReadFile(Path("status")), "exit status 0\n");
    EXPECT_EQ(m_tmux->Display("#{alternate_on}"), "0\n");
}

// A newcomer's first run: the interactive program on a terminal, without
// options, runs its simulated clock at real time and says so below HDVX's
// 80 x 25 screen, in the terminal's title, and on standard error at exit.
TEST_F(TerminalProgram, DefaultRunShowsThatThePcIsSimulatedAndItsClockRunsInRealTime)
{
    std::ofstream(Path("run.sh")) << "TERM=tmux-256color " << HDVX_SIM_PROGRAM << " 2>" << Path("stderr")
                                  << "\n"
                                  << "echo \"exit status $?\" > " << Path("status") << "\n"
                                  << "sleep 60\n";
    m_tmux->Start(100, 30, "sh " + Path("run.sh"));
    const std::string note = "Simulated PC (machine default): its clock runs at real time (--speed 1)";

    const std::string disclaimer = m_tmux->AwaitPane("D I S C L A I M E R");
    ASSERT_FALSE(disclaimer.empty()) << m_tmux->Pane();
    const std::vector<std::string> rows = Lines(disclaimer);
    ASSERT_GT(rows.size(), 25u) << disclaimer;
    EXPECT_TRUE(rows[25].starts_with(note)) << "row 26, below the screen: " << rows[25];
    for (std::size_t row = 0; row < 25; ++row) {
        EXPECT_EQ(rows[row].find("Simulated PC"), std::string::npos) << "HDVX's row " << row + 1;
    }
    EXPECT_EQ(m_tmux->Display("#{pane_title}"), note + "\n");

    m_tmux->SendKeys("Escape");
    ASSERT_TRUE(support::WaitUntil([this] { return !ReadFile(Path("status")).empty(); }))
        << m_tmux->Pane();
    EXPECT_EQ(ReadFile(Path("status")), "exit status 0\n");
    EXPECT_TRUE(ReadFile(Path("stderr"))
                    .starts_with("hdvx-sim: the PC was simulated (machine default); its clock ran at "
                                 "real time (--speed 1), 0:00:"))
        << ReadFile(Path("stderr"));
}

// SIGTERM while the list waits for a key: the terminal is given back, the
// drives' state is written, and the process ends by the signal.
TEST_F(TerminalProgram, TermSignalWhileWaitingForAKeyKeepsTheStateAndTheTerminal)
{
    std::ofstream(Path("run.sh")) << "sh -c 'echo $$ > " << Path("pid") << "; TERM=tmux-256color exec "
                                  << HDVX_SIM_PROGRAM << " --state " << Path("state.json") << "'\n"
                                  << "echo \"exit status $?\" > " << Path("status") << "\n"
                                  << "sleep 60\n";
    m_tmux->Start(100, 30, "sh " + Path("run.sh"));
    ASSERT_FALSE(AgreeToTheDisclaimer().empty()) << m_tmux->Pane();
    ASSERT_FALSE(m_tmux->AwaitPane("  Drive 03: None").empty()) << m_tmux->Pane();

    const int pid = std::stoi(ReadFile(Path("pid")));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    support::WaitUntil([this] { return !ReadFile(Path("status")).empty(); });
    EXPECT_EQ(ReadFile(Path("status")), "exit status 143\n");
    EXPECT_NE(ReadFile(Path("state.json")).find("\"c0.primary.master\""), std::string::npos);
    EXPECT_EQ(m_tmux->Display("#{alternate_on}"), "0\n");
    EXPECT_EQ(m_tmux->Pane().find("HDD System Configuration"), std::string::npos)
        << "the terminal is given back";
}

// A drive that hangs (BSY for ever) at its first media-scan command, in real
// time: HDVX then waits out the command's 60-second limit in a port loop and
// polls no key. The QUICK TEST screen as it stood when the scan began, the
// first two items marked done and the scan's item still open, is on the
// terminal long before that wait ends.
TEST_F(TerminalProgram, TestScreenReachesTheTerminalWhileTheDriveHangs)
{
    std::ofstream(Path("run.sh")) << "TERM=tmux-256color " << HDVX_SIM_PROGRAM
                                  << " --machine hangs-in-test --speed 1\n"
                                  << "sleep 60\n";
    m_tmux->Start(100, 30, "sh " + Path("run.sh"));
    ASSERT_FALSE(AgreeToTheDisclaimer().empty()) << m_tmux->Pane();
    ASSERT_FALSE(m_tmux->AwaitPane("  Drive 00: KORVANE KD51040AT").empty()) << m_tmux->Pane();
    m_tmux->SendKeys("Enter");

    const std::string screen = m_tmux->AwaitPane("[o] Buffer Write/Read Test");
    ASSERT_FALSE(screen.empty()) << m_tmux->Pane();
    EXPECT_NE(screen.find("QUICK TEST"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[o] Pre-SMART Check"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[ ] Media Scan for Outer Area (LBA first 150MB)"), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("F A I L"), std::string::npos) << "the wait has not run out yet";
}

}  // namespace
