/*
 * Shows the opening screens: a patterned background with a title box, then a disclaimer of two
 * pages that returns 1 for agreement and 0 otherwise. ShowDisclaimer draws the banner, opens one
 * window and uses it for both pages: text first, then coloured words written over it, then a key
 * loop. Space leads from the first page to the second, where Tab or an arrow moves between two
 * buttons. The tables and the fixed rows and columns depend on each other, so a changed line of
 * text may need its highlight moved.
 */
#include "app/chdvx.h"
#include "ui/drawing.h"
#include "ui/keys.h"
#include "ui/status_keys.h"
#include "ui/window_layouts.h"

namespace {

constexpr const char* kProductTitle = "Korvane ATA Hard Disk Drive Diagnostic Tool";
constexpr int kVersionMajor = 6;
constexpr int kVersionMinor = 80;
constexpr const char* kRightsNotice = "      Copyright (C) KORVANE LIMITED. All rights reserved.";

constexpr uint8_t kBannerClearAttr = 0x77;
constexpr uint8_t kPatternAttr = 0x79;
constexpr uint8_t kTitleBoxTextAttr = 0x1F;
// The high digit 3 of the page attributes is cyan, the window's background, so text and blanks
// blend into it. In kPressedSurfaceAttr the foreground is cyan too.
constexpr uint8_t kPageTextAttr = 0x30;
constexpr uint8_t kHighlightAttr = 0x34;
constexpr uint8_t kPressedSurfaceAttr = 0x33;
constexpr uint8_t kPageColumn = 7;
// Line i of a page goes to row 7 + i, so page one's 15 lines fill rows 7 to 21 and page two's 14
// end at row 20, just above the buttons. A fifteenth line there would run into them.
constexpr uint8_t kPageFirstRow = 7;
constexpr int kPageWidth = 66;
constexpr uint8_t kButtonRow = 21;
constexpr uint32_t kOpenStepMs = 25;
constexpr uint32_t kPressDelayMs = 50;

constexpr const char* kPageOne[] = {
    " Please read this disclaimer carefully before you use the",
    " Korvane ATA Hard Disk Drive Diagnostic Tool. Use this tool only",
    " if you agree to every term of the disclaimer set out below.",
    " This tool is designed to run only on KORVANE ATA Hard",
    " Disk Drives and on no other manufacturer's hard disk drives.",
    " Korvane ATA Hard Disk Drive Diagnostic Tool performs",
    " non-destructive diagnostic tests on the hard disk drive. It",
    " determines whether the hard disk drive has defects, and detects",
    " errors or defects that are inherent to the hard disk drive.",
    "",
    " WARNING:",
    " Unauthorised modification of this software may lead to the loss",
    " or corruption of data on the hard disk drive. Incorrect software",
    " settings or a computer virus may also keep the hard disk drive",
    " from working properly.",
};

constexpr const char* kPageTwo[] = {
    " Korvane ATA Hard Disk Drive Diagnostic Tool IS PROVIDED FREE OF",
    " CHARGE AND \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EITHER EXPRESS",
    " OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE IMPLIED WARRANTIES",
    " OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE. THE",
    " ENTIRE RISK AS TO THE QUALITY AND PERFORMANCE OF THE PROGRAM IS",
    " WITH YOU. EXCEPT AS REQUIRED BY APPLICABLE LAWS, NEITHER KORVANE",
    " LIMITED, NOR ITS SUBSIDIARIES, NOR THE AUTHOR OF THIS PROGRAM IS",
    " LIABLE TO YOU FOR ANY DAMAGES, INCLUDING ANY LOST PROFITS, LOST",
    " SAVINGS, LOST OR CORRUPTED DATA, OR OTHER INCIDENTAL OR",
    " CONSEQUENTIAL DAMAGES ARISING OUT OF THE USE OF THE PROGRAM OR",
    " THE INABILITY TO USE IT (INCLUDING ITS FAILURE TO OPERATE WITH",
    " ANY OTHER PROGRAMS), EVEN IF ADVISED OF THE POSSIBILITY OF SUCH",
    " DAMAGES. THIS PROGRAM IS KORVANE LIMITED'S PROPERTY AND IS",
    " PROVIDED SOLELY FOR DIAGNOSING KORVANE HARD DISK DRIVES.",
};

struct Highlight {
    uint8_t x;
    uint8_t y;
    const char* words;
};

constexpr Highlight kPageOneHighlights[] = {
    {8, 8, kProductTitle},
    {8, 12, kProductTitle},
    {45, 10, "Korvane ATA Hard"},
    {8, 11, "Disk Drives"},
};

constexpr Highlight kPageTwoHighlights[] = {
    {8, 7, kProductTitle},
    {65, 12, "KORVANE"},
    {8, 13, "LIMITED"},
    {33, 19, "KORVANE LIMITED"},
};

// The answer is what ShowDisclaimer returns when this button is pressed.
struct DisclaimerButton {
    uint8_t face;
    uint8_t labelColumn;
    const char* label;
    uint8_t answer;
};

constexpr DisclaimerButton kAgree = {31, 32, "Agree", 1};
constexpr DisclaimerButton kQuit = {42, 44, "Quit", 0};

void WriteAt(uint8_t x, uint8_t y, uint8_t attribute, const char* text)
{
    CDispCtl::MoveCursor(x, y);
    CDispCtl::SetTextAttr(attribute);
    CDispCtl::PutString(text);
}

// The array size sets the number of lines. Lines are not padded, so older text in the area must be
// cleared first.
template <std::size_t N>
void WritePage(const char* const (&lines)[N])
{
    CDispCtl::SetTextAttr(kPageTextAttr);
    for (std::size_t i = 0; i < N; ++i) {
        CDispCtl::MoveCursor(kPageColumn, static_cast<uint8_t>(kPageFirstRow + i));
        CDispCtl::PutFormatted("%s", lines[i]);
    }
}

template <std::size_t N>
void WriteHighlights(const Highlight (&highlights)[N])
{
    for (const Highlight& h : highlights) {
        WriteAt(h.x, h.y, kHighlightAttr, h.words);
    }
}

void DrawDisclaimerButton(const DisclaimerButton& b, bool selected)
{
    layout::DrawButton({.x = b.face,
                        .y = kButtonRow,
                        .faceBackground = drawing::kGreen,
                        .labelColour = drawing::kBlack,
                        .surfaceColour = drawing::kCyan,
                        .selectedLabelColour = drawing::kYellow,
                        .labelColumn = b.labelColumn,
                        .label = b.label,
                        .shadowMode = 1,
                        .selected = selected ? uint8_t{1} : uint8_t{0}});
}

// Moves the button one column right for a moment: its old first column is painted cyan, and the
// redraw without shadow covers the old shadow.
uint8_t PressDisclaimerButton(const DisclaimerButton& b)
{
    CDispCtl::MoveCursor(b.face, kButtonRow);
    CDispCtl::SetTextAttr(kPressedSurfaceAttr);
    CDispCtl::PutString(" ");
    layout::DrawButton({.x = static_cast<uint8_t>(b.face + 1),
                        .y = kButtonRow,
                        .faceBackground = drawing::kGreen,
                        .labelColour = drawing::kBlack,
                        .surfaceColour = drawing::kCyan,
                        .selectedLabelColour = drawing::kYellow,
                        .labelColumn = static_cast<uint8_t>(b.labelColumn + 1),
                        .label = b.label,
                        .shadowMode = 0,
                        .selected = 1});
    CDispCtl::DelayMs(kPressDelayMs);
    return b.answer;
}

// A blocking read waits for the key exactly as polling for it would.
uint16_t NextKey() { return CDispCtl::ReadKeyWord(); }

// Page one: Space goes on (true), ESC quits (false).
bool ReadPageOne()
{
    // Drops keys typed while the window opened, so none of them turns the page or quits.
    CDispCtl::FlushKeys();
    for (;;) {
        const uint8_t character = keys::CharOf(NextKey());
        if (character == keys::kSpace) {
            return true;
        }
        if (character == keys::kEsc) {
            return false;
        }
    }
}

void ClearPage()
{
    // Keys left over from page one go first: a waiting Enter would otherwise press Agree, which
    // starts selected.
    CDispCtl::FlushKeys();
    CDispCtl::SetTextAttr(kPageTextAttr);
    for (int row = kPageFirstRow; row < kPageFirstRow + 15; ++row) {
        CDispCtl::MoveCursor(kPageColumn, static_cast<uint8_t>(row));
        for (int i = 0; i < kPageWidth; ++i) {
            CDispCtl::PutString(" ");
        }
    }
}

uint8_t ReadPageTwo()
{
    // Must match the buttons as ShowDisclaimer first draws them, with Agree selected.
    bool agree = true;
    for (;;) {
        const uint16_t keyWord = NextKey();
        const uint8_t character = keys::CharOf(keyWord);
        const uint8_t scan = keys::ScanOf(keyWord);
        if (character == keys::kTab || scan == keys::kScanLeft || scan == keys::kScanRight) {
            // With two buttons each move is a toggle, whichever key it comes from; both are
            // redrawn so that one alone has the selected colour.
            agree = !agree;
            DrawDisclaimerButton(agree ? kAgree : kQuit, true);
            DrawDisclaimerButton(agree ? kQuit : kAgree, false);
        } else if (character == keys::kEnter) {
            return PressDisclaimerButton(agree ? kAgree : kQuit);
        } else if (character == keys::kEsc) {
            return 0;
        }
    }
}

}  // namespace

