// The terminal console on a real terminal: tmux runs the demo program, the
// test reads the pane back and sends keys.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

#ifndef HDVX_TERMINAL_DEMO
#define HDVX_TERMINAL_DEMO ""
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

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class TmuxTerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0 || std::string(HDVX_TERMINAL_DEMO).empty()) {
            GTEST_SKIP() << "tmux or the demo program is missing";
        }
        char pattern[] = "/tmp/hdvx-tmux-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_socket = "hdvx-test-" + std::to_string(getpid());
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

    // Starts the demo in a 100 x 30 pane; the shell around it saves the
    // terminal modes before and after and marks the end.
    void StartDemo(const char* mode, const char* size = "-x 100 -y 30", bool awaitReady = true,
                   const char* term = "tmux-256color")
    {
        const std::string script = "stty -g > " + m_dir + "/before; TERM=" + term + " " +
                                   HDVX_TERMINAL_DEMO + " " + m_dir + "/result " + mode +
                                   "; stty -g > " + m_dir + "/after; echo done > " + m_dir +
                                   "/done; sleep 60";
        Tmux(std::string("new-session -d ") + size + " -s t \"sh -c '" + script + "'\"");
        if (awaitReady) {
            ASSERT_TRUE(WaitFor("result", "READY")) << ReadFile(m_dir + "/result");
        }
    }

    bool WaitFor(const std::string& file, const std::string& text)
    {
        for (int i = 0; i < 200; ++i) {
            if (ReadFile(m_dir + "/" + file).find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    int DemoPid()
    {
        const std::string result = ReadFile(m_dir + "/result");
        return std::atoi(result.substr(result.find("READY ") + 6).c_str());
    }

    void ExpectTerminalClean()
    {
        ExpectTerminalGivenBack();
        const std::string pane = Tmux("capture-pane -p -t t");
        EXPECT_NE(pane.find("held-back text"), std::string::npos) << pane;
        EXPECT_EQ(pane.find("\xE2\x95\x94"), std::string::npos) << pane;
    }

    void ExpectTerminalGivenBack()
    {
        ASSERT_TRUE(WaitFor("done", "done"));
        EXPECT_EQ(ReadFile(m_dir + "/before"), ReadFile(m_dir + "/after"));
        EXPECT_EQ(Tmux("display -p -t t '#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}'"),
                  "0 1 0 0\n");
    }

    std::string m_dir;
    std::string m_socket;
};

TEST_F(TmuxTerminalTest, ShowsCp437GlyphsColoursAndBlinkAndNoControlByte)
{
    StartDemo("keys");
    const std::string pane = Tmux("capture-pane -p -t t");
    const std::vector<std::string> rows = Lines(pane);
    ASSERT_GE(rows.size(), 9u) << pane;
    std::string top = "\xE2\x95\x94";
    std::string bottom = "\xE2\x95\x9A";
    for (int i = 0; i < 18; ++i) {
        top += "\xE2\x95\x90";
        bottom += "\xE2\x95\x90";
    }
    EXPECT_EQ(rows[0], top + "\xE2\x95\x97");
    EXPECT_EQ(rows[1], "\xE2\x95\x91 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\xE2\x96\x84\xE2\x96\x80" +
                           std::string(11, ' ') + "\xE2\x95\x91");
    EXPECT_EQ(rows[2], bottom + "\xE2\x95\x9D");
    // ESC [ 2 J, BEL, BS, CR, LF, CSI, NUL, DEL, ESC ] 0 ; X BEL: all glyphs.
    EXPECT_EQ(rows[4], "MODEL\xE2\x86\x90[2J\xE2\x80\xA2\xE2\x97\x98\xE2\x99\xAA\xE2\x97\x99\xC2\xA2 "
                       "\xE2\x8C\x82\xE2\x86\x90]0;X\xE2\x80\xA2" "END");
    EXPECT_EQ(rows[6], "BLINK");
    EXPECT_EQ(rows[8], "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90 \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98");
    for (char ch : pane) {
        EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << int(ch);
    }
    EXPECT_EQ(pane.find("held-back text"), std::string::npos);
    EXPECT_EQ(rows[10], "SAME");
    EXPECT_EQ(Tmux("display -p -t t '#{alternate_on} #{cursor_flag}'"), "1 0\n") << "cursor hidden";

    const std::vector<std::string> styled = Lines(Tmux("capture-pane -e -p -t t"));
    ASSERT_GE(styled.size(), 7u);
    EXPECT_NE(styled[0].find("\x1b[93m"), std::string::npos) << styled[0];
    EXPECT_NE(styled[0].find("\x1b[44m"), std::string::npos) << styled[0];
    EXPECT_NE(styled[4].find("\x1b[47m"), std::string::npos) << styled[4];
    const std::size_t blink = styled[6].find("\x1b[5m");
    EXPECT_NE(blink, std::string::npos) << styled[6];
    EXPECT_LT(blink, styled[6].find("BLINK"));
    EXPECT_EQ(styled[4].find("\x1b[5m"), std::string::npos);

    Tmux("send-keys -t t F10");
    ASSERT_TRUE(WaitFor("result", "KEY 4400")) << ReadFile(m_dir + "/result");
    Tmux("send-keys -t t Escape");
    ASSERT_TRUE(WaitFor("result", "END")) << ReadFile(m_dir + "/result");
    EXPECT_EQ(ReadFile(m_dir + "/result").substr(ReadFile(m_dir + "/result").find("KEY")),
              "KEY 4400\nKEY 011B\nEND\n");
    ExpectTerminalClean();
}

TEST_F(TmuxTerminalTest, SmallTerminalGetsAMessageAndAWaitForItToGrow)
{
    StartDemo("keys", "-x 70 -y 20", false);
    std::string pane;
    for (int i = 0; i < 200 && pane.find("80 x 25") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pane = Tmux("capture-pane -p -t t");
    }
    EXPECT_NE(pane.find("needs a terminal of at least 80 x 25; this one is 70 x 20"), std::string::npos) << pane;
    EXPECT_EQ(ReadFile(m_dir + "/result").find("READY"), std::string::npos);
    Tmux("resize-window -t t -x 100 -y 30");
    ASSERT_TRUE(WaitFor("result", "READY")) << ReadFile(m_dir + "/result");
    EXPECT_EQ(Lines(Tmux("capture-pane -p -t t"))[6], "BLINK");
    Tmux("send-keys -t t Escape Escape");
    ExpectTerminalClean();
}

TEST_F(TmuxTerminalTest, EightColourTerminalStillShowsBrightTextOnItsBaseColour)
{
    StartDemo("wait", "-x 100 -y 30", true, "xterm");
    const std::vector<std::string> rows = Lines(Tmux("capture-pane -p -t t"));
    ASSERT_GE(rows.size(), 11u);
    EXPECT_EQ(rows[6], "BLINK");
    EXPECT_EQ(rows[10], "SAME");
    ASSERT_EQ(kill(DemoPid(), SIGTERM), 0);
    ExpectTerminalClean();
}

TEST_F(TmuxTerminalTest, TerminalWithoutColoursIsRefusedWithAClearMessage)
{
    StartDemo("keys", "-x 100 -y 30", false, "vt100");
    ExpectTerminalGivenBack();
    EXPECT_EQ(ReadFile(m_dir + "/result"), "FAIL HDVX needs a colour terminal; \"vt100\" shows no colours\n");
}

class TmuxSignalTest : public TmuxTerminalTest, public ::testing::WithParamInterface<int> {};

TEST_P(TmuxSignalTest, KilledBySignalLeavesTheTerminalClean)
{
    StartDemo("wait");
    ASSERT_EQ(kill(DemoPid(), GetParam()), 0);
    ExpectTerminalClean();
    EXPECT_EQ(ReadFile(m_dir + "/result").find("END"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, TmuxSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGSEGV));

TEST_F(TmuxTerminalTest, LettersAndArrowsDecodeToBiosKeyWords)
{
    StartDemo("wait");
    Tmux("send-keys -t t a Left PPage Enter Tab Space F1 A");
    ASSERT_TRUE(WaitFor("result", "KEY 1E41")) << ReadFile(m_dir + "/result");
    const std::string result = ReadFile(m_dir + "/result");
    EXPECT_EQ(result.substr(result.find("KEY")),
              "KEY 1E61\nKEY 4B00\nKEY 4900\nKEY 1C0D\nKEY 0F09\nKEY 3920\nKEY 3B00\nKEY 1E41\n");
    ASSERT_EQ(kill(DemoPid(), SIGINT), 0);
    ExpectTerminalClean();
}

}  // namespace
