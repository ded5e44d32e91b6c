/*
 * Draws text-mode windows cell by cell on a screen of 80 columns and 25 rows, counted from 1.
 * DrawWindow fills its rectangle and frames it at once, using the position and size as given;
 * ExplodeWindow first fits them to the screen, then opens the window from the middle outwards.
 * Both end in FinishWindow, which adds edge shading, shadow and title. Most cells are written in
 * the attribute last set with SetTextAttr, so each drawing step sets its own before it writes.
 */
#include <cstring>

#include "ui/cdispctl.h"
#include "ui/console_cells.h"
#include "ui/drawing.h"

namespace {

constexpr int kLastColumn = 80;
constexpr int kLastRow = 25;
constexpr uint8_t kFillBlank = 1;
constexpr int kMinWidth = 5;
constexpr int kMinHeight = 2;
constexpr int kMinTitledHeight = 3;
// Added to the title length for a window widened to its title: 10 characters give 16 columns.
constexpr int kTitleMargin = 6;

// Any style but double yields the single set, even kFrameNone, so callers test Framed before they
// use the characters.
const drawing::FrameChars& FrameSet(FrameStyle style)
{
    return style == kFrameDouble ? drawing::kDoubleFrame : drawing::kSingleFrame;
}

bool Framed(FrameStyle style) { return style == kFrameSingle || style == kFrameDouble; }

void DrawFrame(int x, int y, int x2, int y2, const drawing::FrameChars& chars, uint8_t attribute)
{
    CDispCtl::SetTextAttr(attribute);
    for (int col = x + 1; col <= x2 - 1; ++col) {
        console::WriteAt(col, y, chars.horizontal);
        console::WriteAt(col, y2, chars.horizontal);
    }
    for (int row = y + 1; row <= y2 - 1; ++row) {
        console::WriteAt(x, row, chars.vertical);
        console::WriteAt(x2, row, chars.vertical);
    }
    console::WriteAt(x, y, chars.topLeft);
    console::WriteAt(x2, y, chars.topRight);
    console::WriteAt(x, y2, chars.bottomLeft);
    // PutCell is given the attribute directly instead of using the current one; DrawExplodeColumn
    // writes this corner the same way.
    CDispCtl::PutCell(static_cast<uint8_t>(x2), static_cast<uint8_t>(y2), chars.bottomRight, attribute);
}

// The order matters. Shading recolours frame cells that are already drawn, and the title comes
// after it because ShadeTopLeft repaints the top row, which would turn the title black.
void FinishWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t background, uint8_t shadow,
                  uint8_t titleColour, const char* title, EdgeStyle edgeStyle)
{
    const uint8_t x2 = static_cast<uint8_t>(x + w - 1);
    const uint8_t y2 = static_cast<uint8_t>(y + h - 1);
    const uint8_t edgeAttribute = drawing::Attr(drawing::kBlack, background);
    if (edgeStyle == kEdgeBottomRight) {
        CDispCtl::ShadeBottomRight(x, y, w, h, edgeAttribute);
    } else if (edgeStyle == kEdgeTopLeft) {
        CDispCtl::ShadeTopLeft(x, y, w, h, edgeAttribute);
    }
    if (shadow == 1) {
        CDispCtl::DrawShadow(x, y, x2, y2);
    }
    if (title != nullptr) {
        CDispCtl::DrawTitle(x, y, x2, background, titleColour, title);
    }
}

// Geometry of an animated window after the size rules: at least the minimum
// size, within the screen.
struct ExplodeGeometry {
    int x;
    int y;
    int w;
    int h;
};

// Without a title, a window too far right keeps its width and moves left: x = 70, w = 20 becomes x
// = 61. With a title it keeps x and is cut at the edge instead, here to w = 11.
ExplodeGeometry FitExplodeWindow(int x, int y, int w, int h, const char* title, uint8_t shadow)
{
    x = x < 1 ? 1 : (x > kLastColumn ? kLastColumn : x);
    y = y < 1 ? 1 : (y > kLastRow ? kLastRow : y);
    if (title == nullptr) {
        w = w < kMinWidth ? kMinWidth : w;
        h = h < kMinHeight ? kMinHeight : h;
    } else {
        const int titled = static_cast<int>(std::strlen(title)) + kTitleMargin;
        if (w < kMinWidth || h < kMinHeight) {
            w = w < kMinWidth ? titled : w;
            h = h < kMinTitledHeight ? kMinTitledHeight : h;
        } else if (x + w > kLastColumn) {
            // No room is left to cut at column 80, so the window takes its width from the title
            // and moves left: a title of 10 gives w = 16, x = 65.
            if (x == kLastColumn) {
                w = titled;
                x = kLastColumn - w + 1;
            } else if (x != 1) {
                w = kLastColumn + 1 - x;
            }
            h = h < kMinTitledHeight ? kMinTitledHeight : h;
        }
    }
    // A window cut at the right edge keeps the minimum width, and no window
    // leaves columns 1..80.
    w = w < kMinWidth ? kMinWidth : (w > kLastColumn ? kLastColumn : w);
    if (x + w - 1 > kLastColumn) {
        x = kLastColumn - w + 1;
    }
    if (y + h - 1 > kLastRow) {
        // A window cut at the bottom leaves row 25 free for its shadow: y = 20, h = 10 becomes h =
        // 5 with a shadow and 6 without.
        const int lastRow = shadow == 1 ? kLastRow - 1 : kLastRow;
        y = y > lastRow ? lastRow : y;
        h = lastRow - y + 1;
    }
    return {x, y, w, h};
}

