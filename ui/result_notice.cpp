/*
 * Shows a framed notice over the lower part of the screen and returns the answer to it.
 * ShowResultNotice clears the area, opens the window, writes the message lines and any detail, and
 * then either asks Yes or No or waits for a key on an Ok button. The helpers take the notice's
 * background as surface colour, so the cells around a button blend into the window.
 */
#include "ui/cdispctl.h"
#include "ui/console_cells.h"
#include "ui/drawing.h"
#include "ui/keys.h"
#include "ui/status_keys.h"

namespace {

constexpr uint8_t kButtonRow = 17;
constexpr uint8_t kFirstLineRow = 10;
constexpr uint8_t kTextColumn = 15;
// Seven lines from row 10 end at row 16, right above the buttons in row 17.
constexpr uint8_t kMaxLines = 7;
constexpr uint32_t kOpenStepMs = 15;
constexpr uint32_t kPressDelayMs = 50;

struct NoticeButton {
    uint8_t face;
    uint8_t labelColumn;
    const char* label;
};

constexpr NoticeButton kYes = {31, 33, "Yes"};
constexpr NoticeButton kNo = {42, 45, "No"};
constexpr NoticeButton kOk = {36, 39, "Ok"};

void DrawNoticeButton(const NoticeButton& b, uint8_t surface, bool selected)
{
    CDispCtl::DrawButton(b.face, kButtonRow, drawing::kGreen, drawing::kBlack, surface, drawing::kYellow,
                         b.labelColumn, b.label, 1, selected ? 1 : 0);
}

// Shows the press by moving the button one column right: its old first column is blanked, and the
// redraw without shadow covers the old shadow.
void PressNoticeButton(const NoticeButton& b, uint8_t surface)
{
    CDispCtl::SetTextAttr(drawing::Attr(surface, surface));
    console::WriteAt(b.face, kButtonRow, drawing::kBlank);
    CDispCtl::DrawButton(static_cast<uint8_t>(b.face + 1), kButtonRow, drawing::kGreen, drawing::kBlack,
                         surface, drawing::kYellow, static_cast<uint8_t>(b.labelColumn + 1), b.label, 0,
                         1);
    CDispCtl::DelayMs(kPressDelayMs);
}

uint8_t AskYesNo(uint8_t background)
{
    statuskeys::WriteYesNoKeys();
    // Yes starts selected; the drawing and the key loop both follow this one flag.
    bool yes = true;
    DrawNoticeButton(kYes, background, yes);
    DrawNoticeButton(kNo, background, !yes);
    // Keys typed before the buttons were visible must not answer the question.
    CDispCtl::FlushKeys();
    for (;;) {
        const uint16_t keyWord = CDispCtl::ReadKeyWord();
        const uint8_t character = keys::CharOf(keyWord);
        const uint8_t scan = keys::ScanOf(keyWord);
        if (character == keys::kTab || scan == keys::kScanLeft || scan == keys::kScanRight) {
            yes = !yes;
            DrawNoticeButton(kYes, background, yes);
            DrawNoticeButton(kNo, background, !yes);
        } else if (character == keys::kEnter) {
            PressNoticeButton(yes ? kYes : kNo, background);
            return yes ? 1 : 0;
        } else if (character == keys::kEsc) {
            // ESC counts as No, without the press effect.
            return 0;
        }
    }
}

uint8_t AcknowledgeOk(uint8_t background)
{
    statuskeys::WriteAt(2, statuskeys::kKeyNameAttr, "Press any key to continue.");
    DrawNoticeButton(kOk, background, true);
    CDispCtl::WaitKey();
    PressNoticeButton(kOk, background);
    // There is nothing to refuse, so the result is 1, as for Yes.
    return 1;
}

}  // namespace

uint8_t CDispCtl::ShowResultNotice(uint8_t background, uint8_t textColour, uint8_t frameColour,
                                   uint8_t titleColour, const char* title, uint8_t lineCount,
                                   const char* const* lines, uint8_t askFlag, uint8_t codeFlag,
                                   uint8_t useFlag, uint8_t detailRow, const char* model,
                                   uint16_t codeValue, const char* codeSuffix, uint8_t numberFlag,
                                   uint16_t number)
{
    DrawWindow(1, 6, 80, 19, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 0,
               drawing::kLightBlue);
    DrawWindow(1, 25, 80, 1, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 1,
               drawing::kLightGrey);
    ExplodeWindow(12, 8, 58, 12, kOpenStepMs, background, kFrameDouble, frameColour, 1, titleColour,
                  title, kEdgeNone);

    SetTextAttr(drawing::Attr(textColour, background));
    // A null table shows no lines, and a count of 9 is cut to 7.
    const uint8_t shown = lines == nullptr ? 0 : (lineCount > kMaxLines ? kMaxLines : lineCount);
    for (uint8_t i = 0; i < shown; ++i) {
        MoveCursor(kTextColumn, static_cast<uint8_t>(kFirstLineRow + i));
        PutFormatted("%s", lines[i]);
    }
    // All three details start at the same cell, so if several flags are set the later text
    // overwrites the earlier.
    if (codeFlag) {
        // Two bytes are read from a given suffix; without one, two blanks take their place. Code
        // 0x1F with "AB" prints as 1FAB.
        const char first = codeSuffix != nullptr ? codeSuffix[0] : ' ';
        const char second = codeSuffix != nullptr ? codeSuffix[1] : ' ';
        MoveCursor(kTextColumn, detailRow);
        PutFormatted("Error Code  : %X%c%c", codeValue, first, second);
    }
    if (useFlag && model != nullptr) {
        MoveCursor(kTextColumn, detailRow);
        PutFormatted("You can now use your %.20s", model);
    }
    if (numberFlag) {
        MoveCursor(kTextColumn, detailRow);
        // The estimate is unsigned: a large drive's minutes must never show negative.
        PutFormatted("%u", static_cast<unsigned>(number));
    }
    return askFlag ? AskYesNo(background) : AcknowledgeOk(background);
}
