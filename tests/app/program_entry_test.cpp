#include "app/program_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/fake_pc.h"
#include "ui/cdispctl.h"

namespace {

const std::string kNotUnderWindows = "This program does not run under Windows environment.\n";
const std::string kThankYou =
    "Thank you for using HDVX.\n"
    "Please remove DOS diskette from the PC and turn the power off.\n";
const std::string kInsufficientMemory = "Insufficient Memory for HDVX program.\n";
const std::string kParameterError = "\nParameter Error! Please input correct parameters.\n";

// One fake PC, installed for as long as it lives.
struct ScopedPc {
    ScopedPc() { platform::Install(&machine, &console); }
    ~ScopedPc() { platform::Install(nullptr, nullptr); }
    ScopedPc(const ScopedPc&) = delete;
    ScopedPc& operator=(const ScopedPc&) = delete;

    FakeMachine machine;
    FakeConsole console;
};

// Runs the program as "HDVX args...".
int RunHdvx(std::vector<std::string> args)
{
    args.insert(args.begin(), "HDVX");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return HdvxMain(static_cast<int>(args.size()), argv.data());
}

struct CommandLineCase {
    std::vector<std::string> args;
    RunMode mode;
};

TEST(Entry, CommandLineGivesRunMode)
{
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
    char* argv[] = {nullptr};
    EXPECT_EQ(ParseCommandLine(0, argv), kRunParameterError);
}

TEST(Entry, ParameterErrorsEndWith245AndTheirMessage)
{
    const std::vector<std::vector<std::string>> lines = {
        {"Q"}, {"S", "X"}, {"SQ"}, {"S", "Q", "C"}, {"/S"},
    };
    for (const std::vector<std::string>& line : lines) {
        ScopedPc pc;
        EXPECT_EQ(RunHdvx(line), 245) << line[0];
        EXPECT_EQ(pc.console.stdoutText, kParameterError) << line[0];
        EXPECT_EQ(pc.machine.allocations, 0) << "nothing is run for " << line[0];
    }
}

TEST(Entry, AutomaticRunsPrintNothingAfterANormalEnd)
{
    const std::vector<std::vector<std::string>> lines = {
        {"S"}, {"s"}, {"S", "Q"}, {"s", "q"}, {"S", "C"}, {"s", "c"},
    };
    for (const std::vector<std::string>& line : lines) {
        ScopedPc pc;
        EXPECT_EQ(RunHdvx(line), 0) << line[0];
        EXPECT_EQ(pc.console.stdoutText, "") << line[0];
        EXPECT_GT(pc.machine.allocations, 0) << "the automatic flow ran for " << line[0];
        EXPECT_EQ(pc.machine.blocksHeld, 0) << line[0];
    }
}

TEST(Entry, InteractiveRunThanksTheUser)
{
    ScopedPc pc;
    EXPECT_EQ(RunHdvx({}), 0);
    EXPECT_EQ(pc.console.stdoutText, kThankYou);
    EXPECT_EQ(pc.machine.blocksHeld, 0);
}

TEST(Entry, MemoryFailureIsReportedWithTheFlowsCode)
{
    struct Case {
        std::vector<std::string> args;
        int failAllocation;
        int exitCode;
    };
    const Case cases[] = {
        {{}, 1, 1},
        {{}, 2, 1},
        {{"S"}, 1, 246},
        {{"S", "C"}, 2, 246},
    };
    for (const Case& c : cases) {
        ScopedPc pc;
        pc.machine.failAllocation = c.failAllocation;
        EXPECT_EQ(RunHdvx(c.args), c.exitCode) << "allocation " << c.failAllocation;
        EXPECT_EQ(pc.console.stdoutText, kInsufficientMemory);
    }
}

TEST(Entry, ClosingScreenIsClearedWithNormalCursorAndLightGrey)
{
    const std::vector<std::vector<std::string>> lines = {{}, {"S", "C"}, {"Q"}};
    for (const std::vector<std::string>& line : lines) {
        ScopedPc pc;
        pc.console.cells.fill(0x4E);
        CDispCtl::SetTextAttr(0x1F);
        RunHdvx(line);
        EXPECT_EQ(pc.console.cursorShape, 2);
        for (std::size_t i = 0; i < pc.console.cells.size(); i += 2) {
            ASSERT_EQ(pc.console.cells[i], ' ') << "cell " << i / 2;
        }
        CDispCtl::ClearScreen();
        for (std::size_t i = 1; i < pc.console.cells.size(); i += 2) {
            ASSERT_EQ(pc.console.cells[i], 0x07) << "attribute left for DOS, cell " << i / 2;
        }
    }
}

TEST(Entry, OnlyMultiplexAnswers00And80MeanNoWindows)
{
    for (const uint8_t answer : {0x00, 0x80}) {
        ScopedPc pc;
        pc.machine.windowsAnswer = answer;
        EXPECT_EQ(RunHdvx({}), 0);
        EXPECT_EQ(pc.console.stdoutText, kThankYou) << "answer " << int{answer};
    }
    for (const uint8_t answer : {0x01, 0x03, 0x04, 0x7F, 0x81, 0xFF}) {
        ScopedPc pc;
        pc.machine.windowsAnswer = answer;
        EXPECT_EQ(RunHdvx({"S"}), 0) << "answer " << int{answer};
        EXPECT_EQ(pc.console.stdoutText, kNotUnderWindows) << "answer " << int{answer};
        EXPECT_EQ(pc.machine.allocations, 0) << "answer " << int{answer};
        EXPECT_TRUE(pc.machine.videoModesSet.empty()) << "answer " << int{answer};
        EXPECT_EQ(pc.console.cursorShape, -1) << "no closing screen, answer " << int{answer};
    }
}

TEST(Entry, TextModes2And3And7AreAccepted)
{
    for (const uint8_t mode : {2, 3, 7}) {
        ScopedPc pc;
        pc.machine.videoMode = mode;
        EXPECT_EQ(CheckVideoMode(), mode);
        EXPECT_EQ(RunHdvx({}), 0) << "mode " << int{mode};
        EXPECT_EQ(pc.console.stdoutText, kThankYou) << "mode " << int{mode};
    }
}

TEST(EntryDeathTest, OtherVideoModesEndTheProgramWithExitCode0)
{
    for (const uint8_t mode : {0, 1, 4, 6, 0x12, 0x13}) {
        ScopedPc pc;
        pc.machine.videoMode = mode;
        pc.console.echoToStderr = true;
        EXPECT_EXIT(RunHdvx({}), ::testing::ExitedWithCode(0),
                    "^This program does not run under Windows environment\\.\n$")
            << "mode " << int{mode};
        EXPECT_EXIT(RunHdvx({"S", "C"}), ::testing::ExitedWithCode(0),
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
    const Case cases[] = {{3, {}, 2}, {7, {"S"}, 2}, {2, {"S", "C"}, 2}, {3, {"Q"}, -1}};
    for (const Case& c : cases) {
        ScopedPc pc;
        pc.machine.dosVersion = {6, 20};
        pc.machine.videoMode = c.startMode;
        RunHdvx(c.args);
        const std::vector<uint8_t> expected = {2, c.startMode};
        EXPECT_EQ(pc.machine.videoModesSet, expected) << "start mode " << int{c.startMode};
        EXPECT_EQ(pc.machine.videoModeAtFirstAllocation, c.modeDuringRun);
    }
}

TEST(Entry, OtherDosVersionsNeverChangeTheVideoMode)
{
    const platform::DosVersion versions[] = {{6, 22}, {6, 0}, {6, 2}, {5, 0}, {7, 10}, {20, 6}};
    for (const platform::DosVersion& version : versions) {
        ScopedPc pc;
        pc.machine.dosVersion = version;
        pc.machine.videoMode = 7;
        RunHdvx({});
        EXPECT_TRUE(pc.machine.videoModesSet.empty())
            << "DOS " << int{version.major} << "." << int{version.minor};
        EXPECT_EQ(pc.machine.videoModeAtFirstAllocation, 7);
    }
}

TEST(Entry, SetVideoModeIgnoresModesOtherThanText)
{
    ScopedPc pc;
    for (const uint8_t mode : {0, 1, 4, 0x13, 0xFF}) {
        SetVideoMode(mode);
    }
    EXPECT_TRUE(pc.machine.videoModesSet.empty());
    for (const uint8_t mode : {2, 3, 7}) {
        SetVideoMode(mode);
    }
    const std::vector<uint8_t> expected = {2, 3, 7};
    EXPECT_EQ(pc.machine.videoModesSet, expected);
}

}  // namespace