// Column col of an opening window: its edge (corners and vertical line) or
// its inside (horizontal line on the frame rows, blanks elsewhere).
void DrawExplodeColumn(int col, int y, int y2, FrameStyle frameStyle, bool edge, bool left,
                       uint8_t attribute)
{
    const bool framed = Framed(frameStyle);
    const drawing::FrameChars& chars = FrameSet(frameStyle);
    for (int row = y; row <= y2; ++row) {
        uint8_t character = drawing::kBlank;
        if (framed && edge) {
            if (row == y) {
                character = left ? chars.topLeft : chars.topRight;
            } else if (row == y2) {
                character = left ? chars.bottomLeft : chars.bottomRight;
            } else {
                character = chars.vertical;
            }
        } else if (framed && (row == y || row == y2)) {
            character = chars.horizontal;
        }
        // This cell alone uses the attribute parameter; the others take the current attribute, so
        // the caller must have set the same one.
        if (edge && !left && row == y2) {
            CDispCtl::PutCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row), character,
                              attribute);
        } else {
            console::WriteAt(col, row, character);
        }
    }
}

}  // namespace

void CDispCtl::DrawWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t background,
                          FrameStyle frameStyle, uint8_t frameColour, uint8_t shadow,
                          uint8_t titleColour, const char* title, EdgeStyle edgeStyle, uint8_t fillMode,
                          uint8_t patternColour)
{
    const uint8_t x2 = static_cast<uint8_t>(x + w - 1);
    const uint8_t y2 = static_cast<uint8_t>(y + h - 1);
    const bool blank = fillMode == kFillBlank;
    // A blank fill takes the frame colour; any other fill mode puts the shade character in the
    // pattern colour.
    SetTextAttr(drawing::Attr(blank ? frameColour : patternColour, background));
    const uint8_t fill = blank ? drawing::kBlank : drawing::kShade;
    for (int row = y; row <= y2; ++row) {
        for (int col = x; col <= x2; ++col) {
            console::WriteAt(col, row, fill);
        }
    }
    if (Framed(frameStyle)) {
        DrawFrame(x, y, x2, y2, FrameSet(frameStyle), drawing::Attr(frameColour, background));
    }
    FinishWindow(x, y, w, h, background, shadow, titleColour, title, edgeStyle);
}

void CDispCtl::ExplodeWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint32_t stepDelayMs,
                             uint8_t background, FrameStyle frameStyle, uint8_t frameColour,
                             uint8_t shadow, uint8_t titleColour, const char* title, EdgeStyle edgeStyle)
{
    SetCursorShape(0);
    const ExplodeGeometry g = FitExplodeWindow(x, y, w, h, title, shadow);
    const int x2 = g.x + g.w - 1;
    const int y2 = g.y + g.h - 1;
    // Left of the two middle columns. For x = 1, w = 10 it is 5, so columns 5 and 6 come first and
    // four steps on each side reach 1 and 10.
    const int centre = g.x + g.w / 2 - 1;
    const uint8_t attribute = drawing::Attr(frameColour, background);
    SetTextAttr(attribute);

    DrawExplodeColumn(centre, g.y, y2, frameStyle, false, false, attribute);
    DrawExplodeColumn(centre + 1, g.y, y2, frameStyle, false, false, attribute);
    int left = centre - 1;
    int right = centre + 2;
    // With an odd width the right side needs one step more than the left: x = 1, w = 5 starts with
    // columns 2 and 3, the left edge arrives at 1 in the first step and the right edge at 5 in the
    // second.
    while ((g.x <= left && left <= centre - 1) || (centre + 2 <= right && right <= x2)) {
        if (left >= g.x) {
            DrawExplodeColumn(left, g.y, y2, frameStyle, true, true, attribute);
        }
        if (right <= x2) {
            DrawExplodeColumn(right, g.y, y2, frameStyle, true, false, attribute);
        }
        DelayMs(stepDelayMs);
        // The edges just shown turn into inside columns before the next step draws them one column
        // further out. In the last step they stay as the final frame, and a left edge that has
        // already arrived is not overwritten either.
        const bool lastStep = left <= g.x && right >= x2;
        if (!lastStep) {
            if (left > g.x) {
                DrawExplodeColumn(left, g.y, y2, frameStyle, false, true, attribute);
            }
            if (right <= x2) {
                DrawExplodeColumn(right, g.y, y2, frameStyle, false, false, attribute);
            }
        }
        --left;
        ++right;
    }
    // Uses the fitted geometry and not the parameters, so that shadow and title follow a window
    // that was moved or cut.
    FinishWindow(static_cast<uint8_t>(g.x), static_cast<uint8_t>(g.y), static_cast<uint8_t>(g.w),
                 static_cast<uint8_t>(g.h), background, shadow, titleColour, title, edgeStyle);
}

