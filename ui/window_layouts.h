// Named settings for the window, button, message-box and list calls of
// CDispCtl, so that a caller says what each number is; each function passes
// its layout on unchanged.
#pragma once

#include <cstdint>

#include "ui/cdispctl.h"
#include "ui/drawing.h"

namespace layout {

// Serves both DrawWindow and ExplodeWindow, each of which ignores the fields meant for the other.
// Columns and rows count from 1, so x and y need to be set; w and h include the frame, so x = 10
// with w = 20 ends at column 29.
struct Window {
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t w = 0;
    uint8_t h = 0;
    uint8_t background = 0;
    FrameStyle frameStyle = kFrameNone;
    uint8_t frameColour = 0;
    // The value 1 draws the shadow; other values leave it out.
    uint8_t shadow = 0;
    uint8_t titleColour = 0;
    // Null leaves the title out.
    const char* title = nullptr;
    EdgeStyle edgeStyle = kEdgeNone;
    // ExplodeWindow: the pause between two opening steps.
    uint32_t stepDelayMs = 0;
    // DrawWindow: how the inside is filled.
    uint8_t fillMode = 1;
    // Has an effect when fillMode is not 1 and the inside is filled with a pattern.
    uint8_t patternColour = drawing::kLightGrey;
};

struct Button {
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t faceBackground = 0;
    uint8_t labelColour = 0;
    uint8_t surfaceColour = 0;
    uint8_t selectedLabelColour = 0;
    uint8_t labelColumn = 0;
    const char* label = nullptr;
    uint8_t shadowMode = 0;
    uint8_t selected = 0;
};

struct MessageBox {
    uint8_t animate = 0;
    uint8_t background = 0;
    uint8_t textColour = 0;
    FrameStyle frameStyle = kFrameNone;
    uint8_t frameColour = 0;
    uint8_t shadow = 0;
    ButtonSet buttonSet = kButtonsOk;
    uint8_t buttonBackground = 0;
    uint8_t buttonLabelColour = 0;
    uint8_t selectedLabelColour = 0;
    uint8_t titleColour = 0;
    const char* title = nullptr;
    EdgeStyle edgeStyle = kEdgeNone;
};

// Has no width or height: SelectFromList works them out from the longest item, the title and the
// visible rows.
struct List {
    uint8_t x = 0;
    uint8_t y = 0;
    // Any value but 0 opens the window step by step.
    uint8_t animate = 0;
    FrameStyle frameStyle = kFrameNone;
    uint8_t background = 0;
    uint8_t itemColour = 0;
    uint8_t frameColour = 0;
    uint8_t shadow = 0;
    const char* title = nullptr;
    uint8_t titleColour = 0;
    // Null, or an itemCount below 1, ends the call with -1 before anything is drawn.
    const char* const* items = nullptr;
    int16_t itemCount = 0;
    // Separator lines count as rows; the value is brought into the range 1 to 23 and to no more
    // than the lines there are.
    int16_t visibleRows = 0;
    int16_t groupCount = 0;
    // One size per group; the last one is not read, as that group takes the rest. Null puts all
    // items in one group.
    const int16_t* groupSizes = nullptr;
    uint8_t highlightBackground = 0;
    EdgeStyle edgeStyle = kEdgeNone;
    int16_t startRow = 0;
    // The value 1 lets F1, F2 and F4 end the list.
    uint8_t firstKeyFlag = 0;
    // The value 1 lets F3 and F8 end the list.
    uint8_t secondKeyFlag = 0;
};

// "Are you sure you want to quit?", asked from the list and during a test.
inline constexpr MessageBox kQuitQuestion{.animate = 1,
                                          .background = drawing::kLightGrey,
                                          .textColour = drawing::kBlue,
                                          .frameStyle = kFrameDouble,
                                          .frameColour = drawing::kYellow,
                                          .shadow = 1,
                                          .buttonSet = kButtonsYesNo,
                                          .buttonBackground = drawing::kGreen,
                                          .buttonLabelColour = drawing::kBlack,
                                          .selectedLabelColour = drawing::kYellow,
                                          .titleColour = drawing::kYellow,
                                          .title = nullptr,
                                          .edgeStyle = kEdgeNone};

void DrawWindow(const Window& window);
void ExplodeWindow(const Window& window);
void DrawButton(const Button& button);
BoxAnswer ShowMessageBox(const char* message, const MessageBox& box);
int16_t SelectFromList(const List& list);

}  // namespace layout
