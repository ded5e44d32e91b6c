/*
 * Builds the text of the drive list and draws the screens around it: the configuration screen, the
 * quit question and the refusals. A line begins as an empty position, is rewritten when the survey
 * finds a drive, and gets a status and code after a test. The list entries point at these line
 * buffers, so changing a line in place changes what ChooseDrive shows next. Fixed columns hold the
 * layout together: the status starts at column 54, and WriteStatus relies on WriteDriveLine having
 * filled the line up to there.
 */
#include "app/configuration_list.h"

#include <cstdio>
#include <cstring>

#include "app/result_codes.h"
#include "app/screen_parts.h"
#include "ui/drawing.h"
#include "ui/window_layouts.h"

namespace {

constexpr char kMakerName[] = "KORVANE";
// Leaves out the terminator. If it were counted, only a model consisting of the bare name would
// match.
constexpr std::size_t kMakerNameLength = sizeof kMakerName - 1;
// With the 12 columns of the position prefix, model and serial number take at most 12 + 28 + 12 =
// 52 columns, which leaves at least two blanks before the status at 54.
constexpr std::size_t kModelColumns = 28;
constexpr std::size_t kSerialColumns = 12;
constexpr char kEmptyText[] = "None";
constexpr std::size_t kEmptyFill = 54;
// Three letters and six blanks put the code nine columns after the status, the same distance as
// the four-letter word and five blanks of WriteStatus.
constexpr char kNoStatus[] = "N/A      N/A";

constexpr char kListTitle[] = "DRIVE NO.        MODEL                SERIAL NO.    STATUS   CODE";
constexpr uint8_t kCountColumn = 13;

// Appends at most limit characters of text; the line never outgrows its buffer.
void Append(char* line, const char* text, std::size_t limit = configlist::kLineSize)
{
    // The line must already be terminated, since the end is searched for on each call. Text that
    // does not fit is dropped without notice.
    std::size_t length = std::strlen(line);
    for (std::size_t i = 0; i < limit && text[i] != '\0' && length + 1 < configlist::kLineSize; ++i) {
        line[length++] = text[i];
    }
    line[length] = '\0';
}

void WritePositionPrefix(char* line, uint8_t position)
{
    // Starts the line over, so whatever it held is gone and Append can be used on it. Positions up
    // to 99 give 12 characters.
    std::snprintf(line, configlist::kLineSize, "  Drive %02d: ", position);
}

const char* SkipBlanks(const char* text)
{
    while (*text == ' ') {
        ++text;
    }
    return text;
}

const char* StatusWord(const DriveRecord& drive, uint8_t badBlockWarning)
{
    // The warning outranks the verdict: with it set, even a failed drive reads DONE.
    if (badBlockWarning == 1) {
        return "DONE";
    }
    return drive.verdict == 0 ? "PASS" : "FAIL";
}

void DrawKeyHelp()
{
    screen::WriteAt(2, screen::kStatusRow, screen::kRedOnGrey, "ENTER");
    screen::WriteAt(21, screen::kStatusRow, screen::kRedOnGrey, "\x18\x19");
    screen::WriteAt(37, screen::kStatusRow, screen::kRedOnGrey, "ESC");
    screen::WriteAt(8, screen::kStatusRow, screen::kBlackOnGrey, "Select Item");
    screen::WriteAt(24, screen::kStatusRow, screen::kBlackOnGrey, "Scroll Item");
    screen::WriteAt(41, screen::kStatusRow, screen::kBlackOnGrey, "Exit");
}

void DrawYesNoHelp()
{
    screen::WriteAt(2, screen::kStatusRow, screen::kRedOnGrey, "ENTER");
    screen::WriteAt(15, screen::kStatusRow, screen::kRedOnGrey, "ESC");
    screen::WriteAt(8, screen::kStatusRow, screen::kBlackOnGrey, "Yes");
    screen::WriteAt(19, screen::kStatusRow, screen::kBlackOnGrey, "No");
}

void WriteCountLines(const CHdvx::ConfigurationList& list, uint8_t wide)
{
    // With two or more controllers the text moves down one row, from rows 18 to 21 to rows 19 to
    // 22, to stay inside the lower window.
    const auto row = [wide](uint8_t base) { return static_cast<uint8_t>(base + wide); };
    CDispCtl::MoveCursor(kCountColumn, row(18));
    CDispCtl::SetTextAttr(screen::kBlackOnGreen);
    CDispCtl::PutFormatted("%d KORVANE HDD(s) and %d HDD(s) (Other Supplier)", list.makerCount,
                           list.otherSupplierCount);
    screen::WriteAt(kCountColumn, row(19), screen::kBlackOnGreen,
                    "are connected to your system.  To start the QUICK TEST,");
    screen::WriteAt(kCountColumn, row(20), screen::kBlackOnGreen,
                    "select a KORVANE HDD and press the 'ENTER' key.");
    screen::WriteAt(kCountColumn, row(21), screen::kBlackOnGreen,
                    "The test result will be saved automatically.");
    // Paints the maker's name again in red over the text just written, so it must come last. The
    // columns follow from the text: 13 plus a one-digit count and a blank is 15, and 13 plus the
    // nine characters of \"select a \" is 22.
    screen::WriteAt(15, row(18), screen::kRedOnGreen, kMakerName);
    screen::WriteAt(22, row(20), screen::kRedOnGreen, kMakerName);
}

// The refusal of a drive of a family this program does not know.
void RefuseUnsupportedModel()
{
    screen::ShowErrorBox({" Cannot perform test on non-supported KORVANE HDD ",
                          " PLEASE SEARCH FOR A NEW VERSION OF HDVX PROGRAM  "});
}

void RefuseWithMessage(const char* message)
{
    layout::ShowMessageBox(message, {.animate = 1,
                                     .background = drawing::kRed,
                                     .textColour = drawing::kWhite,
                                     .frameStyle = kFrameDouble,
                                     .frameColour = drawing::kYellow,
                                     .shadow = 1,
                                     .buttonSet = kButtonsOk,
                                     .buttonBackground = drawing::kGreen,
                                     .buttonLabelColour = drawing::kBlack,
                                     .selectedLabelColour = drawing::kYellow,
                                     .titleColour = drawing::kYellow,
                                     .title = "ERROR",
                                     .edgeStyle = kEdgeNone});
}

}  // namespace

