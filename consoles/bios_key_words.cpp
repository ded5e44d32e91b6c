// Translates one key from ncurses into a BIOS key word. Key codes go through the function-key
// range and then a table, while characters are looked up by US scan code; either path gives
// nullopt when nothing matches. The macro must precede curses.h, where it enables the
// wide-character declarations.
#define NCURSES_WIDECHAR 1
#include "consoles/bios_key_words.h"

#include <curses.h>

#include "platform/key_words.h"

namespace consoles {

namespace {

constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;

struct KeyCodeWord {
    int key;
    uint16_t word;
};

constexpr KeyCodeWord kKeyCodes[] = {
    {KEY_LEFT, platform::kWordLeft},
    {KEY_RIGHT, platform::kWordRight},
    {KEY_UP, platform::kWordUp},
    {KEY_DOWN, platform::kWordDown},
    {KEY_PPAGE, platform::kWordPgUp},
    {KEY_NPAGE, platform::kWordPgDn},
    {KEY_HOME, platform::kWordHome},
    {KEY_END, platform::kWordEnd},
    {KEY_IC, platform::kWordInsert},
    {KEY_DC, platform::kWordDelete},
    {KEY_BTAB, platform::kWordBackTab},
    {KEY_ENTER, platform::kWordEnter},
    {KEY_BACKSPACE, platform::kWordBackspace},
    {KEY_F(11), platform::kWordF11},
    {KEY_F(12), platform::kWordF12},
};

}  // namespace

std::optional<uint16_t> BiosKeyWord(int key, bool isKeyCode)
{
    if (isKeyCode) {
        // F1 to F10 are computed from their offset, so KEY_F(3) asks for function key 3; F11 and
        // F12 come from the table.
        if (key >= KEY_F(1) && key < KEY_F(1) + platform::kFunctionKeysF1ToF10) {
            return platform::FunctionKeyWord(key - KEY_F(1) + 1);
        }
        for (const KeyCodeWord& entry : kKeyCodes) {
            if (entry.key == key) {
                return entry.word;
            }
        }
        return std::nullopt;
    }
    // Terminals may send line feed for Enter and 0x7F for Backspace, so both are folded into the
    // PC's characters before the lookup.
    if (key == kLineFeed) {
        key = kCarriageReturn;
    } else if (key == kDelete) {
        key = kBackspace;
    }
    const uint8_t scan = platform::kUsScanCodes.Of(key);
    if (scan == 0) {
        return std::nullopt;
    }
    // The character is the folded one: 'a' with scan code 0x1E gives 0x1E61.
    return platform::KeyWord(scan, static_cast<uint8_t>(key));
}

}  // namespace consoles
