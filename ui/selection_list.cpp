/*
 * Shows a framed list and waits for a choice. SelectFromList checks the items, turns them into
 * display lines with BuildLines, sizes and draws the window, then hands the lines to a ListView
 * and reads keys until one ends the call. ListView holds two positions, the highlighted line and
 * the top line on screen; both index the line list and are not item numbers, so SelectedItem
 * translates back. DrawFirstPage has to run before HandleMove, which assumes that a page is
 * already on screen.
 */
#include <cstring>
#include <utility>
#include <vector>

#include "ui/cdispctl.h"
#include "ui/console_cells.h"
#include "ui/drawing.h"
#include "ui/keys.h"

namespace {

// With the two frame columns, 78 characters fill the 80 columns of the screen.
constexpr size_t kMaxItemLength = 78;
// With the two frame rows, 23 lines fill the 25 rows of the screen.
constexpr int kMaxVisibleRows = 23;
constexpr int kSeparatorLine = -1;
constexpr uint32_t kOpenStepMs = 15;
constexpr int16_t kEscResult = -1;
constexpr int16_t kTooLongResult = 0;

// A key that ends the list with the item index plus an offset: F2 on item 3 returns 113. Offsets
// lie ten apart, so results of different keys stay distinct for item indexes 0 to 9. The flag
// second picks which of the caller's two key flags enables the key.
struct FunctionKey {
    uint8_t scan;
    int16_t offset;
    bool second;
};

constexpr FunctionKey kFunctionKeys[] = {
    {keys::kScanF1, 100, false}, {keys::kScanF2, 110, false}, {keys::kScanF4, 120, false},
    {keys::kScanF3, 130, true},  {keys::kScanF8, 140, true},
};

// The lines of the list: an item index, or a separator between two groups.
std::vector<int> BuildLines(int itemCount, int groupCount, const int16_t* groupSizes)
{
    std::vector<int> lines;
    int next = 0;
    for (int group = 0; group < groupCount && next < itemCount; ++group) {
        if (group > 0) {
            lines.push_back(kSeparatorLine);
        }
        // The last group takes all items that remain, so its own size is not read; without sizes
        // the first group takes them all. Five items in two groups with a first size of 2 give 0,
        // 1, -1, 2, 3, 4.
        const bool last = group == groupCount - 1 || groupSizes == nullptr;
        const int size = last ? itemCount - next : groupSizes[group];
        for (int i = 0; i < size && next < itemCount; ++i) {
            lines.push_back(next++);
        }
    }
    return lines;
}

// Keeps the caller's item pointers, which must stay valid while the view is in use. m_visible must
// not exceed the number of lines, since DrawLine indexes m_lines unchecked.
class ListView {
public:
    ListView(const char* const* items, std::vector<int> lines, int visible, int x, int y, int width,
             int textColumn, uint8_t background, uint8_t itemColour, uint8_t highlightBackground)
        : m_items(items),
          m_lines(std::move(lines)),
          m_visible(visible),
          m_x(x),
          m_y(y),
          m_width(width),
          m_textColumn(textColumn),
          m_background(background),
          m_itemColour(itemColour),
          m_highlightBackground(highlightBackground)
    {
    }

    int SelectedItem() const { return m_lines[m_selected]; }

    // Relies on the inside of the window being blank already, so lines are written without
    // clearing.
    void DrawFirstPage() const
    {
        CDispCtl::SetTextAttr(Normal());
        for (int row = 0; row < m_visible; ++row) {
            DrawLine(row);
        }
        DrawRow(0, Highlight(), Highlight());
    }

    // Down, Up, PgDn and PgUp move the highlight; other keys change nothing.
    void HandleMove(uint8_t scan)
    {
        int line = m_selected;
        int top = m_top;
        const int last = static_cast<int>(m_lines.size()) - 1;
        if (scan == keys::kScanDown) {
            line = NextItem(m_selected, +1);
            if (line < 0) {
                line = NextItem(-1, +1);
                top = 0;
            } else if (line - top >= m_visible) {
                top = line - m_visible + 1;
            }
        } else if (scan == keys::kScanUp) {
            line = NextItem(m_selected, -1);
            if (line < 0) {
                line = NextItem(last + 1, -1);
                // Start of the last full page: 12 lines with 5 visible give 7.
                top = last + 1 - m_visible;
            } else if (line < top) {
                top = line;
            }
        } else if (scan == keys::kScanPgUp) {
            line = NextItem(-1, +1);
            top = 0;
        } else if (scan == keys::kScanPgDn) {
            line = NextItem(last + 1, -1);
            top = last + 1 - m_visible;
        } else {
            return;
        }
        // The old highlight goes while m_selected and m_top still describe the screen; after the
        // assignments below, its row could no longer be worked out.
        DrawRow(m_selected - m_top, Normal(), Normal());
        m_selected = line;
        if (top != m_top) {
            m_top = top;
            for (int row = 0; row < m_visible; ++row) {
                DrawRow(row, drawing::Attr(m_background, m_background), Normal());
            }
        }
        DrawRow(m_selected - m_top, Highlight(), Highlight());
    }

private:
    uint8_t Normal() const { return drawing::Attr(m_itemColour, m_background); }
    uint8_t Highlight() const { return drawing::Attr(m_itemColour, m_highlightBackground); }

