#pragma once
// The framework operations a page may ask through its bridge's op(name, args), and the
// capability keys each needs. The shell refuses an op unless the calling window's label holds
// every key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::context {

struct PageOp {
  std::string_view name;
  std::vector<std::string_view> needs;  // capability keys
};

const std::vector<PageOp>& page_ops();
const PageOp* find_page_op(std::string_view name);

// None when `label` may run `op`; otherwise the sentence the page's call fails with.
std::optional<std::string> op_refusal(std::string_view label, std::string_view op);

}  // namespace vesk::context
