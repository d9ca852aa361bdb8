#pragma once
// Reading our own sources as code: comments and literals blanked, the top-level namespace blocks.

#include <string>
#include <string_view>
#include <vector>

namespace vesk::testing {

// `text` with every comment, string, character and raw-string literal's contents replaced by
// spaces; line breaks and offsets stay where they were.
std::string code_only(std::string_view text);

// A `namespace vesk... {` block that opens at the start of a line, outside any other block.
struct NamespaceBlock {
  std::string name;  // "vesk::store"
  int line = 0;      // of its opening
  bool forward_only = false;  // declares nothing but `class X;`, `struct X;` or `enum class X;`
};

// The top-level vesk namespace blocks of `code` (as `code_only` gives it), in order.
std::vector<NamespaceBlock> namespace_blocks(std::string_view code);

}  // namespace vesk::testing