    // Finds the nearest item line after from in the direction of step, skipping separators, or -1
    // if there is none. from may lie just outside the list: -1 with step +1 finds the first item.
    int NextItem(int from, int step) const
    {
        for (int line = from + step; line >= 0 && line < static_cast<int>(m_lines.size());
             line += step) {
            if (m_lines[line] != kSeparatorLine) {
                return line;
            }
        }
        return -1;
    }

    // Clears the columns between the frame lines first, so that a short text leaves nothing of a
    // longer one behind.
    void DrawRow(int row, uint8_t blankAttribute, uint8_t textAttribute) const
    {
        const int screenRow = m_y + 1 + row;
        CDispCtl::SetTextAttr(blankAttribute);
        for (int col = m_x + 1; col <= m_x + m_width - 2; ++col) {
            console::WriteAt(col, screenRow, drawing::kBlank);
        }
        CDispCtl::SetTextAttr(textAttribute);
        DrawLine(row);
    }

    // Writes in the current attribute, which the caller has to set.
    void DrawLine(int row) const
    {
        const int screenRow = m_y + 1 + row;
        const int line = m_lines[m_top + row];
        if (line == kSeparatorLine) {
            for (int col = m_x + 1; col <= m_x + m_width - 2; ++col) {
                console::WriteAt(col, screenRow, drawing::kSeparator);
            }
        } else {
            console::WriteTextAt(m_textColumn, screenRow, m_items[line]);
        }
    }

    const char* const* m_items;
    std::vector<int> m_lines;
    int m_visible;
    int m_x;
    int m_y;
    int m_width;
    int m_textColumn;
    uint8_t m_background;
    uint8_t m_itemColour;
    uint8_t m_highlightBackground;
    int m_selected = 0;
    int m_top = 0;
};

}  // namespace

int16_t CDispCtl::SelectFromList(uint8_t x, uint8_t y, uint8_t animate, FrameStyle frameStyle,
                                 uint8_t background, uint8_t itemColour, uint8_t frameColour,
                                 uint8_t shadow, const char* title, uint8_t titleColour,
                                 const char* const* items, int16_t itemCount, int16_t visibleRows,
                                 int16_t groupCount, const int16_t* groupSizes,
                                 uint8_t highlightBackground, EdgeStyle edgeStyle, int16_t /*startRow*/,
                                 uint8_t firstKeyFlag, uint8_t secondKeyFlag)
{
    if (itemCount < 1 || items == nullptr) {
        return kEscResult;
    }
    size_t longest = 0;
    for (int i = 0; i < itemCount; ++i) {
        const size_t length = std::strlen(items[i]);
        if (length > kMaxItemLength) {
            return kTooLongResult;
        }
        longest = length > longest ? length : longest;
    }
    std::vector<int> lines = BuildLines(itemCount, groupCount < 1 ? 1 : groupCount, groupSizes);
    const int lineCount = static_cast<int>(lines.size());
    // Separators use up rows too, so the limit is the number of lines and not of items.
    int visible = visibleRows > lineCount ? lineCount : visibleRows;
    visible = visible < 1 ? 1 : (visible > kMaxVisibleRows ? kMaxVisibleRows : visible);

    const size_t titleLength = title != nullptr ? std::strlen(title) : 0;
    int width = static_cast<int>(longest) + 2;
    int textColumn = x + 1;
    // A title longer than the items sets the width, rounded to an even number: 10 characters give
    // 14 columns, 11 give 16. The text column is then counted from the middle of the screen and
    // not from x, so a longest item of 10 starts at column 36; the caller's x has to centre the
    // window to match.
    if (titleLength > longest) {
        width = static_cast<int>(titleLength) + (titleLength % 2 == 0 ? 4 : 5);
        textColumn = 41 - static_cast<int>(longest) / 2;
    }
    const uint8_t height = static_cast<uint8_t>(visible + 2);

    SetCursorShape(0);
    if (animate != 0) {
        ExplodeWindow(x, y, static_cast<uint8_t>(width), height, kOpenStepMs, background, frameStyle,
                      frameColour, shadow, titleColour, title, edgeStyle);
    } else {
        DrawWindow(x, y, static_cast<uint8_t>(width), height, background, frameStyle, frameColour,
                   shadow, titleColour, title, edgeStyle, 1, drawing::kLightGrey);
    }
    ListView view(items, std::move(lines), visible, x, y, width, textColumn, background, itemColour,
                  highlightBackground);
    view.DrawFirstPage();

    for (;;) {
        const uint16_t keyWord = ReadKeyWord();
        const uint8_t character = keys::CharOf(keyWord);
        const uint8_t scan = keys::ScanOf(keyWord);
        if (character == keys::kEnter) {
            return static_cast<int16_t>(view.SelectedItem());
        }
        if (character == keys::kEsc) {
            return kEscResult;
        }
        // A function key whose flag is not 1 falls through to HandleMove, which ignores it.
        for (const FunctionKey& key : kFunctionKeys) {
            const bool enabled = key.second ? secondKeyFlag == 1 : firstKeyFlag == 1;
            if (enabled && scan == key.scan) {
                return static_cast<int16_t>(view.SelectedItem() + key.offset);
            }
        }
        view.HandleMove(scan);
    }
}