void CHdvx::ShowTitleBanner()
{
    SetTextAttr(kBannerClearAttr);
    ClearScreen();
    for (uint8_t y = 1; y <= 25; ++y) {
        for (uint8_t x = 1; x <= 80; ++x) {
            // PutCell does not move the cursor, so filling the bottom right cell does not scroll
            // the pattern.
            PutCell(x, y, drawing::kShade, kPatternAttr);
        }
    }
    DrawWindow(9, 1, 63, 4, drawing::kBlue, kFrameSingle, drawing::kYellow, 1, 0, nullptr, kEdgeNone, 1,
               drawing::kLightGrey);
    SetTextAttr(kTitleBoxTextAttr);
    MoveCursor(12, 2);
    // The minor number takes two digits: 6 and 80 give "6.80", while a minor of 5 would give
    // "6.05".
    PutFormatted("%s Version %d.%02d", kProductTitle, kVersionMajor, kVersionMinor);
    MoveCursor(10, 3);
    PutString(kRightsNotice);
}

uint8_t CHdvx::ShowDisclaimer()
{
    ShowTitleBanner();
    DrawStatusLine("Press Space key to continue, ESC to quit...", drawing::kBlack, drawing::kLightGrey);
    // Repaints the key names in their own colour. The column is the word's offset in the status
    // text plus 2: "ESC" has offset 29, hence 31.
    statuskeys::WriteAt(8, statuskeys::kKeyNameAttr, "Space");
    statuskeys::WriteAt(31, statuskeys::kKeyNameAttr, "ESC");
    FlushKeys();
    layout::ExplodeWindow({.x = 5,
                           .y = 6,
                           .w = 71,
                           .h = 18,
                           .background = drawing::kCyan,
                           .frameStyle = kFrameDouble,
                           .frameColour = drawing::kWhite,
                           .shadow = 1,
                           .titleColour = drawing::kYellow,
                           .title = "D I S C L A I M E R",
                           .edgeStyle = kEdgeNone,
                           .stepDelayMs = kOpenStepMs});
    WritePage(kPageOne);
    WriteHighlights(kPageOneHighlights);
    // Quitting here skips page two and leaves the screen as drawn.
    if (!ReadPageOne()) {
        return 0;
    }
    // Must come before the buttons are drawn too, as page one's last line lies in their row, 21.
    ClearPage();
    WritePage(kPageTwo);
    WriteHighlights(kPageTwoHighlights);
    DrawDisclaimerButton(kAgree, true);
    DrawDisclaimerButton(kQuit, false);
    DrawStatusLine("ENTER OK  TAB Toggle  ESC Quit...", drawing::kBlack, drawing::kLightGrey);
    statuskeys::WriteAt(2, statuskeys::kKeyNameAttr, "ENTER");
    statuskeys::WriteAt(12, statuskeys::kKeyNameAttr, "TAB");
    statuskeys::WriteAt(24, statuskeys::kKeyNameAttr, "ESC");
    return ReadPageTwo();
}
