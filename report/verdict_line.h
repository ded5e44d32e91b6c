// The line per tested drive that a launcher writes to standard error after a
// run, so that the outcome shows at a glance without the screen.
#pragma once

#include <string>
#include <vector>

#include "report/report_document.h"

namespace report {

// From a whole report (BuildReport): one line per drive with a test, e.g.
// "drive 0  KORVANE KD50080AT  KV0A1B2C3D  FAIL A10152  QUICK TEST: two or
// more bad blocks (LBA 500, 600)". An automatic run that tested no drive
// gets one line that says why.
std::vector<std::string> VerdictLines(const Json& report);

}  // namespace report
