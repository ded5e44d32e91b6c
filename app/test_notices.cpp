/*
 * Holds the texts and layouts of the notices shown after a test step and hands them to
 * CDispCtl::ShowResultNotice. Show looks up its row in kNotices by the notice's number, while
 * OfferComprehensiveTest reuses the offer's row but picks the lines and supplies the estimated
 * minutes. Both return the display call's result, which the test flow reads as the user's answer
 * to a yes/no notice. Checks at build time keep the table in step with notice::Notice, as the
 * lookup itself has no bounds check.
 */
#include "app/test_notices.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "ui/cdispctl.h"
#include "ui/drawing.h"

namespace {

// The one value, if any, that goes into the fixed text: the result code, the drive model or a
// number. ShowLayout turns it into three flags, at most one of them 1.
enum class Detail : uint8_t { kNone, kCode, kModel, kNumber };

struct NoticeLayout {
    notice::Notice which;
    const char* title;
    uint8_t colour;
    const char* const* lines;
    uint8_t lineCount;
    uint8_t ask;
    Detail detail;
    // Row of the line that takes the value. In the table it is 10 plus the line's index: "Error
    // Code" at index 2 goes with row 12, at index 1 with row 11. Adding a line above it means
    // raising the row as well. Layouts with Detail::kNone carry 0.
    uint8_t detailRow;
};

constexpr const char* kFail = "F A I L";
constexpr const char* kWarning = "W A R N I N G";
constexpr const char* kPass = "P A S S";

constexpr const char* kSaveFailureLines[] = {
    "There was an error in saving the log",    "file to the HDD.", "Error Code  : ",
    "Please contact Korvane Customer Service", "for repair.",
};
constexpr const char* kQuickFailedLines[] = {
    "The drive did not pass the QUICK TEST.        ",
    "An Error was detected on the HDD.",
    "Error Code  : ",
    "Please contact Korvane Customer Service",
    "for repair.",
};
constexpr const char* kComprehensiveFailedLines[] = {
    "The drive did not pass the COMPREHENSIVE TEST.",
    "An Error was detected on the HDD.",
    "Error Code  : ",
    "Please contact Korvane Customer Service",
    "for repair.",
};
constexpr const char* kQuickBadBlockLines[] = {
    "A few Bad Blocks were detected during QUICK TEST.    ",
    "Error Code  : ",
    "It is possible to restore these bad blocks",
    "to good blocks.  However, any data saved in these",
    "bad blocks will be removed.",
    "Do you want to proceed ?",
};
constexpr const char* kComprehensiveBadBlockLines[] = {
    "A few Bad Blocks were detected in COMPREHENSIVE TEST.",
    "Error Code  : ",
    "It is possible to restore these bad blocks",
    "to good blocks.  However, any data saved in these",
    "bad blocks will be removed.",
    "Do you want to proceed ?",
};
constexpr const char* kRestorationDeclinedLines[] = {
    "It is recommended to reinstall the system.",
    "The HDD will be usable after reinstallation",
    "of the system.",
    "If you wish to repair the HDD, please contact",
    "the Korvane Customer Service.",
};
constexpr const char* kNotRestoredLines[] = {
    "Some Bad Blocks were not successfully restored.",
    "Please contact Korvane Customer Service",
    "for repair.",
};
constexpr const char* kOfferPassedLines[] = {
    "The drive passed the QUICK TEST.                 ",
    "It is recommended that the COMPREHENSIVE TEST be",
    "performed next.  This will perform a sequential",
    "Read scan of the entire HDD and it will take around",
    "   minutes.",
    "Do you want to perform the COMPREHENSIVE TEST ?",
};
// Differs from kOfferPassedLines only in the first line. The estimate must stay at the same index
// in both, because kEstimateLine serves both.
constexpr const char* kOfferRestoredLines[] = {
    "All of the Bad Blocks were successfully restored.",
    "It is recommended that the COMPREHENSIVE TEST be",
    "performed next.  This will perform a sequential",
    "Read scan of the entire HDD and it will take around",
    "   minutes.",
    "Do you want to perform the COMPREHENSIVE TEST ?",
};
// OfferComprehensiveTest copies as many lines as the first array has, from either array, and uses
// the line count of the row built on the first.
static_assert(std::size(kOfferPassedLines) == std::size(kOfferRestoredLines));
// Index of "   minutes." in both offers, and the blanks the estimate is written over.
constexpr std::size_t kEstimateLine = 4;
// Three digits, so estimates up to 999 fit without moving the word.
constexpr int kEstimateRoom = 3;
constexpr const char* kQuickOnlyRestoredLines[] = {
    "Only the QUICK TEST was performed for this HDD.",
    "No Error was detected on the HDD.",
};
constexpr const char* kQuickOnlyLines[] = {
    "The drive passed the QUICK TEST.",
    "Only the QUICK TEST was performed for this HDD.",
    "No Error was detected on the HDD.",
};
constexpr const char* kComprehensiveRestoredLines[] = {
    "All of the Bad Blocks were successfully restored.",
    "Both the QUICK TEST and COMPREHENSIVE TEST have",
    "finished successfully.",
    "You can now use your ",
};
constexpr const char* kComprehensivePassedRestoredLines[] = {
    "The drive passed the COMPREHENSIVE TEST.",
    "Both the QUICK TEST and COMPREHENSIVE TEST have",
    "finished successfully.",
    "You can now use your ",
};
constexpr const char* kComprehensivePassedLines[] = {
    "The drive passed the COMPREHENSIVE TEST.",
    "Both the QUICK TEST and COMPREHENSIVE TEST have",
    "finished successfully.",
    "No Error was detected on the HDD.",
    "You can now use your ",
};

// N is deduced from the array, so the line count follows the text when lines are added or removed.
template <std::size_t N>
constexpr NoticeLayout Layout(notice::Notice which, const char* title, uint8_t colour,
                              const char* const (&lines)[N], uint8_t ask, Detail detail,
                              uint8_t detailRow)
{
    return {which, title, colour, lines, static_cast<uint8_t>(N), ask, detail, detailRow};
}

constexpr uint8_t kOk = 0;
constexpr uint8_t kYesNo = 1;

// Indexed by notice::Notice: each row names its notice, and a row out of
// place stops the build.
constexpr NoticeLayout kNotices[] = {
    Layout(notice::kSaveFailed, kFail, drawing::kRed, kSaveFailureLines, kOk, Detail::kCode, 12),
    Layout(notice::kQuickFailed, kFail, drawing::kRed, kQuickFailedLines, kOk, Detail::kCode, 12),
    Layout(notice::kQuickBadBlock, kWarning, drawing::kDarkGrey, kQuickBadBlockLines, kYesNo,
           Detail::kCode, 11),
    Layout(notice::kRestorationDeclined, kWarning, drawing::kDarkGrey, kRestorationDeclinedLines, kOk,
           Detail::kNone, 0),
    Layout(notice::kNotRestored, kFail, drawing::kRed, kNotRestoredLines, kOk, Detail::kNone, 0),
    Layout(notice::kComprehensiveOffer, kPass, drawing::kGreen, kOfferPassedLines, kYesNo,
           Detail::kNumber, 14),
    Layout(notice::kQuickOnlyRestored, kPass, drawing::kGreen, kQuickOnlyRestoredLines, kOk,
           Detail::kNone, 0),
    Layout(notice::kQuickOnly, kPass, drawing::kGreen, kQuickOnlyLines, kOk, Detail::kNone, 0),
    Layout(notice::kComprehensiveFailed, kFail, drawing::kRed, kComprehensiveFailedLines, kOk,
           Detail::kCode, 12),
    Layout(notice::kComprehensiveBadBlocks, kWarning, drawing::kDarkGrey, kComprehensiveBadBlockLines,
           kYesNo, Detail::kCode, 11),
    Layout(notice::kComprehensiveRestored, kPass, drawing::kGreen, kComprehensiveRestoredLines, kOk,
           Detail::kModel, 13),
    Layout(notice::kComprehensivePassedRestored, kPass, drawing::kGreen,
           kComprehensivePassedRestoredLines, kOk, Detail::kModel, 13),
    Layout(notice::kComprehensivePassed, kPass, drawing::kGreen, kComprehensivePassedLines, kOk,
           Detail::kModel, 14),
};
constexpr bool EveryRowInItsPlace()
{
    for (std::size_t i = 0; i < std::size(kNotices); ++i) {
        if (kNotices[i].which != i) return false;
    }
    return true;
}
// A row missing at the end would pass the order check, so the count is checked too. The last
// enumerator is named here; a notice added after it needs this line changed.
static_assert(std::size(kNotices) == notice::kComprehensivePassed + 1);
static_assert(EveryRowInItsPlace(), "kNotices rows must follow the order of notice::Notice");

// lines is separate from layout.lines so that the offer can pass its own array, which must hold
// layout.lineCount entries. Model, code and number are passed each time; the flags tell which one
// belongs in the text.
uint8_t ShowLayout(const NoticeLayout& layout, const char* const* lines, const DriveRecord& drive,
                   uint16_t number)
{
    return CDispCtl::ShowResultNotice(
        drawing::kLightGrey, drawing::kBlack, layout.colour, layout.colour, layout.title,
        layout.lineCount, lines, layout.ask, layout.detail == Detail::kCode ? 1 : 0,
        layout.detail == Detail::kModel ? 1 : 0, layout.detailRow, drive.model, drive.resultCode,
        drive.codeSuffix, layout.detail == Detail::kNumber ? 1 : 0, number);
}

}  // namespace

