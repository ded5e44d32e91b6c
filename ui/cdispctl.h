// CDispCtl: the drawing class of HDVX. It holds no data: the current
// attribute and the cursor belong to the console, the cells to the platform's
// colour text buffer. Every operation is static, so it can be called on the
// application object or on the class alike.
#pragma once

#include <cstdint>

// 0 none, 1 single line, 2 double line.
using FrameStyle = uint8_t;
inline constexpr FrameStyle kFrameNone = 0;
inline constexpr FrameStyle kFrameSingle = 1;
inline constexpr FrameStyle kFrameDouble = 2;

// 0 none, 1 bottom row and right column black on the background,
// 2 top row and left column the same way.
using EdgeStyle = uint8_t;
inline constexpr EdgeStyle kEdgeNone = 0;
inline constexpr EdgeStyle kEdgeBottomRight = 1;
inline constexpr EdgeStyle kEdgeTopLeft = 2;

// The buttons of a message box.
using ButtonSet = uint8_t;
inline constexpr ButtonSet kButtonsOk = 0;
inline constexpr ButtonSet kButtonsOkCancel = 1;
inline constexpr ButtonSet kButtonsYesNo = 2;
inline constexpr ButtonSet kButtonsYesNoCancel = 3;
inline constexpr ButtonSet kButtonsRetryCancel = 4;
inline constexpr ButtonSet kButtonsAbortRetryIgnore = 5;

// The answer of a message box.
using BoxAnswer = uint8_t;
inline constexpr BoxAnswer kAnswerOk = 0;
inline constexpr BoxAnswer kAnswerCancel = 1;
inline constexpr BoxAnswer kAnswerYes = 2;
inline constexpr BoxAnswer kAnswerNo = 3;
inline constexpr BoxAnswer kAnswerRetry = 4;
inline constexpr BoxAnswer kAnswerAbort = 5;
inline constexpr BoxAnswer kAnswerIgnore = 6;
inline constexpr BoxAnswer kAnswerEscOkCancel = 27;
inline constexpr BoxAnswer kAnswerEsc = 99;

class CDispCtl {
public:
    // Console: cells, cursor and current attribute. Coordinates are 1-based.
    static void MoveCursor(uint8_t x, uint8_t y);
    static void SetTextAttr(uint8_t attribute);
    static void PutString(const char* text);
    [[gnu::format(printf, 1, 2)]] static void PutFormatted(const char* format, ...);
    static void ClearScreen();
    static void SaveScreen(uint8_t* buffer);
    static void RestoreScreen(const uint8_t* buffer);
    static void SetCursorShape(uint8_t shape);
    static uint8_t CursorColumn();
    static uint8_t CursorRow();
    static void DelayMs(uint32_t milliseconds);
    static void WaitKey();
    static void PutCell(uint8_t x, uint8_t y, uint8_t character, uint8_t attribute);

    // Keyboard.
    static uint16_t PeekKey();
    static uint16_t ReadKeyWord();
    static uint8_t KeyAvailable();
    static uint8_t ReadKeyChar();
    static void FlushKeys();

    // Windows and frames.
    static void DrawWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t background,
                           FrameStyle frameStyle, uint8_t frameColour, uint8_t shadow,
                           uint8_t titleColour, const char* title, EdgeStyle edgeStyle, uint8_t fillMode,
                           uint8_t patternColour);
    static void ExplodeWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint32_t stepDelayMs,
                              uint8_t background, FrameStyle frameStyle, uint8_t frameColour,
                              uint8_t shadow, uint8_t titleColour, const char* title,
                              EdgeStyle edgeStyle);
    static void DrawTitle(uint8_t x, uint8_t y, uint8_t x2, uint8_t background, uint8_t titleColour,
                          const char* title);
    static void DrawShadow(uint8_t x, uint8_t y, uint8_t x2, uint8_t y2);
    static void ShadeBottomRight(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t attribute);
    static void ShadeTopLeft(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t attribute);
    static void PaintRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attribute);
    static void SetCellAttr(uint8_t attribute);
    static void DrawStatusLine(const char* text, uint8_t textColour, uint8_t background);

    // Dialog boxes.
    static void DrawButton(uint8_t x, uint8_t y, uint8_t faceBackground, uint8_t labelColour,
                           uint8_t surfaceColour, uint8_t selectedLabelColour, uint8_t labelColumn,
                           const char* label, uint8_t shadowMode, uint8_t selected);
    static BoxAnswer MessageBox(const char* message, uint8_t animate, uint8_t background,
                                uint8_t textColour, FrameStyle frameStyle, uint8_t frameColour,
                                uint8_t shadow, ButtonSet buttonSet, uint8_t buttonBackground,
                                uint8_t buttonLabelColour, uint8_t selectedLabelColour,
                                uint8_t titleColour, const char* title, EdgeStyle edgeStyle);

    // Selection list: the chosen index, -1 for ESC, index + 100/110/120/130/140
    // for F1/F2/F4/F3/F8 when enabled, 0 when an item is too long.
    static int16_t SelectFromList(uint8_t x, uint8_t y, uint8_t animate, FrameStyle frameStyle,
                                  uint8_t background, uint8_t itemColour, uint8_t frameColour,
                                  uint8_t shadow, const char* title, uint8_t titleColour,
                                  const char* const* items, int16_t itemCount, int16_t visibleRows,
                                  int16_t groupCount, const int16_t* groupSizes,
                                  uint8_t highlightBackground, EdgeStyle edgeStyle, int16_t startRow,
                                  uint8_t firstKeyFlag, uint8_t secondKeyFlag);

    // Result notice: 1 for Yes or an acknowledged notice, 0 for No or ESC.
    static uint8_t ShowResultNotice(uint8_t background, uint8_t textColour, uint8_t frameColour,
                                    uint8_t titleColour, const char* title, uint8_t lineCount,
                                    const char* const* lines, uint8_t askFlag, uint8_t codeFlag,
                                    uint8_t useFlag, uint8_t detailRow, const char* model,
                                    uint16_t codeValue, const char* codeSuffix, uint8_t numberFlag,
                                    uint16_t number);
};
