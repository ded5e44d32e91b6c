// The terminal console on a real terminal: tmux runs the demo program, the
// test reads the pane back and sends keys.
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"
#include "tests/support/tmux_session.h"

namespace {

#ifndef HDVX_TERMINAL_DEMO
#define HDVX_TERMINAL_DEMO ""
#endif

using support::Lines;
using support::ReadFile;

// Runs the demo in a tmux pane and follows it through files in a temporary directory: the demo
// writes "result", and the shell around it writes "before", "after" and "done". Tests send keys or
// signals, wait for text in these files, and then check what the pane shows.
class TmuxTerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A machine without tmux or the demo skips these tests instead of failing them.
        if (!support::TmuxAvailable() || std::string(HDVX_TERMINAL_DEMO).empty()) {
            GTEST_SKIP() << "tmux or the demo program is missing";
        }
        m_dir = std::make_unique<support::TempDir>("hdvx-tmux");
        ASSERT_FALSE(m_dir->Path().empty());
        m_tmux = std::make_unique<support::TmuxSession>("hdvx-test");
    }

    std::string Path(const std::string& file) const { return m_dir->Path(file); }

    // Starts the demo in a width x height pane; the shell around it saves
    // the terminal modes before and after and marks the end.
    void StartDemo(const char* mode, int width = 100, int height = 30, bool awaitReady = true,
                   const char* term = "tmux-256color")
    {
        // The commands are joined by semicolons, so the later ones run even when the demo fails or
        // is killed by a signal. TERM is set for the demo alone, and the sleep keeps the pane open
        // for reading after the end.
        const std::string script = "stty -g > " + Path("before") + "; TERM=" + term + " " +
                                   HDVX_TERMINAL_DEMO + " " + Path("result") + " " + mode +
                                   "; stty -g > " + Path("after") + "; echo done > " + Path("done") +
                                   "; sleep 60";
        m_tmux->Start(width, height, script);
        if (awaitReady) {
            ASSERT_TRUE(WaitFor("result", "READY")) << ReadFile(Path("result"));
        }
    }

    bool WaitFor(const std::string& file, const std::string& text)
    {
        // Polls the file, since the demo writes it from another process at its own pace; returns
        // false if the text does not come in time.
        return support::WaitUntil([&] { return ReadFile(Path(file)).find(text) != std::string::npos; });
    }

    int DemoPid()
    {
        const std::string result = ReadFile(Path("result"));
        // Skips the six characters of "READY " and reads the digits after them, so READY must
        // already be in the file: "READY 1234" gives 1234.
        return std::atoi(result.substr(result.find("READY ") + 6).c_str());
    }

    void ExpectTerminalClean()
    {
        ExpectTerminalGivenBack();
        const std::string pane = m_tmux->Pane();
        // The text held back while the console had the screen must now be visible, and no corner
        // of the demo's double frame may remain.
        EXPECT_NE(pane.find("held-back text"), std::string::npos) << pane;
        EXPECT_EQ(pane.find("\xE2\x95\x94"), std::string::npos) << pane;
    }

    void ExpectTerminalGivenBack()
    {
        // "done" is written after "after", so both mode files are complete once it appears.
        ASSERT_TRUE(WaitFor("done", "done"));
        EXPECT_EQ(ReadFile(Path("before")), ReadFile(Path("after")));
        // In order: alternate screen off, cursor visible, and both keypad modes off.
        EXPECT_EQ(m_tmux->Display("#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}"),
                  "0 1 0 0\n");
    }

    // The session ends before its directory goes.
    std::unique_ptr<support::TempDir> m_dir;
    // Members are destroyed in reverse order of declaration, so this one must stay below m_dir.
    std::unique_ptr<support::TmuxSession> m_tmux;
};

