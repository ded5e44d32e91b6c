// Key-script text of any content: keys or an error message naming the token.
#include <cstdlib>
#include <string_view>

#include "machines/sim/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const sim::KeyScriptParse parse =
        sim::ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parse.error.empty() == false && !parse.keys.empty()) {
        std::abort();
    }
    return 0;
}
