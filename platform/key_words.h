// Key words of the PC BIOS keyboard service (scan code in the high byte,
// character code in the low byte) for a US keyboard. One table for every
// side that names or produces keys: the program's own key handling, the
// terminal console and the key script.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Joins the two codes into the word the key tables below are built from: scan 0x1C with character
// 0x0D gives 0x1C0D. The shift is done in int, so the scan code's high bits survive it.
constexpr uint16_t KeyWord(uint8_t scan, uint8_t character)
{
    return static_cast<uint16_t>(scan << 8 | character);
}

inline constexpr uint8_t kScanEscape = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanSpace = 0x39;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanF2 = 0x3C;
inline constexpr uint8_t kScanF3 = 0x3D;
inline constexpr uint8_t kScanF4 = 0x3E;
inline constexpr uint8_t kScanF8 = 0x42;
inline constexpr uint8_t kScanF10 = 0x44;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanInsert = 0x52;
inline constexpr uint8_t kScanDelete = 0x53;
// F11 and F12 do not follow F10's 0x44, so FunctionKeyWord cannot produce them and they need their
// own constants.
inline constexpr uint8_t kScanF11 = 0x85;
inline constexpr uint8_t kScanF12 = 0x86;
// The upper limit of n for FunctionKeyWord: 0x3B + 10 - 1 is 0x44, the code of F10.
inline constexpr int kFunctionKeysF1ToF10 = 10;

inline constexpr uint16_t kWordEnter = KeyWord(kScanEnter, 0x0D);
inline constexpr uint16_t kWordEsc = KeyWord(kScanEscape, 0x1B);
inline constexpr uint16_t kWordTab = KeyWord(kScanTab, 0x09);
inline constexpr uint16_t kWordSpace = KeyWord(kScanSpace, ' ');
inline constexpr uint16_t kWordBackspace = KeyWord(kScanBackspace, 0x08);
// Shares Tab's scan code, so only the character byte tells them apart: 0x0F00 here, 0x0F09 for
// Tab.
inline constexpr uint16_t kWordBackTab = KeyWord(kScanTab, 0);
// From here on the keys type no character: the low byte is 0 and the scan code alone identifies
// the key, as in 0x4B00 for Left.
inline constexpr uint16_t kWordLeft = KeyWord(kScanLeft, 0);
inline constexpr uint16_t kWordRight = KeyWord(kScanRight, 0);
inline constexpr uint16_t kWordUp = KeyWord(kScanUp, 0);
inline constexpr uint16_t kWordDown = KeyWord(kScanDown, 0);
inline constexpr uint16_t kWordPgUp = KeyWord(kScanPgUp, 0);
inline constexpr uint16_t kWordPgDn = KeyWord(kScanPgDn, 0);
inline constexpr uint16_t kWordHome = KeyWord(kScanHome, 0);
inline constexpr uint16_t kWordEnd = KeyWord(kScanEnd, 0);
inline constexpr uint16_t kWordInsert = KeyWord(kScanInsert, 0);
inline constexpr uint16_t kWordDelete = KeyWord(kScanDelete, 0);
inline constexpr uint16_t kWordF1 = KeyWord(kScanF1, 0);
inline constexpr uint16_t kWordF2 = KeyWord(kScanF2, 0);
inline constexpr uint16_t kWordF3 = KeyWord(kScanF3, 0);
inline constexpr uint16_t kWordF4 = KeyWord(kScanF4, 0);
inline constexpr uint16_t kWordF8 = KeyWord(kScanF8, 0);
inline constexpr uint16_t kWordF10 = KeyWord(kScanF10, 0);
inline constexpr uint16_t kWordF11 = KeyWord(kScanF11, 0);
inline constexpr uint16_t kWordF12 = KeyWord(kScanF12, 0);

// F1..F10 have consecutive scan codes; n is 1..10.
constexpr uint16_t FunctionKeyWord(int n) { return KeyWord(static_cast<uint8_t>(kScanF1 + n - 1), 0); }

// The name is a view, not a copy, so its text must outlive the entry; the table below uses string
// literals.
struct NamedKey {
    std::string_view name;
    uint16_t keyWord;
};

// The keys a person names in a key script.
inline constexpr NamedKey kNamedKeys[] = {
    {"ENTER", kWordEnter},
    {"ESC", kWordEsc},
    {"TAB", kWordTab},
    {"SPACE", kWordSpace},
    {"LEFT", kWordLeft},
    {"RIGHT", kWordRight},
    {"UP", kWordUp},
    {"DOWN", kWordDown},
    {"PGUP", kWordPgUp},
    {"PGDN", kWordPgDn},
    {"F1", FunctionKeyWord(1)},
    {"F2", FunctionKeyWord(2)},
    {"F3", FunctionKeyWord(3)},
    {"F4", FunctionKeyWord(4)},
    {"F5", FunctionKeyWord(5)},
    {"F6", FunctionKeyWord(6)},
    {"F7", FunctionKeyWord(7)},
    {"F8", FunctionKeyWord(8)},
    {"F9", FunctionKeyWord(9)},
    {"F10", FunctionKeyWord(10)},
};

// Scan code of the key that types an ASCII character on a US keyboard
// (control characters by the letter key held with Ctrl); 0 for none.
class UsScanCodes {
public:
    static constexpr uint8_t kAsciiCount = 128;

    // Fills the table in an order that matters: the letter rows come first because the control
    // characters copy their codes, and the keys with a code of their own are set before the loop
    // that would otherwise claim their entries.
    constexpr UsScanCodes()
    {
        // Codes run on from the first one along the row: '1' and '!' get 0x02, '=' and '+' get
        // 0x0D.
        Row("1234567890-=", "!@#$%^&*()_+", 0x02);
        Row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
        Row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
        // The backslash leads this row because its code, 0x2B, comes just before that of 'z',
        // 0x2C.
        Row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
        m_scan[' '] = kScanSpace;
        m_scan['\t'] = kScanTab;
        m_scan['\r'] = kScanEnter;
        m_scan[0x1B] = kScanEscape;
        m_scan['\b'] = kScanBackspace;
        for (uint8_t letter = 'a'; letter <= 'z'; ++letter) {
            const uint8_t control = static_cast<uint8_t>(letter - 'a' + 1);
            // Tab, Enter and Backspace are also Ctrl+I, Ctrl+M and Ctrl+H; their entries are
            // already set and keep the code of the dedicated key. Character 3 is still 0 here, so
            // it takes the code of 'c', 0x2E.
            if (m_scan[control] == 0) {
                m_scan[control] = m_scan[letter];
            }
        }
    }

    // Takes an int so that negative values and those from 128 up can be told apart and answered
    // with 0 rather than used as an index.
    constexpr uint8_t Of(int character) const
    {
        return character >= 0 && character < kAsciiCount ? m_scan[character] : 0;
    }

private:
    // Gives the characters at the same place in both strings one scan code. Only the end of plain
    // stops the loop, so shifted must be at least as long.
    constexpr void Row(const char* plain, const char* shifted, uint8_t first)
    {
        for (uint8_t i = 0; plain[i] != '\0'; ++i) {
            m_scan[static_cast<uint8_t>(plain[i])] = static_cast<uint8_t>(first + i);
            m_scan[static_cast<uint8_t>(shifted[i])] = static_cast<uint8_t>(first + i);
        }
    }

    // Starts as zeros, which both mark a character without a key and let the constructor see which
    // control entries are free.
    uint8_t m_scan[kAsciiCount] = {};
};

// Built at compile time, so a row that wrote outside the table would not compile.
inline constexpr UsScanCodes kUsScanCodes;

}  // namespace platform
