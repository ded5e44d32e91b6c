// The test screen shared by both sequences: the window listing the phases,
// item marking, the progress bar and its cells, and the abort poll rule.
#include "app/chdvx.h"
#include "ui/drawing.h"

namespace {

constexpr uint8_t kWindowColumn = 12;
constexpr uint8_t kWindowRow = 10;
constexpr uint8_t kWindowWidth = 59;
constexpr uint8_t kWindowHeight = 12;
constexpr uint8_t kFillBlanks = 1;

constexpr uint8_t kIntroColumn = 15;
constexpr uint8_t kItemColumn = 14;
constexpr uint8_t kMarkColumn = 15;
constexpr uint8_t kLabelColumn = 18;
constexpr uint8_t kTextAttr = drawing::Attr(drawing::kBlack, drawing::kGreen);
constexpr uint8_t kRunningAttr = 0xAF;
constexpr const char* kIntro = "The following tests are being performed on the drive.";
constexpr const char* kItemBox = "[ ] ";
constexpr const char* kDoneMark = "o";

constexpr uint8_t kStatusRow = 25;
constexpr uint8_t kKeyAttr = drawing::Attr(drawing::kRed, drawing::kLightGrey);
constexpr uint8_t kKeyTextAttr = drawing::Attr(drawing::kBlack, drawing::kLightGrey);

constexpr uint8_t kBarFirstColumn = 15;
constexpr uint8_t kBarLastColumn = 65;
constexpr uint8_t kBarAttr = drawing::Attr(drawing::kWhite, drawing::kGreen);
constexpr uint8_t kScaleAttr = drawing::Attr(drawing::kYellow, drawing::kGreen);
constexpr uint8_t kScaleTick = 0xB3;
constexpr uint8_t kCellAttr = 0x99;

struct ScaleMark {
    uint8_t column;
    const char* text;
};
constexpr ScaleMark kScale[] = {{15, "0%"},  {25, "20%"}, {35, "40%"},
                                {45, "60%"}, {55, "80%"}, {65, "100%"}};
constexpr uint8_t kTickColumns[] = {25, 35, 45, 55};

void WriteAt(uint8_t x, uint8_t y, uint8_t attribute, const char* text)
{
    CDispCtl::SetTextAttr(attribute);
    CDispCtl::MoveCursor(x, y);
    CDispCtl::PutString(text);
}

void DrawAbortStatusLine()
{
    CDispCtl::DrawWindow(1, kStatusRow, 80, 1, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr,
                         kEdgeNone, kFillBlanks, drawing::kLightGrey);
    WriteAt(2, kStatusRow, kKeyAttr, "F10");
    WriteAt(6, kStatusRow, kKeyTextAttr, "Abort Current Test");
}

void DrawProgressBar(uint8_t barRow)
{
    for (uint8_t x = kBarFirstColumn; x <= kBarLastColumn; ++x) {
        CDispCtl::PutCell(x, barRow, drawing::kShade, kBarAttr);
    }
    for (const uint8_t x : kTickColumns) CDispCtl::PutCell(x, barRow, kScaleTick, kScaleAttr);
    for (const ScaleMark& mark : kScale) {
        WriteAt(mark.column, static_cast<uint8_t>(barRow + 1), kScaleAttr, mark.text);
    }
}

}  // namespace

void CHdvx::DrawTestScreen(uint8_t position, const char* title, uint8_t introRow,
                           const char* const* labels, uint8_t itemCount, uint8_t firstItemRow,
                           uint8_t barRow)
{
    ShowDriveHeader(position);
    DrawWindow(kWindowColumn, kWindowRow, kWindowWidth, kWindowHeight, drawing::kGreen, kFrameNone, 0, 0,
               drawing::kYellow, title, kEdgeNone, kFillBlanks, drawing::kLightGrey);
    WriteAt(kIntroColumn, introRow, kTextAttr, kIntro);
    for (uint8_t i = 0; i < itemCount; ++i) {
        WriteAt(kItemColumn, static_cast<uint8_t>(firstItemRow + i), kTextAttr, kItemBox);
        PutString(labels[i]);
    }
    DrawAbortStatusLine();
    DrawProgressBar(barRow);
}

void CHdvx::MarkItemRunning(uint8_t row, const char* label)
{
    WriteAt(kLabelColumn, row, kRunningAttr, label);
}

void CHdvx::MarkItemDone(uint8_t row, const char* label)
{
    WriteAt(kMarkColumn, row, kTextAttr, kDoneMark);
    WriteAt(kLabelColumn, row, kTextAttr, label);
}

void CHdvx::PaintProgressCell(uint8_t column, uint8_t row)
{
    PutCell(column, row, drawing::kBlank, kCellAttr);
}

uint8_t CHdvx::AbortInsidePhase()
{
    if (!PollAbortKey()) return 0;
    m_userAbort = 1;
    return 1;
}

// An abort confirmed inside the phase that just ended is not asked again.
uint8_t CHdvx::AbortBetweenPhases()
{
    if (!m_userAbort && !PollAbortKey()) return 0;
    m_userAbort = 1;
    return 1;
}

// Megabytes of 1,000,000 bytes up to an LBA: the single-precision constant
// times the LBA in extended precision, truncated. That constant is exactly
// 8796093 / 2^34, and its product with a 32-bit LBA takes at most 56 bits,
// which extended precision holds without rounding: the integer product
// shifted right gives the same truncated value, without the floating point
// that the scans would pay for after every command.
uint32_t CHdvx::ProgressMegabytes(uint32_t lba)
{
    constexpr uint64_t kMegabytesPerSectorTimes2To34 = 8796093;
    constexpr unsigned kShift = 34;
    static_assert(static_cast<float>(kMegabytesPerSectorTimes2To34) /
                      static_cast<float>(1ull << kShift) ==
                  0.000512f);
    return static_cast<uint32_t>(uint64_t{lba} * kMegabytesPerSectorTimes2To34 >> kShift);
}