TEST_F(TmuxTerminalTest, ShowsCp437GlyphsColoursAndBlinkAndNoControlByte)
{
    StartDemo("keys");
    const std::string pane = m_tmux->Pane();
    const std::vector<std::string> rows = Lines(pane);
    ASSERT_GE(rows.size(), 9u) << pane;
    std::string top = "\xE2\x95\x94";
    std::string bottom = "\xE2\x95\x9A";
    // 18 lines between two corners make a frame 20 columns wide, as does the middle row: two
    // sides, a space, six glyphs and 11 spaces.
    for (int i = 0; i < 18; ++i) {
        top += "\xE2\x95\x90";
        bottom += "\xE2\x95\x90";
    }
    EXPECT_EQ(rows[0], top + "\xE2\x95\x97");
    EXPECT_EQ(rows[1],
              "\xE2\x95\x91 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\xE2\x96\x84\xE2\x96\x80" +
                  std::string(11, ' ') + "\xE2\x95\x91");
    EXPECT_EQ(rows[2], bottom + "\xE2\x95\x9D");
    // ESC [ 2 J, BEL, BS, CR, LF, CSI, NUL, DEL, ESC ] 0 ; X BEL: all glyphs.
    EXPECT_EQ(rows[4],
              "MODEL\xE2\x86\x90[2J\xE2\x80\xA2\xE2\x97\x98\xE2\x99\xAA\xE2\x97\x99\xC2\xA2 "
              "\xE2\x8C\x82\xE2\x86\x90]0;X\xE2\x80\xA2"
              "END");
    EXPECT_EQ(rows[6], "BLINK");
    EXPECT_EQ(rows[8],
              "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90 "
              "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98");
    for (char ch : pane) {
        // Only the newlines between pane rows are allowed. Without the cast, UTF-8 bytes would be
        // negative in a signed char and count as control bytes.
        EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << int(ch);
    }
    EXPECT_EQ(pane.find("held-back text"), std::string::npos);
    EXPECT_EQ(rows[10], "SAME");
    EXPECT_EQ(m_tmux->Display("#{alternate_on} #{cursor_flag}"), "1 0\n") << "cursor hidden";

    const std::vector<std::string> styled = Lines(m_tmux->PaneWithEscapes());
    ASSERT_GE(styled.size(), 7u);
    // Bright yellow text (93) on blue (44).
    EXPECT_NE(styled[0].find("\x1b[93m"), std::string::npos) << styled[0];
    EXPECT_NE(styled[0].find("\x1b[44m"), std::string::npos) << styled[0];
    EXPECT_NE(styled[4].find("\x1b[47m"), std::string::npos) << styled[4];
    const std::size_t blink = styled[6].find("\x1b[5m");
    EXPECT_NE(blink, std::string::npos) << styled[6];
    // The blink sequence must come before the word to apply to it.
    EXPECT_LT(blink, styled[6].find("BLINK"));
    EXPECT_EQ(styled[4].find("\x1b[5m"), std::string::npos);

    m_tmux->SendKeys("F10");
    ASSERT_TRUE(WaitFor("result", "KEY 4400")) << ReadFile(Path("result"));
    m_tmux->SendKeys("Escape");
    ASSERT_TRUE(WaitFor("result", "END")) << ReadFile(Path("result"));
    // Cuts off the READY line, whose process number differs from run to run.
    EXPECT_EQ(ReadFile(Path("result")).substr(ReadFile(Path("result")).find("KEY")),
              "KEY 4400\nKEY 011B\nEND\n");
    ExpectTerminalClean();
}

TEST_F(TmuxTerminalTest, SmallTerminalGetsAMessageAndAWaitForItToGrow)
{
    // Does not wait for READY, which the demo writes only once the pane has grown.
    StartDemo("keys", 70, 20, false);
    const std::string pane = m_tmux->AwaitPane("80 x 25");
    EXPECT_NE(pane.find("needs a terminal of at least 80 x 25; this one is 70 x 20"), std::string::npos)
        << m_tmux->Pane();
    EXPECT_EQ(ReadFile(Path("result")).find("READY"), std::string::npos);
    // 100 x 30 is above the minimum of 80 x 25, so the demo must go on without being started
    // again.
    m_tmux->Tmux("resize-window -t t -x 100 -y 30");
    ASSERT_TRUE(WaitFor("result", "READY")) << ReadFile(Path("result"));
    EXPECT_EQ(Lines(m_tmux->Pane())[6], "BLINK");
    m_tmux->SendKeys("Escape Escape");
    ExpectTerminalClean();
}

