/*
 * Turns the outcome of a test step into the code, suffix and verdict kept in the drive's table
 * entry, and formats that code as text. For a failed test the flow asks FailureDetail for the low
 * byte and passes it to RecordResult, which overwrites the previous result, rebuilds the suffix
 * and tells the observer.
 */
#include "app/result_codes.h"

#include <cstdio>

#include "app/chdvx.h"
#include "app/run_codes.h"
#include "platform/run_observer.h"
#include "smart/smart_results.h"

namespace {

constexpr uint8_t kVerdictPass = 0;
constexpr uint8_t kVerdictFail = 1;
constexpr uint8_t kVerdictDone = 2;

constexpr std::size_t kModelSuffixIndex = 10;
constexpr std::size_t kCheckDigits = 3;

}  // namespace

void CHdvx::RecordResult(uint8_t position, uint8_t passed, uint8_t stage, uint8_t detail)
{
    DriveRecord& entry = m_driveTable[position];
    // Stage 0xA1 with detail 4 gives 0xA104.
    entry.resultCode = static_cast<uint16_t>(stage << 8 | detail);
    // The warning outranks passed, so callers set or clear m_badBlockWarning before the call.
    if (m_badBlockWarning == 1) {
        entry.verdict = kVerdictDone;
    } else {
        entry.verdict = passed == 1 ? kVerdictPass : kVerdictFail;
    }
    ComputeCodeSuffix(position);
    platform::Observer().ResultRecorded(position, entry.resultCode, entry.codeSuffix, entry.verdict);
}

// The suffix is the model's eleventh character followed by a check digit from the last three
// non-blank serial characters. A serial ending in "34 5" sums 3 + 4 + 5 = 12 and gives '2'; one
// with fewer than three such characters gives '0'.
void CHdvx::ComputeCodeSuffix(uint8_t position)
{
    DriveRecord& entry = m_driveTable[position];
    entry.codeSuffix[0] = entry.model[kModelSuffixIndex];
    entry.codeSuffix[1] = 0;

    char collected[sizeof entry.serial] = {};
    std::size_t count = 0;
    for (std::size_t i = 0; i < sizeof entry.serial && entry.serial[i] != '\0'; ++i) {
        if (entry.serial[i] != ' ') {
            collected[count++] = entry.serial[i];
        }
    }

    uint8_t sum = 0;
    if (count >= kCheckDigits) {
        for (std::size_t i = count - kCheckDigits; i < count; ++i) {
            sum = static_cast<uint8_t>(sum + (collected[i] - '0'));
        }
    }

    char digits[4] = {};
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(sum));
    entry.codeSuffix[1] = sum >= 10 ? digits[1] : digits[0];
}

// m_failClass decides first; only kFailOther goes on to ask which phase ended the test. So
// kFailOther in phase 2 gives detail 8 for the quick stage, while the same phase with the
// comprehensive stage gives 153.
uint8_t CHdvx::FailureDetail(uint8_t stage)
{
    switch (m_failClass) {
    case run::kFailTimeout:
        return resultcode::kDeviceTimeout;
    case run::kFailHardware:
        return resultcode::kHardwareError;
    case run::kFailListFull:
        return resultcode::kTooManyBadBlocks;
    case run::kFailMismatch:
        return resultcode::kBufferMismatch;
    case run::kFailErrorInfo:
        return resultcode::kOtherFailure;
    case run::kFailOther:
        break;
    default:
        return resultcode::kOtherFailure;
    }

    const uint8_t postSmartPhase = stage == resultcode::kQuickFailed ? run::kPhaseQuickPostSmart
                                                                     : run::kPhaseComprehensivePostSmart;
    if (m_phase == postSmartPhase) {
        return m_smartResult == smart::kAttributeAtThreshold ? resultcode::kSmartBelowThreshold
                                                             : resultcode::kPostSmartFailed;
    }
    if (stage == resultcode::kQuickFailed) {
        if (m_phase == run::kPhasePreSmart) {
            return resultcode::kPreSmartFailed;
        }
        if (m_phase == run::kPhaseBuffer) {
            return resultcode::kBufferTestFailed;
        }
    }
    return resultcode::kOtherFailure;
}

namespace resultcode {

// A zero suffix character (a model shorter than 11 characters) shows as a
// blank, so that the check digit after it is not lost.
void FormatCode(const DriveRecord& entry, char (&text)[kCodeTextSize])
{
    const auto shown = [](char c) { return c == '\0' ? ' ' : c; };
    // Code 0xA104 with the suffix 'K' and '2' shows as A104K2, six characters plus the terminator.
    std::snprintf(text, sizeof text, "%X%c%c", static_cast<unsigned>(entry.resultCode),
                  shown(entry.codeSuffix[0]), shown(entry.codeSuffix[1]));
}

}  // namespace resultcode
