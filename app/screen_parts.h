// Pieces every screen of the flows is built from: the patterned desktop, the
// status line and text written at a place in one attribute.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace screen {

// Attributes of the flows' texts.
inline constexpr uint8_t kBlackOnGrey = 0x70;
inline constexpr uint8_t kBlueOnGrey = 0x71;
inline constexpr uint8_t kGreenOnGrey = 0x72;
inline constexpr uint8_t kRedOnGrey = 0x74;
inline constexpr uint8_t kBlackOnGreen = 0x20;
inline constexpr uint8_t kGreenOnGreen = 0x22;
inline constexpr uint8_t kRedOnGreen = 0x24;
inline constexpr uint8_t kYellowOnRed = 0x4E;

inline constexpr uint8_t kStatusRow = 25;
// The desktop down to the status line, or over it.
inline constexpr uint8_t kDesktopAboveStatus = 19;
inline constexpr uint8_t kDesktopToBottom = 20;

void DrawDesktop(uint8_t rows);
void DrawStatusLine();
void WriteAt(uint8_t x, uint8_t y, uint8_t attribute, const char* text);
// Waits until ENTER or ESC is read; other keys are dropped.
void WaitEnterOrEsc();
// The red ERROR window of a refused drive: its lines from row 13 down, the
// window as tall as they need, an OK button below them; returns on ENTER or ESC.
void ShowErrorBox(std::initializer_list<const char*> lines);

}  // namespace screen
