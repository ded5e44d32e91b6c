/*
 * Draws push buttons and runs the modal message box. MessageBox saves the screen, sizes the box
 * from the message length and button set, draws window, text and buttons, then loops on keys until
 * Enter or Esc, restoring the saved screen on both ways out. The button table holds fixed screen
 * columns, so the window is laid out around the buttons and not the reverse.
 */
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "ui/cdispctl.h"
#include "ui/console_cells.h"
#include "ui/drawing.h"
#include "ui/keys.h"

namespace {

constexpr int kButtonWidth = 8;
constexpr size_t kMaxMessageLength = 255;
constexpr int kWrapColumns = 60;
constexpr uint32_t kOpenStepMs = 6;
constexpr uint32_t kPressDelayMs = 100;

struct Button {
    uint8_t face;
    uint8_t labelColumn;
    const char* label;
    BoxAnswer answer;
};

struct ButtonRow {
    int count;
    Button buttons[3];
};

// Indexed by the ButtonSet value, so the order of the rows matters. A face is eight columns wide:
// one starting at 31 covers 31 to 38 with its shadow in 39, clear of the next at 42.
constexpr ButtonRow kButtonSets[] = {
    {1, {{37, 40, "OK", kAnswerOk}}},
    {2, {{31, 34, "OK", kAnswerOk}, {42, 43, "Cancel", kAnswerCancel}}},
    {2, {{31, 33, "Yes", kAnswerYes}, {42, 45, "No", kAnswerNo}}},
    {3, {{26, 28, "Yes", kAnswerYes}, {37, 40, "No", kAnswerNo}, {48, 49, "Cancel", kAnswerCancel}}},
    {2, {{31, 32, "Retry", kAnswerRetry}, {42, 43, "Cancel", kAnswerCancel}}},
    {3,
     {{26, 27, "Abort", kAnswerAbort},
      {37, 38, "Retry", kAnswerRetry},
      {48, 49, "Ignore", kAnswerIgnore}}},
};

// Holds a single screen, so only one message box can be open at a time.
uint8_t g_boxScreen[platform::kTextBufferBytes];

bool TwoButtonSet(ButtonSet set)
{
    return set == kButtonsOkCancel || set == kButtonsYesNo || set == kButtonsRetryCancel;
}

bool ThreeButtonSet(ButtonSet set)
{
    return set == kButtonsYesNoCancel || set == kButtonsAbortRetryIgnore;
}

struct BoxLayout {
    int width;
    int lines;
    int x;
    int y;
};

BoxLayout LayOutBox(int length, ButtonSet set)
{
    if (length >= kWrapColumns) {
        // 130 characters give 130 / 60 + 3 = 5 lines and y = 7. The box grows upwards, as lines
        // cancels out of the button row: 12 - lines + lines + 1 = 13.
        const int lines = length / kWrapColumns + 3;
        return {kWrapColumns, lines, 10, 12 - lines};
    }
    // Short messages get a minimum width that holds the buttons: 24 + 4 columns from 27 reach 54,
    // past the second button's shadow in 50.
    if ((length <= 20 && TwoButtonSet(set)) || (length == 0 && !ThreeButtonSet(set))) {
        return {24, 3, 27, 10};
    }
    if (length <= 30 && ThreeButtonSet(set)) {
        return {34, 3, 22, 10};
    }
    return {length, 3, 39 - length / 2, 10};
}

void DrawButtons(const ButtonRow& row, int selected, uint8_t y, uint8_t buttonBackground,
                 uint8_t labelColour, uint8_t surface, uint8_t selectedLabelColour)
{
    for (int i = 0; i < row.count; ++i) {
        const Button& b = row.buttons[i];
        CDispCtl::DrawButton(b.face, y, buttonBackground, labelColour, surface, selectedLabelColour,
                             b.labelColumn, b.label, 1, i == selected ? 1 : 0);
    }
}

void WriteMessage(const char* message, int length, const BoxLayout& box)
{
    // Up to 30 characters are centred about column 41, since the box may be wider than the text;
    // longer text starts two columns inside the box. Rows break after 60 characters, even within a
    // word.
    const int firstColumn = length <= 30 ? 41 - length / 2 : box.x + 2;
    for (int i = 0; i < length; ++i) {
        console::WriteAt(firstColumn + i % kWrapColumns, box.y + 2 + i / kWrapColumns,
                         static_cast<uint8_t>(message[i]));
    }
}

}  // namespace

