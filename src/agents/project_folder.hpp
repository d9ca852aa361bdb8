#pragma once
// A project folder as sessions are matched to it: the folder as typed and, when a link on its way
// leads elsewhere, the folder the link resolves to (the agents record the physical folder).

#include <string>
#include <string_view>
#include <vector>

namespace vesk::agents {

class ProjectFolder {
 public:
  explicit ProjectFolder(std::string_view typed);
  // True when a recorded working folder names this folder, typed or resolved, by folder key.
  [[nodiscard]] bool holds(std::string_view recorded) const;
  // The same test for a recorded folder's key.
  [[nodiscard]] bool holds_key(std::string_view key) const;
  // The keys: the typed one first, then the resolved one when it differs.
  [[nodiscard]] const std::vector<std::string>& keys() const { return keys_; }

 private:
  std::vector<std::string> keys_;
};

}  // namespace vesk::agents
