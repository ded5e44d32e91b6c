// Messages that quote what a user or a file gave (a path, a field name, a
// key-script token) reach the terminal only through this: a control byte
// in the input must not become a terminal command.
#pragma once

#include <string>
#include <string_view>

namespace launch {

// The text with every control character (C0 but the line break, DEL, C1)
// and every byte that is not part of valid UTF-8 written as \xHH; printable
// ASCII and UTF-8 characters stay as they are.
std::string Printable(std::string_view text);

}  // namespace launch