TEST_F(TmuxTerminalTest, EightColourTerminalStillShowsBrightTextOnItsBaseColour)
{
    StartDemo("wait", 100, 30, true, "xterm");
    const std::vector<std::string> rows = Lines(m_tmux->Pane());
    ASSERT_GE(rows.size(), 11u);
    EXPECT_EQ(rows[6], "BLINK");
    EXPECT_EQ(rows[10], "SAME");
    ASSERT_EQ(kill(DemoPid(), SIGTERM), 0);
    ExpectTerminalClean();
}

// The Linux console has no alternate screen: what the program drew last,
// the blank screen before its closing message, is what stays on it.
TEST_F(TmuxTerminalTest, TerminalWithoutAlternateScreenKeepsTheLastDrawing)
{
    StartDemo("clear", 100, 30, true, "linux");
    m_tmux->SendKeys("Escape Escape");
    ASSERT_TRUE(WaitFor("result", "END")) << ReadFile(Path("result"));
    ExpectTerminalGivenBack();
    const std::string pane = m_tmux->Pane();
    EXPECT_NE(pane.find("held-back text"), std::string::npos) << pane;
    // The demo's earlier drawing is gone although no alternate screen was there to hide it, so the
    // blank screen was really sent.
    EXPECT_EQ(pane.find("BLINK"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("SAME"), std::string::npos) << pane;
}

TEST_F(TmuxTerminalTest, TerminalWithoutColoursIsRefusedWithAClearMessage)
{
    StartDemo("keys", 100, 30, false, "vt100");
    // Waits for the shell's end mark, so the result file compared below is final; the refusal must
    // also leave the terminal modes as they were.
    ExpectTerminalGivenBack();
    EXPECT_EQ(ReadFile(Path("result")),
              "FAIL HDVX needs a colour terminal; \"vt100\" shows no colours\n");
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class TmuxSignalTest : public TmuxTerminalTest, public ::testing::WithParamInterface<int> {};

TEST_P(TmuxSignalTest, KilledBySignalLeavesTheTerminalClean)
{
    StartDemo("wait");
    ASSERT_EQ(kill(DemoPid(), GetParam()), 0);
    ExpectTerminalClean();
    // Without END the demo did not finish in the normal way, so the terminal was restored on the
    // way out through the signal.
    EXPECT_EQ(ReadFile(Path("result")).find("END"), std::string::npos);
    EXPECT_NE(ReadFile(Path("result")).find("EARLIER HANDLER"), std::string::npos)
        << "the handler installed before the console's did not run";
}

// Two requests to end and one crash signal, which is sent from outside here and not raised by a
// bad memory access.
INSTANTIATE_TEST_SUITE_P(Signals, TmuxSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGSEGV));

TEST_F(TmuxTerminalTest, LettersAndArrowsDecodeToBiosKeyWords)
{
    StartDemo("wait");
    m_tmux->SendKeys("a Left PPage Enter Tab Space F1 A");
    // The upper-case A is sent last, so once its word is there the seven before it are too. It
    // differs from 'a' in the low byte alone: 0x1E41 and 0x1E61.
    ASSERT_TRUE(WaitFor("result", "KEY 1E41")) << ReadFile(Path("result"));
    const std::string result = ReadFile(Path("result"));
    EXPECT_EQ(result.substr(result.find("KEY")),
              "KEY 1E61\nKEY 4B00\nKEY 4900\nKEY 1C0D\nKEY 0F09\nKEY 3920\nKEY 3B00\nKEY 1E41\n");
    ASSERT_EQ(kill(DemoPid(), SIGINT), 0);
    ExpectTerminalClean();
}

}  // namespace
