/*
 * Checks the program from command line to exit code: argument parsing, the Windows and video mode
 * checks, the DOS 6.20 mode switch, memory failure and the closing screen. Most tests set up an
 * Environment, build an EntryPc from it, run the program and then compare exit code, standard
 * output, heap counts and recorded video modes. Constructing an EntryPc installs its machine and
 * console for the whole process and destroying it removes them, so each one lives in its own scope
 * and no two may overlap.
 */
#include "app/program_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/entry_pc.h"
#include "ui/cdispctl.h"

namespace {

// The tests compare the whole of standard output with these texts, so an extra line or a missing
// newline fails them.
const std::string kNotUnderWindows = "This program does not run under Windows environment.\n";
const std::string kThankYou =
    "Thank you for using HDVX.\n"
    "Please remove DOS diskette from the PC and turn the power off.\n";
const std::string kInsufficientMemory = "Insufficient Memory for HDVX program.\n";
const std::string kParameterError = "\nParameter Error! Please input correct parameters.\n";

using entrytest::EntryPc;
using entrytest::Environment;

struct CommandLineCase {
    std::vector<std::string> args;
    RunMode mode;
};

TEST(Entry, CommandLineGivesRunMode)
{
    // Letters count in either case, but each argument must match exactly: "SQ", "/S" and "S " with
    // a trailing space are errors, and so is an empty argument, which still counts as one. S has
    // to come first, and at most one argument may follow it.
    const CommandLineCase cases[] = {
        {{}, kRunInteractive},
        {{"S"}, kRunQuickOnly},
        {{"s"}, kRunQuickOnly},
        {{"S", "Q"}, kRunQuickOnly},
        {{"s", "q"}, kRunQuickOnly},
        {{"S", "q"}, kRunQuickOnly},
        {{"S", "C"}, kRunQuickThenComprehensive},
        {{"s", "c"}, kRunQuickThenComprehensive},
        {{"Q"}, kRunParameterError},
        {{"C"}, kRunParameterError},
        {{"SQ"}, kRunParameterError},
        {{"/S"}, kRunParameterError},
        {{"S "}, kRunParameterError},
        {{""}, kRunParameterError},
        {{"S", "X"}, kRunParameterError},
        {{"S", ""}, kRunParameterError},
        {{"S", "QC"}, kRunParameterError},
        {{"Q", "S"}, kRunParameterError},
        {{"X", "Q"}, kRunParameterError},
        {{"S", "Q", "C"}, kRunParameterError},
        {{"S", "C", "Q", "S"}, kRunParameterError},
    };
    for (const CommandLineCase& c : cases) {
        std::vector<std::string> args = c.args;
        // The program name must go in before the pointers are taken, because inserting can move
        // the strings and leave argv dangling.
        args.insert(args.begin(), "HDVX");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::string line;
        for (const std::string& arg : c.args) {
            line += "[" + arg + "]";
        }
        EXPECT_EQ(ParseCommandLine(static_cast<int>(args.size()), argv.data()), c.mode)
            << "command line " << line;
    }
}

TEST(Entry, MissingProgramNameIsAParameterError)
{
    // With argc 0 there is not even a program name, which must not be taken for an interactive run
    // without arguments.
    char* argv[] = {nullptr};
    EXPECT_EQ(ParseCommandLine(0, argv), kRunParameterError);
}

TEST(Entry, ParameterErrorsEndWith245AndTheirMessage)
{
    const std::vector<std::vector<std::string>> lines = {
        {"Q"}, {"S", "X"}, {"SQ"}, {"S", "Q", "C"}, {"/S"},
    };
    for (const std::vector<std::string>& line : lines) {
        EntryPc pc;
        EXPECT_EQ(pc.Run(line), 245) << line[0];
        EXPECT_EQ(pc.stdoutText, kParameterError) << line[0];
        // No heap block and no look at the keyboard together show that neither the interactive nor
        // an automatic flow was started.
        EXPECT_EQ(pc.machine.AllocationCount(), 0u) << "nothing is run for " << line[0];
        EXPECT_EQ(pc.videoModeAtFirstKeyLook, -1) << "nothing is run for " << line[0];
    }
}

TEST(Entry, AutomaticRunsPrintNothingAfterANormalEnd)
{
    const std::vector<std::vector<std::string>> lines = {
        {"S"}, {"s"}, {"S", "Q"}, {"s", "q"}, {"S", "C"}, {"s", "c"},
    };
    for (const std::vector<std::string>& line : lines) {
        EntryPc pc;
        // A drive of another supplier at drive position 0.
        EXPECT_EQ(pc.Run(line), 241) << line[0];
        EXPECT_EQ(pc.stdoutText, "") << line[0];
        // Without this check the empty output could also come from a run that ended before its
        // flow began.
        EXPECT_GT(pc.machine.AllocationCount(), 0u) << "the automatic flow ran for " << line[0];
        EXPECT_EQ(pc.machine.LiveBlocks(), 0u) << line[0];
    }
}

TEST(Entry, InteractiveRunThanksTheUser)
{
    EntryPc pc;
    EXPECT_EQ(pc.Run({}), 0);
    EXPECT_EQ(pc.stdoutText, kThankYou);
    // The default key script declines the disclaimer, so this covers the shortest interactive run,
    // which still ends with 0 and the thanks.
    EXPECT_NE(pc.videoModeAtFirstKeyLook, -1) << "the disclaimer asked";
    EXPECT_EQ(pc.machine.LiveBlocks(), 0u);
}

TEST(Entry, MemoryFailureIsReportedWithTheFlowsCode)
{
    struct Case {
        std::vector<std::string> args;
        uint64_t failAllocation;
        int exitCode;
    };
    // The interactive run agrees to the disclaimer first; its first two
    // blocks are the transfer buffers, the automatic run's third the drive table.
    const Case cases[] = {
        {{}, 1, 1}, {{}, 2, 1}, {{"S"}, 1, 246}, {{"S", "C"}, 2, 246}, {{"S", "Q"}, 3, 246},
    };
    for (const Case& c : cases) {
        Environment environment;
        environment.failAllocation = c.failAllocation;
        EntryPc pc(environment, entrytest::kAcceptDisclaimer);
        EXPECT_EQ(pc.Run(c.args), c.exitCode) << "allocation " << c.failAllocation;
        EXPECT_EQ(pc.stdoutText, kInsufficientMemory) << "allocation " << c.failAllocation;
        // When block 2 or 3 is refused, the blocks obtained before it must still be released.
        EXPECT_EQ(pc.machine.LiveBlocks(), 0u) << "allocation " << c.failAllocation;
    }
}

TEST(Entry, ClosingScreenIsClearedWithNormalCursorAndLightGrey)
{
    // A parameter error is included because it gets the closing screen as well, although no flow
    // runs.
    const std::vector<std::vector<std::string>> lines = {{}, {"S", "C"}, {"Q"}};
    for (const std::vector<std::string>& line : lines) {
        EntryPc pc;
        uint8_t* cells = pc.console.TextBuffer();
        for (std::size_t i = 0; i < platform::kTextBufferBytes; ++i) {
            // The cells, the cursor shape and the text attribute all start with values the closing
            // screen must replace, so a skipped step shows up.
            cells[i] = 0x4E;
        }
        pc.console.SetCursorShape(0);
        CDispCtl::SetTextAttr(0x1F);
        pc.Run(line);
        EXPECT_EQ(pc.console.CursorShape(), 2);
        // Characters sit at even offsets and attributes at odd ones.
        for (std::size_t i = 0; i < platform::kTextBufferBytes; i += 2) {
            ASSERT_EQ(cells[i], ' ') << "cell " << i / 2;
        }
        // Clearing once more from the test writes the current text attribute into the cells, which
        // reveals the value the program left behind.
        CDispCtl::ClearScreen();
        for (std::size_t i = 1; i < platform::kTextBufferBytes; i += 2) {
            ASSERT_EQ(cells[i], 0x07) << "attribute left for DOS, cell " << i / 2;
        }
    }
}

TEST(Entry, OnlyMultiplexAnswers00And80MeanNoWindows)
{
    // The neighbours 0x01, 0x7F and 0x81 in the second list guard against a range or single-bit
    // test in place of the two exact values.
    for (const uint8_t answer : {0x00, 0x80}) {
        Environment environment;
        environment.windowsAnswer = answer;
        EntryPc pc(environment);
        EXPECT_EQ(pc.Run({}), 0);
        EXPECT_EQ(pc.stdoutText, kThankYou) << "answer " << int{answer};
    }
    for (const uint8_t answer : {0x01, 0x03, 0x04, 0x7F, 0x81, 0xFF}) {
        Environment environment;
        environment.windowsAnswer = answer;
        EntryPc pc(environment);
        pc.console.SetCursorShape(0);
        // Even an automatic run returns 0 here, so only the message tells this end from a normal
        // one.
        EXPECT_EQ(pc.Run({"S"}), 0) << "answer " << int{answer};
        EXPECT_EQ(pc.stdoutText, kNotUnderWindows) << "answer " << int{answer};
        EXPECT_EQ(pc.machine.AllocationCount(), 0u) << "answer " << int{answer};
        EXPECT_TRUE(pc.machine.VideoModesSet().empty()) << "answer " << int{answer};
        // The closing screen would have set shape 2, so the 0 set above shows that it was not
        // drawn.
        EXPECT_EQ(pc.console.CursorShape(), 0) << "no closing screen, answer " << int{answer};
    }
}

TEST(Entry, TextModes2And3And7AreAccepted)
{
    for (const uint8_t mode : {2, 3, 7}) {
        Environment environment;
        environment.videoMode = mode;
        EntryPc pc(environment);
        // CheckVideoMode asks the installed machine, so the EntryPc has to exist before this call.
        EXPECT_EQ(CheckVideoMode(), mode);
        EXPECT_EQ(pc.Run({}), 0) << "mode " << int{mode};
        EXPECT_EQ(pc.stdoutText, kThankYou) << "mode " << int{mode};
    }
}

TEST(EntryDeathTest, OtherVideoModesEndTheProgramWithExitCode0)
{
    for (const uint8_t mode : {0, 1, 4, 6, 0x12, 0x13}) {
        Environment environment;
        environment.videoMode = mode;
        EntryPc pc(environment);
        // A death test matches only what the child process writes to stderr, hence the echo of
        // standard output.
        pc.echoToStderr = true;
        // The statement runs in a child process, so its exit leaves this pc unchanged and the
        // second check can use it again. The anchors ^ and $ rule out further output such as the
        // thanks.
        EXPECT_EXIT(pc.Run({}), ::testing::ExitedWithCode(0),
                    "^This program does not run under Windows environment\\.\n$")
            << "mode " << int{mode};
        EXPECT_EXIT(pc.Run({"S", "C"}), ::testing::ExitedWithCode(0),
                    "^This program does not run under Windows environment\\.\n$")
            << "mode " << int{mode};
    }
}

TEST(Entry, Dos620RunsInMode2AndRestoresTheStartMode)
{
    struct Case {
        uint8_t startMode;
        std::vector<std::string> args;
        int modeDuringRun;
    };
    // The run starting in mode 2 still expects two mode changes, 2 and 2. The parameter error also
    // switches and restores, but never looks at the keyboard, hence -1.
    const Case cases[] = {{3, {}, 2}, {7, {"S"}, 2}, {2, {"S", "C"}, 2}, {3, {"Q"}, -1}};
    for (const Case& c : cases) {
        Environment environment;
        environment.dosVersion = {6, 20};
        environment.videoMode = c.startMode;
        EntryPc pc(environment);
        pc.Run(c.args);
        // The order matters: mode 2 is set first and the starting mode last.
        const std::vector<uint8_t> expected = {2, c.startMode};
        EXPECT_EQ(pc.machine.VideoModesSet(), expected) << "start mode " << int{c.startMode};
        EXPECT_EQ(pc.videoModeAtFirstKeyLook, c.modeDuringRun) << "start mode " << int{c.startMode};
    }
}

TEST(Entry, OtherDosVersionsNeverChangeTheVideoMode)
{
    // These are near misses of 6.20: the same major with another minor, the minor 2 instead of 20,
    // and the two numbers swapped.
    const platform::DosVersion versions[] = {{6, 22}, {6, 0}, {6, 2}, {5, 0}, {7, 10}, {20, 6}};
    for (const platform::DosVersion& version : versions) {
        Environment environment;
        environment.dosVersion = version;
        // Starting in mode 7 makes a switch to mode 2 visible in the mode seen at the first key
        // look.
        environment.videoMode = 7;
        EntryPc pc(environment);
        pc.Run({});
        EXPECT_TRUE(pc.machine.VideoModesSet().empty())
            << "DOS " << int{version.major} << "." << int{version.minor};
        EXPECT_EQ(pc.videoModeAtFirstKeyLook, 7);
    }
}

TEST(Entry, SetVideoModeIgnoresModesOtherThanText)
{
    EntryPc pc;
    // An ignored mode must not reach the machine at all, since the machine records each change
    // asked of it.
    for (const uint8_t mode : {0, 1, 4, 0x13, 0xFF}) {
        SetVideoMode(mode);
    }
    EXPECT_TRUE(pc.machine.VideoModesSet().empty());
    for (const uint8_t mode : {2, 3, 7}) {
        SetVideoMode(mode);
    }
    const std::vector<uint8_t> expected = {2, 3, 7};
    EXPECT_EQ(pc.machine.VideoModesSet(), expected);
}

}  // namespace