void CDispCtl::DrawButton(uint8_t x, uint8_t y, uint8_t faceBackground, uint8_t labelColour,
                          uint8_t surfaceColour, uint8_t selectedLabelColour, uint8_t labelColumn,
                          const char* label, uint8_t shadowMode, uint8_t selected)
{
    SetTextAttr(drawing::Attr(labelColour, faceBackground));
    for (int col = x; col < x + kButtonWidth; ++col) {
        console::WriteAt(col, y, drawing::kBlank);
    }
    if (shadowMode == 1) {
        // Under the face the half block shows black above the surface colour, and at its right the
        // surface above black, so the shadow seems half a row deep.
        SetTextAttr(surfaceColour);
        for (int col = x + 1; col <= x + kButtonWidth; ++col) {
            console::WriteAt(col, y + 1, drawing::kLowerHalfBlock);
        }
        SetTextAttr(static_cast<uint8_t>(surfaceColour << 4));
        console::WriteAt(x + kButtonWidth, y, drawing::kLowerHalfBlock);
    } else {
        // A pressed button is drawn one column to the right, so its face covers the old side
        // shadow and these blanks cover the old lower one exactly.
        SetTextAttr(drawing::Attr(surfaceColour, surfaceColour));
        for (int col = x; col < x + kButtonWidth; ++col) {
            console::WriteAt(col, y + 1, drawing::kBlank);
        }
    }
    SetTextAttr(drawing::Attr(selected ? selectedLabelColour : labelColour, faceBackground));
    console::WriteTextAt(labelColumn, y, label);
}

BoxAnswer CDispCtl::MessageBox(const char* message, uint8_t animate, uint8_t background,
                               uint8_t textColour, FrameStyle frameStyle, uint8_t frameColour,
                               uint8_t shadow, ButtonSet buttonSet, uint8_t buttonBackground,
                               uint8_t buttonLabelColour, uint8_t selectedLabelColour,
                               uint8_t titleColour, const char* title, EdgeStyle edgeStyle)
{
    SaveScreen(g_boxScreen);
    if (message == nullptr) {
        message = "";
    }
    // Text beyond 255 characters is cut, which keeps the box at 255 / 60 + 3 = 7 lines at most.
    const int length = static_cast<int>(strnlen(message, kMaxMessageLength));
    const BoxLayout box = LayOutBox(length, buttonSet);
    const uint8_t w = static_cast<uint8_t>(box.width + 4);
    const uint8_t h = static_cast<uint8_t>(box.lines + 4);
    const uint8_t x = static_cast<uint8_t>(box.x);
    const uint8_t y = static_cast<uint8_t>(box.y);
    if (animate == 1) {
        ExplodeWindow(x, y, w, h, kOpenStepMs, background, frameStyle, frameColour, shadow, titleColour,
                      title, edgeStyle);
    } else {
        DrawWindow(x, y, w, h, background, frameStyle, frameColour, shadow, titleColour, title,
                   edgeStyle, 1, drawing::kLightGrey);
    }
    SetTextAttr(drawing::Attr(textColour, background));
    WriteMessage(message, length, box);

    // An unknown set falls back to the first row, a single OK.
    const ButtonRow& row = kButtonSets[buttonSet < std::size(kButtonSets) ? buttonSet : 0];
    const uint8_t buttonRow = static_cast<uint8_t>(box.y + box.lines + 1);
    int selected = 0;
    DrawButtons(row, selected, buttonRow, buttonBackground, buttonLabelColour, background,
                selectedLabelColour);
    // Only two-button sets keep the scan code, so arrows work there alone; the other sets move
    // with Tab, as ReadKeyChar drops the high byte.
    const bool wordKeys = TwoButtonSet(buttonSet);
    for (;;) {
        // A blocking read waits for the key exactly as polling for it would.
        const uint16_t keyWord = wordKeys ? ReadKeyWord() : ReadKeyChar();
        const uint8_t character = keys::CharOf(keyWord);
        const uint8_t scan = keys::ScanOf(keyWord);
        const bool arrow = wordKeys && (scan == keys::kScanLeft || scan == keys::kScanRight);
        if (character == keys::kTab || arrow) {
            // Both arrows step forward, which with two buttons is the same as back; a single
            // button stays selected, as (0 + 1) % 1 is 0.
            selected = (selected + 1) % row.count;
            DrawButtons(row, selected, buttonRow, buttonBackground, buttonLabelColour, background,
                        selectedLabelColour);
        } else if (character == keys::kEnter) {
            const Button& b = row.buttons[selected];
            // Clears the face's first column, which the button shifted by one no longer covers.
            SetTextAttr(drawing::Attr(background, background));
            console::WriteAt(b.face, buttonRow, drawing::kBlank);
            const uint8_t pressedColour =
                buttonSet == kButtonsOk ? buttonLabelColour : selectedLabelColour;
            DrawButton(static_cast<uint8_t>(b.face + 1), buttonRow, buttonBackground, buttonLabelColour,
                       background, pressedColour, static_cast<uint8_t>(b.labelColumn + 1), b.label, 0,
                       1);
            DelayMs(kPressDelayMs);
            RestoreScreen(g_boxScreen);
            return b.answer;
        } else if (character == keys::kEsc) {
            RestoreScreen(g_boxScreen);
            return buttonSet == kButtonsOkCancel ? kAnswerEscOkCancel : kAnswerEsc;
        }
    }
}
