#define NCURSES_WIDECHAR 1
#include "consoles/bios_key_words.h"

#include <curses.h>

namespace consoles {

namespace {

constexpr uint16_t Word(uint8_t scan, uint8_t character)
{
    return static_cast<uint16_t>(scan << 8 | character);
}

constexpr uint8_t kAsciiCount = 128;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanEscape = 0x01;
constexpr int kFunctionKeys = 10;
constexpr uint8_t kScanF1 = 0x3B;

// Scan code of the key that types an ASCII character on a US keyboard.
struct ScanTable {
    uint8_t scan[kAsciiCount] = {};

    constexpr ScanTable()
    {
        Row("1234567890-=", "!@#$%^&*()_+", 0x02);
        Row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
        Row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
        Row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
        scan[' '] = 0x39;
        scan['\t'] = 0x0F;
        scan[kCarriageReturn] = kScanEnter;
        scan[kEscape] = kScanEscape;
        scan[kBackspace] = kScanBackspace;
        for (uint8_t letter = 'a'; letter <= 'z'; ++letter) {
            const uint8_t control = static_cast<uint8_t>(letter - 'a' + 1);
            if (scan[control] == 0) {
                scan[control] = scan[letter];
            }
        }
    }

    constexpr void Row(const char* plain, const char* shifted, uint8_t first)
    {
        for (uint8_t i = 0; plain[i] != '\0'; ++i) {
            scan[static_cast<uint8_t>(plain[i])] = static_cast<uint8_t>(first + i);
            scan[static_cast<uint8_t>(shifted[i])] = static_cast<uint8_t>(first + i);
        }
    }
};

constexpr ScanTable kScans;

struct KeyCodeWord {
    int key;
    uint16_t word;
};

constexpr KeyCodeWord kKeyCodes[] = {
    {KEY_LEFT, 0x4B00},  {KEY_RIGHT, 0x4D00}, {KEY_UP, 0x4800},    {KEY_DOWN, 0x5000},
    {KEY_PPAGE, 0x4900}, {KEY_NPAGE, 0x5100}, {KEY_HOME, 0x4700},  {KEY_END, 0x4F00},
    {KEY_IC, 0x5200},    {KEY_DC, 0x5300},    {KEY_BTAB, 0x0F00},  {KEY_ENTER, 0x1C0D},
    {KEY_BACKSPACE, 0x0E08}, {KEY_F(11), 0x8500}, {KEY_F(12), 0x8600},
};

}  // namespace

std::optional<uint16_t> BiosKeyWord(int key, bool isKeyCode)
{
    if (isKeyCode) {
        if (key >= KEY_F(1) && key < KEY_F(1) + kFunctionKeys) {
            return Word(static_cast<uint8_t>(kScanF1 + (key - KEY_F(1))), 0);
        }
        for (const KeyCodeWord& entry : kKeyCodes) {
            if (entry.key == key) {
                return entry.word;
            }
        }
        return std::nullopt;
    }
    if (key == kLineFeed) {
        key = kCarriageReturn;
    } else if (key == kDelete) {
        key = kBackspace;
    }
    if (key < 0 || key >= kAsciiCount || kScans.scan[key] == 0) {
        return std::nullopt;
    }
    return Word(kScans.scan[key], static_cast<uint8_t>(key));
}

}  // namespace consoles
