#pragma once
// The meta key/value table: every subsystem's settings and keys, values stored as BLOBs.
// Callers hold the db mutex.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace vesk::core {

class Db;

// The value's bytes, none when the key has no row. A value stored as anything but a BLOB is a
// Database error, never converted.
[[nodiscard]] Result<std::optional<std::vector<std::uint8_t>>> meta_get(Db& db, const std::string& key);
[[nodiscard]] Status meta_set(Db& db, const std::string& key, std::span<const std::uint8_t> value);
[[nodiscard]] Status meta_set(Db& db, const std::string& key, const std::string& text);
[[nodiscard]] Status meta_delete(Db& db, const std::string& key);

}  // namespace vesk::core
