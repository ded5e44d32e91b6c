// The key script of a headless run: key names mapped to BIOS key words, each
// key with the conditions under which it reaches the keyboard buffer.
//
// Syntax: tokens separated by blanks, tabs, newlines or commas; '#' starts a
// comment to the end of the line. A token is a key name (ENTER ESC TAB SPACE
// LEFT RIGHT UP DOWN PGUP PGDN F1..F10, any case), a single letter (its case
// is the character's: Y gives 'Y', y gives 'y') or digit, optionally followed
// by *N to repeat it N times; or a condition for the next key:
//   @cmd=N    available once the drives have executed N commands in total
//   @t=S      available at virtual time S seconds (decimals allowed)
//   @wait     available once the program waits for a key (typed ahead, it
//             would be dropped by the dialog that empties the buffer)
// A key without conditions is available at once; a key never overtakes the
// key before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ScriptedKey {
    uint16_t keyWord = 0;
    uint64_t afterCommands = 0;
    uint64_t atMicros = 0;
    bool whenWaiting = false;
};

struct KeyScriptParse {
    std::vector<ScriptedKey> keys;
    // Empty on success, else what is wrong and with which token.
    std::string error;
};

KeyScriptParse ParseKeyScript(std::string_view text);

// The BIOS key word of a key name, letter or digit.
std::optional<uint16_t> KeyWordOf(std::string_view name);

}  // namespace sim
