// Characters, colours and attributes of the text screen.
#pragma once

#include <cstdint>

namespace drawing {

// Colour numbers of the 16 standard text colours.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kGreen = 2;
inline constexpr uint8_t kCyan = 3;
inline constexpr uint8_t kRed = 4;
inline constexpr uint8_t kMagenta = 5;
inline constexpr uint8_t kBrown = 6;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kLightBlue = 9;
inline constexpr uint8_t kLightGreen = 10;
inline constexpr uint8_t kLightCyan = 11;
inline constexpr uint8_t kLightRed = 12;
inline constexpr uint8_t kLightMagenta = 13;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kWhite = 15;

inline constexpr uint8_t kBlinkBit = 0x80;

constexpr uint8_t Attr(uint8_t foreground, uint8_t background)
{
    return static_cast<uint8_t>(foreground | background << 4);
}

// Characters drawn besides text.
inline constexpr uint8_t kBlank = 0x20;
inline constexpr uint8_t kShade = 0xB1;
inline constexpr uint8_t kLowerHalfBlock = 0xDC;
inline constexpr uint8_t kSeparator = '-';

// Attribute of a drop shadow: black.
inline constexpr uint8_t kShadowAttr = 0x07;

// One set of frame characters.
struct FrameChars {
    uint8_t topLeft;
    uint8_t topRight;
    uint8_t bottomLeft;
    uint8_t bottomRight;
    uint8_t horizontal;
    uint8_t vertical;
};

inline constexpr FrameChars kSingleFrame = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
inline constexpr FrameChars kDoubleFrame = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

inline constexpr int kScreenBytes = 4000;

}  // namespace drawing
