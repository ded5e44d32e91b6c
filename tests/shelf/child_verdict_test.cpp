// A child's end as its drive's status and code: HDVX's automatic-mode exit
// codes, the launchers' refusals, signals.
#include "shelf/child_verdict.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using shelf::ChildEnd;
using shelf::DriveStatus;
using shelf::JudgeChildEnd;
using shelf::TestKind;

// lastTest and comprehensiveRun are separate inputs because they can disagree: a comprehensive run
// may end while its quick test is the last one seen. The case with exit code 4 has kQuick and
// true, and its code starts with A, so the letter follows the last test and not the kind of run.
struct ExitCase {
    int exitCode;
    TestKind lastTest;
    bool comprehensiveRun;
    DriveStatus status;
    const char* code;
};

class ExitVerdict : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitVerdict, StatusAndCodeDigits)
{
    const ExitCase& c = GetParam();
    // The child ended by itself with this exit code, so the signal is 0. The final false says that
    // no stop was requested.
    const shelf::ChildVerdict verdict =
        JudgeChildEnd(ChildEnd{true, c.exitCode, 0}, c.lastTest, c.comprehensiveRun, false);
    EXPECT_EQ(verdict.status, c.status);
    EXPECT_EQ(verdict.code, c.code);
    // Just the start of the detail is pinned: five characters for "exit " plus the digits of the
    // code, so eight for 152. Any wording after that is left free.
    EXPECT_EQ(verdict.detail.substr(0, 5 + std::to_string(c.exitCode).size()),
              "exit " + std::to_string(c.exitCode));
}

// A failure's code is the test's letter, a 1 and the exit code as two hex digits: 49 is 0x31 and
// gives A131, 152 is 0x98 and gives B198. Exit code 0 gives 000 after the letter. Drives that were
// not tested or were stopped have an empty code, and 243 and 244 count as stopped even though no
// stop was requested.
INSTANTIATE_TEST_SUITE_P(
    AutomaticMode, ExitVerdict,
    ::testing::Values(ExitCase{0, TestKind::kQuick, false, DriveStatus::kPassed, "A000"},
                      ExitCase{0, TestKind::kComprehensive, true, DriveStatus::kPassed, "B000"},
                      ExitCase{1, TestKind::kQuick, false, DriveStatus::kFailed, "A101"},
                      ExitCase{1, TestKind::kComprehensive, true, DriveStatus::kFailed, "B101"},
                      ExitCase{4, TestKind::kQuick, true, DriveStatus::kFailed, "A104"},
                      ExitCase{49, TestKind::kQuick, false, DriveStatus::kFailed, "A131"},
                      ExitCase{152, TestKind::kComprehensive, true, DriveStatus::kFailed, "B198"},
                      ExitCase{2, TestKind::kNone, false, DriveStatus::kNotTested, ""},
                      ExitCase{240, TestKind::kNone, false, DriveStatus::kNotTested, ""},
                      ExitCase{241, TestKind::kNone, false, DriveStatus::kNotTested, ""},
                      ExitCase{242, TestKind::kNone, false, DriveStatus::kNotTested, ""},
                      ExitCase{243, TestKind::kQuick, true, DriveStatus::kStopped, ""},
                      ExitCase{244, TestKind::kComprehensive, true, DriveStatus::kStopped, ""},
                      ExitCase{246, TestKind::kNone, false, DriveStatus::kNotTested, ""}));

TEST(SignalVerdict, ACrashNamesItsSignalAndAKillAfterAStopIsAStop)
{
    const shelf::ChildVerdict crash =
        JudgeChildEnd(ChildEnd{false, 0, 11}, TestKind::kQuick, false, false);
    EXPECT_EQ(crash.status, DriveStatus::kCrashed);
    EXPECT_NE(crash.detail.find("signal 11 (SIGSEGV)"), std::string::npos) << crash.detail;

    // The child is again ended by a signal, but now the last argument says that a stop was
    // requested, which makes the end a stop and not a crash. The detail names the signal all the
    // same.
    const shelf::ChildVerdict killed =
        JudgeChildEnd(ChildEnd{false, 0, 9}, TestKind::kQuick, false, true);
    EXPECT_EQ(killed.status, DriveStatus::kStopped);
    EXPECT_NE(killed.detail.find("SIGKILL"), std::string::npos) << killed.detail;
}

}  // namespace
