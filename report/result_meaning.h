// The words for what HDVX's numbers mean, shared by everything that shows a
// result outside HDVX's own screens: the verdict line, the JSON report and
// the record reader. The README's table of codes says the same for people.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// The meaning of a result code (stage << 8 | detail), e.g. 0xA101: "QUICK
// TEST: two or more bad blocks (automatic mode: one or more)".
std::string ResultMeaning(uint16_t resultCode);

// PASS, FAIL, DONE, or WARNING for a tolerated bad block (a DONE in the
// configuration list); verdict as HDVX records it (0 pass, 1 fail, 2 done).
std::string_view ResultStatus(uint16_t resultCode, uint8_t verdict);

// What an exit code of the automatic mode says, e.g. 241 "drive 0 is not a
// KORVANE drive"; empty for a code that no automatic run returns.
std::string ExitMeaning(int exitCode);

// The name of the test phase with this code, e.g. 3 "Media Scan for Outer
// Area"; empty for no phase.
std::string_view PhaseName(uint8_t phase);

}  // namespace report