namespace configlist {

bool HasMakerName(const char* model) { return std::strncmp(model, kMakerName, kMakerNameLength) == 0; }

void WriteEmptyLine(char* line, uint8_t position)
{
    WritePositionPrefix(line, position);
    Append(line, kEmptyText);
    // The blanks are added without a bounds check. They fit: 12 + 4 + 54 = 70 characters, well
    // below the 81 of the buffer.
    std::size_t length = std::strlen(line);
    for (std::size_t i = 0; i < kEmptyFill; ++i) {
        line[length++] = ' ';
    }
    line[length] = '\0';
}

void WriteDriveLine(char* line, uint8_t position, const DriveRecord& drive)
{
    WritePositionPrefix(line, position);
    // Drives that cannot be tested get only a description, with neither serial number nor status
    // columns.
    switch (drive.kind) {
    case kKindOtherSupplier:
        Append(line, "HDD (Other Supplier)");
        return;
    case kKindUnsupportedModel:
        Append(line, "NOT-SUPPORTED KORVANE HDD");
        return;
    default:
        break;
    }
    Append(line, drive.model, kModelColumns);
    // Leading blanks are skipped before the limit is applied, so they do not use up the 12 serial
    // columns.
    Append(line, SkipBlanks(drive.serial), kSerialColumns);
    // Pads to the exact column where WriteStatus later cuts the line.
    while (std::strlen(line) < kStatusColumn) {
        Append(line, " ");
    }
    Append(line, kNoStatus);
}

void WriteStatus(char* line, const DriveRecord& drive, uint8_t badBlockWarning)
{
    // The zeros after the first 54 characters end the text there once it is copied back, so a
    // second refresh replaces the old status instead of adding to it. The line has to reach column
    // 54 already; in a shorter one the new text would follow directly after its end.
    char kept[kLineSize - 1] = {};
    std::memcpy(kept, line, kStatusColumn);
    std::memcpy(line, kept, sizeof kept);
    line[kLineSize - 1] = '\0';
    char code[resultcode::kCodeTextSize] = {};
    resultcode::FormatCode(drive, code);
    Append(line, StatusWord(drive, badBlockWarning));
    Append(line, "     ");
    Append(line, code);
}

uint8_t ChooseDrive(const CHdvx::ConfigurationList& list, uint8_t wide)
{
    const int16_t count = static_cast<int16_t>(list.slotCount);
    // All entries form a single group.
    const int16_t groupSizes[1] = {count};
    const int16_t answer = layout::SelectFromList({.x = 4,
                                                   .y = 9,
                                                   .animate = 1,
                                                   .frameStyle = kFrameNone,
                                                   .background = drawing::kCyan,
                                                   .itemColour = drawing::kBlack,
                                                   .frameColour = drawing::kCyan,
                                                   .shadow = 0,
                                                   .title = kListTitle,
                                                   .titleColour = drawing::kBlue,
                                                   .items = list.entries,
                                                   .itemCount = count,
                                                   .visibleRows = static_cast<int16_t>(4 + 2 * wide),
                                                   .groupCount = 1,
                                                   .groupSizes = groupSizes,
                                                   .highlightBackground = drawing::kLightGrey,
                                                   .edgeStyle = kEdgeNone,
                                                   .startRow = 0,
                                                   .firstKeyFlag = 0,
                                                   .secondKeyFlag = 0});
    // Narrowing to eight bits turns an answer of -1 into 0xFF, which is kNoSelection.
    return static_cast<uint8_t>(answer);
}

}  // namespace configlist

