#pragma once
// Wiping the strings of a JSON value: a request or a reply may carry passwords.

#include <nlohmann/json_fwd.hpp>

namespace vesk::util {

// Overwrites every string inside a value with zeros (object keys excepted), walked without
// recursion.
void wipe_json_strings(nlohmann::json& value);

}  // namespace vesk::util
