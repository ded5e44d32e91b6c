// A screen painted from the drawing rules themselves (windows, frames,
// titles, shadows, buttons, texts), written apart from the program, so that
// a screen the program drew can be compared with it cell by cell, text and
// attributes, and a wrong frame, size or colour shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/e2e_pc.h"

namespace e2e {

struct WindowSpec {
    int x;
    int y;
    int width;
    int height;
    uint8_t background;
    // 0 none, 1 single line, 2 double line.
    int frame = 0;
    uint8_t frameColour = 0;
    bool shadow = false;
    uint8_t titleColour = 0;
    std::string title = {};
    // Blanks in the frame colour, or the shade character in the pattern colour.
    bool blankFill = true;
    uint8_t patternColour = 7;
};

struct ButtonSpec {
    int x;
    int y;
    uint8_t face;
    uint8_t label;
    uint8_t surface;
    uint8_t selectedLabel;
    int labelColumn;
    std::string text;
    bool selected;
};

class ExpectedScreen {
public:
    explicit ExpectedScreen(const Cells& base) : m_cells(base) {}

    void Window(const WindowSpec& window);
    void Text(int x, int y, uint8_t attribute, const std::string& text);
    void Button(const ButtonSpec& button);
    // The desktop and the status line of most screens: rows 6 to 24 shaded,
    // row 25 blank in black on light grey.
    void DesktopAndStatusLine();

    const Cells& cells() const { return m_cells; }

private:
    void Put(int x, int y, uint8_t character, uint8_t attribute);

    Cells m_cells;
};

// Every cell the same; else the differing cells, as many as fit a message.
::testing::AssertionResult SameScreen(const Cells& actual, const Cells& expected);

}  // namespace e2e