void CHdvx::RefreshListLine(ConfigurationList& list)
{
    FlushKeys();
    // Nothing was chosen, or the value is no valid index; both the table and the lines would be
    // read out of range.
    if (list.selected == configlist::kNoSelection || list.selected >= list.slotCount) {
        return;
    }
    const DriveRecord& drive = m_driveTable[list.selected];
    // An untested drive keeps its N/A columns. The warning flag is that of the application, so the
    // line should be refreshed before another test resets it.
    if (drive.tested == 1) {
        configlist::WriteStatus(list.lines[list.selected], drive, m_badBlockWarning);
    }
}

void CHdvx::ShowConfigurationScreen(const ConfigurationList& list)
{
    screen::DrawDesktop(screen::kDesktopAboveStatus);
    screen::DrawStatusLine();
    DrawKeyHelp();
    // The extra two rows of the list window are taken from the lower one: it starts at row 19
    // instead of 17 and is 4 rows high instead of 6, so both forms end at the same row.
    const uint8_t wide = m_controllerCount >= 2 ? 1 : 0;
    layout::DrawWindow({.x = 2,
                        .y = 7,
                        .w = 78,
                        .h = static_cast<uint8_t>(9 + 2 * wide),
                        .background = drawing::kCyan,
                        .frameStyle = kFrameSingle,
                        .frameColour = drawing::kBlack,
                        .shadow = 0,
                        .titleColour = drawing::kYellow,
                        .title = "HDD System Configuration",
                        .edgeStyle = kEdgeNone,
                        .fillMode = 1,
                        .patternColour = drawing::kLightGrey});
    layout::DrawWindow({.x = static_cast<uint8_t>(10 + wide),
                        .y = static_cast<uint8_t>(17 + 2 * wide),
                        .w = static_cast<uint8_t>(61 - 2 * wide),
                        .h = static_cast<uint8_t>(6 - 2 * wide),
                        .background = drawing::kGreen,
                        .frameStyle = kFrameNone,
                        .frameColour = drawing::kYellow,
                        .shadow = 1,
                        .titleColour = drawing::kBlack,
                        .title = "  ",
                        .edgeStyle = kEdgeNone,
                        .fillMode = 1,
                        .patternColour = drawing::kLightGrey});
    WriteCountLines(list, wide);
}

uint8_t CHdvx::ConfirmQuit()
{
    screen::DrawDesktop(screen::kDesktopAboveStatus);
    screen::DrawStatusLine();
    DrawYesNoHelp();
    // Any answer other than yes counts as staying.
    return layout::ShowMessageBox("Are you sure you want to quit?", layout::kQuitQuestion) == kAnswerYes;
}

void CHdvx::RefuseDrive(uint8_t kind)
{
    switch (kind) {
    case configlist::kKindUnsupportedModel:
        RefuseUnsupportedModel();
        break;
    case configlist::kKindOtherSupplier:
        RefuseWithMessage(" Cannot perform test on NON-KORVANE HDD! ");
        break;
    // Covers kKindNoDrive and whatever other kind is passed in.
    default:
        RefuseWithMessage(" There is no HDD present! ");
        break;
    }
}
