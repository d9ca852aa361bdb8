#pragma once
// Unordered links between two items, stored once with the byte-wise smaller id in `a`.

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::store {

struct Link {
  std::string a;
  std::string b;
  std::int64_t created_at = 0;
};

// "An item can't link to itself." for equal ids; a missing item fails with SQLite's foreign-key
// error. A pair already stored keeps its first time.
[[nodiscard]] Status link_add(core::Db& db, std::string a, std::string b, std::int64_t now_ms);
// Removing a pair that is not stored succeeds.
[[nodiscard]] Status link_remove(core::Db& db, std::string a, std::string b);
[[nodiscard]] Result<std::vector<Link>> links_list(core::Db& db);
// The links of one item, on either side.
[[nodiscard]] Result<std::vector<Link>> links_of(core::Db& db, const std::string& id);
// Adds and removes links of item `a` in one transaction (the adds first), each as link_add and
// link_remove do, and answers the item's links after them; one failure leaves every link as it was.
[[nodiscard]] Result<std::vector<Link>> links_change(core::Db& db, const std::string& a, const std::vector<std::string>& add,
                                                     const std::vector<std::string>& remove, std::int64_t now_ms);
std::string links_to_json(const std::vector<Link>& links);

// {"path","size"}: size 0 when the file cannot be measured.
std::string db_info_json(const std::string& db_path);

}  // namespace vesk::store
