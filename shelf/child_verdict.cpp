/*
 * Maps the end of a process to a status, a code and a text. An exit goes through JudgeExit, which
 * tries the fixed codes first, then 0 as a pass, and takes any other value as a failure's detail.
 * A signal means a stop or a crash, depending on whether the supervisor killed the child.
 */
#include "shelf/child_verdict.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace shelf {

namespace {

// HDVX's automatic-mode exit codes that end a run without a test outcome.
struct UntestedExit {
    int exitCode;
    DriveStatus status;
    const char* meaning;
};

constexpr std::array<UntestedExit, 9> kUntestedExits = {{
    {2, DriveStatus::kNotTested, "the launcher refused to start"},
    {125, DriveStatus::kNotTested, "the program waited for a key"},
    {127, DriveStatus::kNotTested, "the program could not be started"},
    {240, DriveStatus::kNotTested, "drive 0 cannot be used"},
    {241, DriveStatus::kNotTested, "not a KORVANE drive"},
    {242, DriveStatus::kNotTested, "KORVANE model not supported"},
    {243, DriveStatus::kStopped, "QUICK TEST stopped"},
    {244, DriveStatus::kStopped, "COMPREHENSIVE TEST stopped"},
    {245, DriveStatus::kNotTested, "parameter error"},
}};

constexpr int kNoMemory = 246;

// The letter names the test, the next digit pass or fail, and the low byte of the exit code
// follows in hex: a failed QUICK TEST with exit 18 gives "A112".
std::string FourDigits(bool comprehensive, bool passed, int exitCode)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%c%c%02X", comprehensive ? 'B' : 'A', passed ? '0' : '1',
                  static_cast<unsigned>(exitCode & 0xFF));
    return digits;
}

ChildVerdict JudgeExit(int exitCode, TestKind lastTest, bool comprehensiveRun)
{
    const std::string exitText = "exit " + std::to_string(exitCode);
    // Searched before the pass and fail cases, so that 243, for example, is not read as the
    // failure "A1F3".
    for (const UntestedExit& untested : kUntestedExits) {
        if (untested.exitCode == exitCode) {
            return {untested.status, "", exitText + ": " + untested.meaning};
        }
    }
    if (exitCode == kNoMemory) {
        return {DriveStatus::kNotTested, "", exitText + ": no memory"};
    }
    if (exitCode == 0) {
        // A pass covers the whole run, so the run's kind picks the letter: "B000" with the
        // COMPREHENSIVE TEST, else "A000".
        return {DriveStatus::kPassed, FourDigits(comprehensiveRun, true, 0), exitText};
    }
    // A run that asked for both tests can fail in the first, so the letter comes from the test
    // shown last.
    return {DriveStatus::kFailed, FourDigits(lastTest == TestKind::kComprehensive, false, exitCode),
            exitText};
}

}  // namespace

ChildVerdict JudgeChildEnd(const ChildEnd& end, TestKind lastTest, bool comprehensiveRun, bool killed)
{
    // A child that exited by itself is judged by its exit code, even when killed is set.
    if (end.exited) {
        return JudgeExit(end.exitCode, lastTest, comprehensiveRun);
    }
    // Gives the name without "SIG", or null for an unknown number: 9 becomes "signal 9 (SIGKILL)".
    const char* name = sigabbrev_np(end.signal);
    const std::string signalText = "signal " + std::to_string(end.signal) +
                                   (name != nullptr ? std::string(" (SIG") + name + ")" : "");
    if (killed) {
        return {DriveStatus::kStopped, "", "killed after the stop request: " + signalText};
    }
    return {DriveStatus::kCrashed, "", "crashed: " + signalText};
}

}  // namespace shelf