namespace notice {

uint8_t Show(Notice which, const DriveRecord& drive)
{
    const NoticeLayout& layout = kNotices[which];
    // Only the offer's row uses the number, so 0 serves the others. The offer itself goes through
    // OfferComprehensiveTest, which has the estimate.
    return ShowLayout(layout, layout.lines, drive, 0);
}

uint8_t OfferComprehensiveTest(bool restoredInQuick, uint16_t minutes, const DriveRecord& drive)
{
    const NoticeLayout& layout = kNotices[kComprehensiveOffer];
    const char* const* offer = restoredInQuick ? kOfferRestoredLines : kOfferPassedLines;
    // The number is written over the three leading blanks of "   minutes.";
    // a longer one would overwrite the word, so the word moves right of it.
    const char* lines[std::size(kOfferPassedLines)];
    // Copies pointers, not text, so that one line can be swapped without touching the shared
    // arrays.
    std::copy(offer, offer + std::size(kOfferPassedLines), lines);
    // Declared outside the if because lines may point at it until ShowLayout returns.
    char minutesLine[24];
    // With a null buffer of size 0, snprintf only returns the length the number needs: 3 for 120,
    // 4 for 1200.
    const int digits = std::snprintf(nullptr, 0, "%u", static_cast<unsigned>(minutes));
    if (digits > kEstimateRoom) {
        // 1200 has 4 digits and gets 5 blanks, one more than it covers, so a gap stays before the
        // word. The largest uint16_t, 65535, needs 6 + 8 characters and the terminator, 15 of the
        // 24 bytes.
        std::snprintf(minutesLine, sizeof minutesLine, "%*sminutes.", digits + 1, "");
        lines[kEstimateLine] = minutesLine;
    }
    return ShowLayout(layout, lines, drive, minutes);
}

}  // namespace notice
