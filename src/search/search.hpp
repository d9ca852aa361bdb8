#pragma once
// search_all: items in clear through the text index, items sealed at rest scanned in memory, and
// the user's agent sessions through the session index.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "crypto/seal.hpp"
#include "store/search_hit.hpp"

namespace vesk::agents {
struct ClaudeState;
struct CodexHistory;
}  // namespace vesk::agents

namespace vesk::core {
class App;
struct AppState;
}  // namespace vesk::core

namespace vesk::core {
class Db;
}

namespace vesk::search {

// 1 for 0, else at most 200.
std::uint32_t hit_limit(std::uint32_t limit);

// Item hits (at most L, by rank) followed by session hits (at most L). The caller holds db, claude
// and codex, in that order. No term: the empty list, and nothing is touched.
[[nodiscard]] Result<std::vector<store::SearchHit>> run_search(core::Db& db, agents::ClaudeState& claude, agents::CodexHistory& codex,
                                                        std::optional<crypto::Bytes> data_key, const std::string& query,
                                                        std::uint32_t limit);

// The command body: takes the data key under the security mutex, then db, the session list (from
// the sessions' owner) and the session index refresh (which takes db per batch), each for its own
// step only.
[[nodiscard]] Result<std::vector<store::SearchHit>> search_all(core::App& app, core::AppState& state, const std::string& query,
                                                        std::uint32_t limit);

}  // namespace vesk::search
