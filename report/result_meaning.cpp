/*
 * Puts result codes, exit codes and phase numbers into words by searching small constant tables.
 * ResultMeaning looks for the whole 16-bit code first and then builds a sentence from its two
 * bytes: the test in the high byte, the failure in the low one. ExitMeaning reuses the failure
 * words, since an exit code can carry the same detail values. The views returned here point to
 * string literals or are empty, so callers may keep them.
 */
#include "report/result_meaning.h"

#include <array>

#include "app/result_codes.h"
#include "app/run_codes.h"

namespace report {

namespace {

// One type serves all tables, so 8-bit details and phases are widened to 16 bits for the search.
struct Phrase {
    uint16_t code;
    std::string_view text;
};

// Codes whose words are not a test's name followed by a failure detail.
constexpr std::array<Phrase, 14> kWholeCodes = {{
    {0xA000, "QUICK TEST passed"},
    {0xA101, "QUICK TEST: two or more bad blocks (automatic mode: one or more)"},
    {0xA198, "QUICK TEST: the test record could not be saved on the drive"},
    {0xB000, "COMPREHENSIVE TEST passed"},
    {0xB101,
     "COMPREHENSIVE TEST: five or more bad blocks, or any after a QUICK TEST bad block "
     "(automatic mode: one or more)"},
    {0xB198, "COMPREHENSIVE TEST: the test record could not be saved on the drive"},
    {0xD202, "QUICK TEST found one bad block (WARNING)"},
    {0xD010, "that bad block was restored; only the QUICK TEST was run"},
    {0xD111, "restoring the QUICK TEST's bad block failed"},
    {0xD198, "the test record could not be saved after the QUICK TEST's restoration step"},
    {0xE202, "COMPREHENSIVE TEST found one to four bad blocks (WARNING)"},
    {0xE010, "the COMPREHENSIVE TEST's bad blocks were restored"},
    {0xE111, "restoring the COMPREHENSIVE TEST's bad blocks failed"},
    {0xE198, "the test record could not be saved after the COMPREHENSIVE TEST's restoration step"},
}};

// Keyed by the low byte of a result code alone; the words must read well after a test's name and a
// colon.
constexpr std::array<Phrase, 7> kFailureDetails = {{
    {resultcode::kBufferMismatch, "buffer compare mismatch"},
    {resultcode::kDeviceTimeout, "drive timed out or not ready"},
    {resultcode::kHardwareError, "hardware error"},
    {resultcode::kPreSmartFailed, "Pre-SMART Check failed"},
    {resultcode::kPostSmartFailed, "Post-SMART Check failed"},
    {resultcode::kBufferTestFailed, "Buffer Write/Read Test failed"},
    {resultcode::kSmartBelowThreshold, "a SMART attribute is at or below its threshold"},
}};

constexpr std::string_view kOtherFailure =
    "any other failure, or the drive's error-information command failed";

constexpr std::array<Phrase, 8> kExitCodes = {{
    {0, "the tests passed"},
    {240, "drive 0 cannot be used: no controller at the legacy ports, no drive, or no answer"},
    {241, "drive 0 is not a KORVANE drive"},
    {242, "drive 0 is a KORVANE model that this version does not support"},
    {243, "F10 and Yes during the QUICK TEST"},
    {244, "F10 and Yes during the COMPREHENSIVE TEST"},
    {245, "bad command line"},
    {246, "no memory"},
}};

// Two phases share the words "Post-SMART Check", so the text alone does not identify a phase and
// the number is needed as well.
constexpr std::array<Phrase, 8> kPhases = {{
    {run::kPhasePreSmart, "Pre-SMART Check"},
    {run::kPhaseBuffer, "Buffer Write/Read Test"},
    {run::kPhaseOuterScan, "Media Scan for Outer Area"},
    {run::kPhaseInnerScan, "Media Scan for Inner Area"},
    {run::kPhaseSeek, "Fundamental Seek Test"},
    {run::kPhaseQuickPostSmart, "Post-SMART Check"},
    {run::kPhaseAllScan, "Media Scan for All Area"},
    {run::kPhaseComprehensivePostSmart, "Post-SMART Check"},
}};

// A linear search that gives the first match, or null when there is none. The pointer leads into a
// constant table and stays valid.
template <std::size_t N>
const Phrase* Find(const std::array<Phrase, N>& table, uint16_t code)
{
    for (const Phrase& phrase : table) {
        if (phrase.code == code) {
            return &phrase;
        }
    }
    return nullptr;
}

// Names only the two failed stages. The empty view for any other stage keeps ResultMeaning from
// building a sentence.
std::string_view FailedTestName(uint8_t stage)
{
    if (stage == resultcode::kQuickFailed) {
        return "QUICK TEST";
    }
    if (stage == resultcode::kCompFailed) {
        return "COMPREHENSIVE TEST";
    }
    return {};
}

std::string_view FailureDetail(uint8_t detail)
{
    if (detail == resultcode::kOtherFailure) {
        return kOtherFailure;
    }
    const Phrase* phrase = Find(kFailureDetails, detail);
    return phrase != nullptr ? phrase->text : std::string_view{};
}

}  // namespace

std::string ResultMeaning(uint16_t resultCode)
{
    // The table comes first so that its own words win over a sentence built from the two bytes.
    if (const Phrase* whole = Find(kWholeCodes, resultCode)) {
        return std::string(whole->text);
    }
    const std::string_view test = FailedTestName(static_cast<uint8_t>(resultCode >> 8));
    const std::string_view detail = FailureDetail(static_cast<uint8_t>(resultCode));
    // Both halves must be known. The failed QUICK TEST stage with kHardwareError gives "QUICK
    // TEST: hardware error".
    if (!test.empty() && !detail.empty()) {
        return std::string(test) + ": " + std::string(detail);
    }
    // The table has its own words for a failed save after four stages; this covers the same low
    // byte under any other high byte.
    if (static_cast<uint8_t>(resultCode) == resultcode::kSaveRecordFailed) {
        return "the test record could not be saved on the drive";
    }
    return "a result code that HDVX does not give";
}

std::string_view ResultStatus(uint16_t resultCode, uint8_t verdict)
{
    constexpr uint8_t kVerdictPass = 0;
    constexpr uint8_t kVerdictFail = 1;
    // The low byte is judged before the verdict, so tolerated bad blocks read WARNING whatever the
    // verdict says.
    if (static_cast<uint8_t>(resultCode) == resultcode::kToleratedBadBlocks) {
        return "WARNING";
    }
    switch (verdict) {
    case kVerdictPass:
        return "PASS";
    case kVerdictFail:
        return "FAIL";
    // Any verdict other than 0 and 1 ends up here.
    default:
        return "DONE";
    }
}

std::string ExitMeaning(int exitCode)
{
    if (const Phrase* phrase = Find(kExitCodes, static_cast<uint16_t>(exitCode))) {
        return std::string(phrase->text);
    }
    // These two codes get their words here because the failure details do not include them; in
    // result codes they are worded as whole codes.
    const std::string_view detail = exitCode == resultcode::kTooManyBadBlocks ? "bad blocks found"
                                    : exitCode == resultcode::kSaveRecordFailed
                                        ? "the test record could not be saved on the drive"
                                        : FailureDetail(static_cast<uint8_t>(exitCode));
    // The range check matters because the cast above keeps only the low byte: without it, 300
    // would be described as 44. Code 0 has already been answered from the table, and a code in
    // range without words also gives an empty string.
    return exitCode > 0 && exitCode < 256 ? std::string(detail) : std::string();
}

std::string_view PhaseName(uint8_t phase)
{
    // An unknown phase gives an empty name, not an error.
    const Phrase* phrase = Find(kPhases, phase);
    return phrase != nullptr ? phrase->text : std::string_view{};
}

}  // namespace report
