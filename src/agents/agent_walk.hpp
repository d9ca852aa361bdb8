#pragma once
// The bounded folder walk of the agent-file discovery: entries sorted by name, a budget shared by the
// whole walk, a depth, and a chain of the canonical folders open on the recursion path so a link back
// to an ancestor ends there (the same folder may still be walked again along another route).

#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vesk::agents {

// Receives the regular files of a walk (links followed). `canonical` is the file's canonical path
// when the walk knows it without asking (every folder and the file itself are no links), else empty.
class FileVisitor {
 public:
  virtual ~FileVisitor() = default;
  virtual void visit(const std::string& path, const std::string& canonical) = 0;
};

// A visitor made of one callable taking (path, canonical).
template <class F>
class VisitWith final : public FileVisitor {
 public:
  explicit VisitWith(F f) : f_(std::move(f)) {}
  void visit(const std::string& path, const std::string& canonical) override { f_(path, canonical); }

 private:
  F f_;
};

struct WalkState {
  explicit WalkState(std::size_t budget) : budget(budget) {}
  std::size_t budget;  // directory entries still to handle
  std::unordered_set<std::string> chain;
};

// Walks `folder` with `depth` levels; a folder that cannot be listed adds "Could not read {}: {}".
void walk_agent_dir(const std::string& folder, std::size_t depth, WalkState& state, std::vector<std::string>& warnings,
                    FileVisitor& visitor);

// The same, for a folder whose canonical form the caller already knows.
void walk_agent_dir_at(const std::string& folder, const std::string& canonical, std::size_t depth, WalkState& state,
                       std::vector<std::string>& warnings, FileVisitor& visitor);

// The canonical path of a file the walk gave, asking the file system only when the walk did not know.
std::string canonical_or_resolve(const std::string& path, const std::string& canonical);

}  // namespace vesk::agents
