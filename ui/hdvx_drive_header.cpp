/*
 * Paints the panel for one drive of the drive table, with its fields as pairs of label and value.
 */
#include "app/chdvx.h"
#include "ui/drawing.h"

namespace {

constexpr uint8_t kLabelAttr = 0x78;
constexpr uint8_t kValueAttr = 0x71;

void WriteLabel(uint8_t x, uint8_t y, const char* label)
{
    CDispCtl::MoveCursor(x, y);
    CDispCtl::SetTextAttr(kLabelAttr);
    CDispCtl::PutString(label);
    // Leaves the value colour set, so the PutFormatted that follows prints right behind the label
    // in it.
    CDispCtl::SetTextAttr(kValueAttr);
}

const char* SkipBlanks(const char* text)
{
    while (*text == ' ') {
        ++text;
    }
    return text;
}

}  // namespace

void CHdvx::ShowDriveHeader(uint8_t position)
{
    DrawWindow(1, 6, 80, 20, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 0,
               drawing::kLightBlue);
    DrawWindow(1, 25, 80, 1, drawing::kLightGrey, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, 1,
               drawing::kLightGrey);
    DrawWindow(5, 6, 72, 17, drawing::kLightGrey, kFrameSingle, drawing::kDarkGrey, 1, 0, nullptr,
               kEdgeNone, 1, drawing::kLightGrey);
    // Without a drive table the empty panel stays.
    if (m_driveTable == nullptr) {
        return;
    }
    const DriveRecord& drive = m_driveTable[position];
    WriteLabel(12, 7, "Drive No.    : ");
    PutFormatted("%d", position);
    WriteLabel(40, 7, "Model Number : ");
    // The precision stops after 20 bytes, so this field needs no terminator.
    PutFormatted("%.20s", drive.model);
    WriteLabel(12, 8, "Serial Number: ");
    // Right-aligned in 12 columns: "  AB12" loses its two blanks and prints after eight new ones.
    PutFormatted("%12s", SkipBlanks(drive.serial));
    WriteLabel(40, 8, "Firmware Rev.: ");
    PutFormatted("%.8s", drive.firmware);
}
