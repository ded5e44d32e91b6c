// A drive's IDENTIFY string (model, serial, firmware) as a report shows it.
#pragma once

#include <string>
#include <string_view>

namespace report {

// Without the blanks and zero bytes that pad it at either end; a byte that is no printable
// ASCII becomes '?', so that no control sequence a drive sent reaches a
// terminal or a document.
std::string DriveText(std::string_view raw);

}  // namespace report
