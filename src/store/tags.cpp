/*
 * Brings tags to one comparable form; trimming comes first so that "#" is leading, and
 * lower-casing precedes the duplicate check.
 */
#include "store/tags.hpp"

#include <algorithm>

#include "util/unicode.hpp"

namespace vesk::store {

std::vector<std::string> normalize_tags(const std::vector<std::string>& tags) {
  std::vector<std::string> out;
  for (const auto& raw : tags) {
    std::string tag = util::trim(raw);
    // " ##Work" ends as "work", while "###" becomes empty and is dropped.
    const auto hashes = tag.find_first_not_of('#');
    tag = hashes == std::string::npos ? std::string() : tag.substr(hashes);
    tag = util::to_lower_full(tag);
    if (tag.empty() || std::find(out.begin(), out.end(), tag) != out.end()) continue;
    out.push_back(std::move(tag));
  }
  return out;
}

}  // namespace vesk::store
