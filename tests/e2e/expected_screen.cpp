/*
 * Paints an expected 80 by 25 text screen into a buffer of character and attribute bytes, then
 * compares two such buffers cell by cell. The painting methods write through Put, which drops what
 * falls outside the screen. Later calls paint over earlier ones, so backgrounds must be drawn
 * before what lies on them.
 */
#include "tests/e2e/expected_screen.h"

#include <cstdio>

namespace e2e {

namespace {

constexpr uint8_t kShade = 0xB1;
constexpr uint8_t kHalfBlock = 0xDC;
constexpr uint8_t kShadowAttr = 0x07;
constexpr int kDifferencesShown = 12;

struct FrameCharacters {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr FrameCharacters kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameCharacters kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// The background goes in the high four bits: black (0) on light grey (7) gives 0x70.
uint8_t Attr(uint8_t foreground, uint8_t background)
{
    return static_cast<uint8_t>(background << 4 | foreground);
}

}  // namespace

void ExpectedScreen::Put(int x, int y, uint8_t character, uint8_t attribute)
{
    // Clipping here lets a window at the screen's edge have a shadow without a check by the
    // caller.
    if (x < 1 || x > 80 || y < 1 || y > 25) return;
    // Coordinates start at 1: (1, 1) is byte 0, (80, 25) is byte 3998 with its attribute at 3999.
    const std::size_t at = static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2);
    m_cells[at] = character;
    m_cells[at + 1] = attribute;
}

void ExpectedScreen::Window(const WindowSpec& w)
{
    const int x2 = w.x + w.width - 1;
    const int y2 = w.y + w.height - 1;
    const uint8_t fill = w.blankFill ? ' ' : kShade;
    const uint8_t fillAttr = Attr(w.blankFill ? w.frameColour : w.patternColour, w.background);
    for (int y = w.y; y <= y2; ++y) {
        for (int x = w.x; x <= x2; ++x) Put(x, y, fill, fillAttr);
    }
    // The frame replaces the outermost fill cells, so it must follow the fill.
    if (w.frame != 0) {
        const FrameCharacters& f = w.frame == 1 ? kSingle : kDouble;
        const uint8_t frameAttr = Attr(w.frameColour, w.background);
        for (int x = w.x + 1; x < x2; ++x) {
            Put(x, w.y, f.horizontal, frameAttr);
            Put(x, y2, f.horizontal, frameAttr);
        }
        for (int y = w.y + 1; y < y2; ++y) {
            Put(w.x, y, f.vertical, frameAttr);
            Put(x2, y, f.vertical, frameAttr);
        }
        Put(w.x, w.y, f.topLeft, frameAttr);
        Put(x2, w.y, f.topRight, frameAttr);
        Put(w.x, y2, f.bottomLeft, frameAttr);
        Put(x2, y2, f.bottomRight, frameAttr);
    }
    if (w.shadow) {
        // The shadow starts two columns in and one row down, and is two columns wide at the right.
        for (int x = w.x + 2; x <= x2 + 1; ++x) Put(x, y2 + 1, ' ', kShadowAttr);
        for (int y = w.y + 1; y <= y2 + 1; ++y) {
            Put(x2 + 1, y, ' ', kShadowAttr);
            Put(x2 + 2, y, ' ', kShadowAttr);
        }
    }
    if (!w.title.empty()) {
        // Both halves are rounded down separately. In an 80-column window at x = 1, a 10-character
        // title gives 39 - 5 = 34: the leading blank lands in column 34, the title in 35.
        const int offset = (x2 - w.x) / 2 - static_cast<int>(w.title.size()) / 2;
        Text(w.x + offset - 1, w.y, Attr(w.titleColour, w.background), " " + w.title + " ");
    }
}

void ExpectedScreen::Text(int x, int y, uint8_t attribute, const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        Put(x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attribute);
    }
}

void ExpectedScreen::Button(const ButtonSpec& b)
{
    for (int x = b.x; x < b.x + 8; ++x) Put(x, b.y, ' ', Attr(b.label, b.face));
    for (int x = b.x + 1; x <= b.x + 8; ++x) Put(x, b.y + 1, kHalfBlock, b.surface);
    // Surface 7 gives 0x07 below the button but 0x70 beside it, so the dark half faces the button
    // in both places.
    Put(b.x + 8, b.y, kHalfBlock, static_cast<uint8_t>(b.surface << 4));
    Text(b.labelColumn, b.y, Attr(b.selected ? b.selectedLabel : b.label, b.face), b.text);
}

void ExpectedScreen::DesktopAndStatusLine()
{
    Window({1, 6, 80, 19, 7, 0, 0, false, 0, "", false, 9});
    Window({.x = 1, .y = 25, .width = 80, .height = 1, .background = 7});
}

::testing::AssertionResult SameScreen(const Cells& actual, const Cells& expected)
{
    std::string differences;
    int count = 0;
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const std::size_t at = static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2);
            if (actual[at] == expected[at] && actual[at + 1] == expected[at + 1]) continue;
            // Counting goes on past the limit, so the message still gives the full total.
            if (++count <= kDifferencesShown) {
                char line[96];
                std::snprintf(line, sizeof line,
                              "\n  (%d, %d): 0x%02X in 0x%02X, expected 0x%02X in 0x%02X", x, y,
                              actual[at], actual[at + 1], expected[at], expected[at + 1]);
                differences += line;
            }
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:" << differences;
}

}  // namespace e2e
