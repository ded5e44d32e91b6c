#include "app/screen_parts.h"

#include "ui/cdispctl.h"
#include "ui/drawing.h"
#include "ui/keys.h"

namespace screen {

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
            continue;
        }
        const uint8_t character = keys::CharOf(CDispCtl::ReadKeyWord());
        if (character == keys::kEnter || character == keys::kEsc) {
            return;
        }
    }
}

}  // namespace screen
