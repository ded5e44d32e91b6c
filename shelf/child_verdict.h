// What a child's end means for its drive: the status, the result code's four
// digits where an exit code carries one, and the reason in words. HDVX's
// automatic mode reports its outcome as the exit code, the launchers add
// their own refusals (2) and the kernel the signal of a crash.
#pragma once

#include "shelf/child_process.h"
#include "shelf/drive_row.h"

namespace shelf {

struct ChildVerdict {
    DriveStatus status = DriveStatus::kNotTested;
    std::string code;
    std::string detail;
};

// lastTest: the test the child's screen showed last; comprehensiveRun: the
// run asked for the COMPREHENSIVE TEST after the QUICK TEST; killed: the
// supervisor ended the child with SIGKILL after a stop request.
ChildVerdict JudgeChildEnd(const ChildEnd& end, TestKind lastTest, bool comprehensiveRun, bool killed);

}  // namespace shelf
