/*
 * Draws the shared pieces of the text screens and waits for the key that ends an error box. Text
 * goes through CDispCtl's cursor and attribute, so WriteAt sets both before it writes and does not
 * put the old attribute back. ShowErrorBox builds a complete dialogue from these pieces and makes
 * no call to remove it after the key.
 */
#include "app/screen_parts.h"

#include "ui/cdispctl.h"
#include "ui/drawing.h"
#include "ui/keys.h"
#include "ui/window_layouts.h"

namespace screen {

// The window starts at row 6, so 19 rows end at row 24 and leave the status line free, while 20
// rows cover row 25 too.
void DrawDesktop(uint8_t rows)
{
    CDispCtl::DrawWindow(1, 6, 80, rows, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 0,
                         drawing::kLightBlue);
}

void DrawStatusLine()
{
    CDispCtl::DrawWindow(1, kStatusRow, 80, 1, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr,
                         kEdgeNone, 1, drawing::kLightGrey);
}

void WriteAt(uint8_t x, uint8_t y, uint8_t attribute, const char* text)
{
    CDispCtl::MoveCursor(x, y);
    CDispCtl::SetTextAttr(attribute);
    CDispCtl::PutString(text);
}

void WaitEnterOrEsc()
{
    for (;;) {
        if (!CDispCtl::KeyAvailable()) {
            // Polls without a delay, so ReadKeyWord is called only once a key is waiting.
            continue;
        }
        const uint8_t character = keys::CharOf(CDispCtl::ReadKeyWord());
        if (character == keys::kEnter || character == keys::kEsc) {
            return;
        }
    }
}

void ShowErrorBox(std::initializer_list<const char*> lines)
{
    constexpr uint8_t kFirstLineRow = 13;
    const auto lineCount = static_cast<uint8_t>(lines.size());
    // Three lines give a height of 9, rows 11 to 19: text in rows 13 to 15 and the button in row
    // 17.
    layout::ExplodeWindow({.x = 13,
                           .y = 11,
                           .w = 54,
                           .h = static_cast<uint8_t>(6 + lineCount),
                           .background = drawing::kRed,
                           .frameStyle = kFrameDouble,
                           .frameColour = drawing::kYellow,
                           .shadow = 1,
                           .titleColour = drawing::kYellow,
                           .title = "ERROR",
                           .stepDelayMs = 10});
    uint8_t row = kFirstLineRow;
    for (const char* line : lines) {
        WriteAt(15, row++, kYellowOnRed, line);
    }
    layout::DrawButton({.x = 35,
                        .y = static_cast<uint8_t>(row + 1),
                        .faceBackground = drawing::kGreen,
                        .labelColour = drawing::kBlack,
                        .surfaceColour = drawing::kRed,
                        .selectedLabelColour = drawing::kYellow,
                        .labelColumn = 38,
                        .label = "OK",
                        .shadowMode = 1,
                        .selected = 1});
    WaitEnterOrEsc();
}

}  // namespace screen
