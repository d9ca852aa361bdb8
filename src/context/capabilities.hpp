#pragma once
// Which framework operations the page of each window may call. Keys are "group|command"; a
// window pattern is a label, or a prefix ending in "*". The program's own commands are outside
// this: any window may call them, and the lock gate is their only gate.

#include <string>
#include <string_view>
#include <vector>

namespace vesk::context {

struct CapabilityGrant {
  std::vector<std::string> windows;
  std::vector<std::string> commands;
};

const std::vector<CapabilityGrant>& capability_grants();

// True when some grant names `command_key` for a window pattern that `label` matches.
bool capability_allows(std::string_view label, std::string_view command_key);

}  // namespace vesk::context