// Centres the title on the top row with a blank on either side. For x = 10, x2 = 29 and 6
// characters the offset is 9 - 3 = 6, so the text fills 16 to 21 and the blanks 15 and 22. The
// title is not shortened, so the window has to be wide enough.
void CDispCtl::DrawTitle(uint8_t x, uint8_t y, uint8_t x2, uint8_t background, uint8_t titleColour,
                         const char* title)
{
    const int offset = (x2 - x) / 2 - static_cast<int>(std::strlen(title)) / 2;
    SetTextAttr(drawing::Attr(titleColour, background));
    const int start = x + offset;
    console::WriteAt(start - 1, y, drawing::kBlank);
    console::WriteTextAt(start, y, title);
    console::WriteAt(start + static_cast<int>(std::strlen(title)), y, drawing::kBlank);
}

// The shadow lies one row down and two columns to the right. A window over columns 10 to 29 and
// rows 5 to 10 darkens row 11 from column 12, and columns 30 and 31 from row 6 to 11. The shadow
// attribute stays current afterwards, so later writes must set their own.
void CDispCtl::DrawShadow(uint8_t x, uint8_t y, uint8_t x2, uint8_t y2)
{
    SetTextAttr(drawing::kShadowAttr);
    for (int col = x + 2; col <= x2 + 1; ++col) {
        console::WriteAt(col, y2 + 1, drawing::kBlank);
    }
    for (int row = y + 1; row <= y2 + 1; ++row) {
        console::WriteAt(x2 + 1, row, drawing::kBlank);
    }
    for (int row = y + 1; row <= y2 + 1; ++row) {
        console::WriteAt(x2 + 2, row, drawing::kBlank);
    }
}

// The bottom row is painted without its corners, then the right column with both of its own; the
// bottom-left corner keeps its colours.
void CDispCtl::ShadeBottomRight(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t attribute)
{
    PaintRect(static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + h - 1),
              static_cast<uint8_t>(x + w - 2), static_cast<uint8_t>(y + h - 1), attribute);
    PaintRect(static_cast<uint8_t>(x + w - 1), y, static_cast<uint8_t>(x + w - 1),
              static_cast<uint8_t>(y + h - 1), attribute);
}

// Mirror of ShadeBottomRight: the left column includes both corners, and the top-right corner
// keeps its colours.
void CDispCtl::ShadeTopLeft(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t attribute)
{
    PaintRect(static_cast<uint8_t>(x + 1), y, static_cast<uint8_t>(x + w - 2), y, attribute);
    PaintRect(x, y, x, static_cast<uint8_t>(y + h - 1), attribute);
}

// Both ends are inclusive, and a range with x1 above x2 paints nothing, as happens for the
// horizontal edge of a window two columns wide. SetCellAttr gets no position, so the cursor has to
// be moved for each cell.
void CDispCtl::PaintRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attribute)
{
    for (int row = y1; row <= y2; ++row) {
        for (int col = x1; col <= x2; ++col) {
            MoveCursor(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
            SetCellAttr(attribute);
        }
    }
}

void CDispCtl::DrawStatusLine(const char* text, uint8_t textColour, uint8_t background)
{
    // Blanks the whole row first, so that a shorter text leaves nothing of the previous one. The
    // fill sets an attribute of its own, hence the new one before the text.
    DrawWindow(1, 25, 80, 1, background, kFrameNone, 0, 0, 0, nullptr, kEdgeNone, kFillBlank,
               drawing::kLightGrey);
    SetTextAttr(drawing::Attr(textColour, background));
    console::WriteTextAt(2, 25, text);
}
