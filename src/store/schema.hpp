#pragma once
// Opening the database file: pragmas, tables, migration, the one-time text index build and the
// welcome note.

#include <string>

#include "core/error.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::store {

// Opens and prepares `path`. Every step commits by itself; a failing step closes the connection
// and returns its Database error (what earlier steps wrote stays).
[[nodiscard]] Result<core::Db> open_db(const std::string& path, std::int64_t now_ms);

}  // namespace vesk::store
