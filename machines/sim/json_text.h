// JSON text of a machine description or a state file, parsed strictly: a
// field given twice in one object and a number beyond what a double holds
// are errors naming where they stand (controllers[0].primary.master.model),
// as a DescriptionError; so is text that is not JSON.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace sim {

nlohmann::json ParseJsonText(std::string_view text);

}  // namespace sim
