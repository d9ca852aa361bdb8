#pragma once
// Refusing export targets that are the live database.

#include <filesystem>
#include <string>

#include "core/error.hpp"

namespace vesk::backup {

inline constexpr const char* kPickAnotherPlace = "Pick a different place for the backup.";

// Fails with kPickAnotherPlace when `target`, spelled any way (doubled separators, ".", "..",
// symbolic links on the way or at the end, another hard link), is the live database file or its
// "-wal", "-shm" or "-journal" file: canonical paths are compared, then file identity.
[[nodiscard]] Status refuse_live_database(const std::string& db_path, const std::filesystem::path& target);

}  // namespace vesk::backup
