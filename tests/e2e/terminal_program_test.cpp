// The whole interactive program on a real terminal: tmux runs hdvx-sim on its
// default machine, the test types what a person would and reads the pane.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

#ifndef HDVX_SIM_PROGRAM
#define HDVX_SIM_PROGRAM ""
#endif

std::string RunCommand(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
            output.append(chunk, got);
        }
        pclose(pipe);
    }
    return output;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TerminalProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0 || std::string(HDVX_SIM_PROGRAM).empty()) {
            GTEST_SKIP() << "tmux or hdvx-sim is missing";
        }
        char pattern[] = "/tmp/hdvx-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_socket = "hdvx-program-" + std::to_string(getpid());
    }

    void TearDown() override
    {
        if (!m_dir.empty()) {
            Tmux("kill-server 2>/dev/null");
            std::system(("rm -rf " + m_dir).c_str());
        }
    }

    std::string Tmux(const std::string& arguments)
    {
        return RunCommand("tmux -L " + m_socket + " -f /dev/null " + arguments);
    }

    // The pane once it shows the text; empty when it never does.
    std::string AwaitPane(const std::string& text)
    {
        for (int i = 0; i < 200; ++i) {
            const std::string pane = Tmux("capture-pane -p -t t");
            if (pane.find(text) != std::string::npos) {
                return pane;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    std::string m_dir;
    std::string m_socket;
};

TEST_F(TerminalProgram, DisclaimerListQuitAndTheRestoredTerminal)
{
    std::ofstream(m_dir + "/run.sh") << "TERM=tmux-256color " << HDVX_SIM_PROGRAM << "\n"
                                     << "echo \"exit status $?\" > " << m_dir << "/status\n"
                                     << "sleep 60\n";
    Tmux("new-session -d -x 100 -y 30 -s t 'sh " + m_dir + "/run.sh'");

    const std::string disclaimer = AwaitPane("D I S C L A I M E R");
    ASSERT_FALSE(disclaimer.empty()) << Tmux("capture-pane -p -t t");
    EXPECT_NE(disclaimer.find("Press Space key to continue, ESC to quit..."), std::string::npos) << disclaimer;

    Tmux("send-keys -t t Space");
    ASSERT_FALSE(AwaitPane("ENTER OK  TAB Toggle  ESC Quit...").empty()) << Tmux("capture-pane -p -t t");
    Tmux("send-keys -t t Enter");

    const std::string list = AwaitPane("  Drive 03: None");
    ASSERT_FALSE(list.empty()) << Tmux("capture-pane -p -t t");
    EXPECT_NE(list.find("HDD System Configuration"), std::string::npos) << list;
    EXPECT_NE(list.find("DRIVE NO.        MODEL                SERIAL NO.    STATUS   CODE"), std::string::npos)
        << list;
    EXPECT_NE(list.find("  Drive 00: KORVANE KD50080AT           KV0A1B2C3D    N/A      N/A"), std::string::npos)
        << list;
    EXPECT_NE(list.find("  Drive 01: None"), std::string::npos) << list;
    EXPECT_NE(list.find("  Drive 02: HDD (Other Supplier)"), std::string::npos) << list;
    EXPECT_NE(list.find("1 KORVANE HDD(s) and 1 HDD(s) (Other Supplier)"), std::string::npos) << list;

    Tmux("send-keys -t t Escape");
    const std::string question = AwaitPane("Are you sure you want to quit?");
    ASSERT_FALSE(question.empty()) << Tmux("capture-pane -p -t t");
    Tmux("send-keys -t t Enter");

    const std::string restored = AwaitPane("Thank you for using HDVX.");
    ASSERT_FALSE(restored.empty()) << Tmux("capture-pane -p -t t");
    EXPECT_NE(restored.find("Please remove DOS diskette from the PC and turn the power off."), std::string::npos)
        << restored;
    EXPECT_EQ(restored.find("HDD System Configuration"), std::string::npos) << "the terminal is given back";
    for (int i = 0; i < 100 && ReadFile(m_dir + "/status").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(ReadFile(m_dir + "/status"), "exit status 0\n");
    EXPECT_EQ(Tmux("display -p -t t '#{alternate_on}'"), "0\n");
}

}  // namespace
