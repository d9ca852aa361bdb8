#pragma once

#include <string>
#include <vector>

namespace vesk::store {

// Trims Unicode white space, drops leading "#", lower-cases fully; keeps the first of equal tags
// and drops empty ones, in the order given.
std::vector<std::string> normalize_tags(const std::vector<std::string>& tags);

}  // namespace vesk::store
