#pragma once
// The one managed state every command receives; each part behind its own mutex.
// Lock order: key_change first; the session index refresh before db; db before vault; claude
// before codex; security never with db or vault; settings released before db is taken.

#include <optional>
#include <shared_mutex>
#include <string>

#include "core/db.hpp"
#include "core/first_list_slot.hpp"
#include "core/lockbox_state.hpp"
#include "core/pass.hpp"
#include "core/security_state.hpp"
#include "core/session_state.hpp"
#include "core/settings.hpp"
#include "util/guarded.hpp"

namespace vesk::store {
class Items;
}

namespace vesk::core {

struct AppState {
  AppState(std::string db_path, store::Db db, lockbox::LockboxState vault, Settings settings,
           lockbox::SecurityState security)
      : db_path(std::move(db_path)),
        db_(std::move(db)),
        vault(std::move(vault)),
        settings(std::move(settings)),
        security(std::move(security)) {}

  const std::string db_path;
  // The item database and the first list: reached by store::Items alone.
  util::Guarded<store::Db>& db(Pass<store::Items>) { return db_; }
  store::FirstList& first_list(Pass<store::Items>) { return first_list_; }

 private:
  util::Guarded<store::Db> db_;

 public:
  util::Guarded<lockbox::LockboxState> vault;
  util::Guarded<Settings> settings;
  util::Guarded<agents::ClaudeState> claude;
  util::Guarded<agents::CodexHistory> codex;
  util::Guarded<lockbox::SecurityState> security;
  util::Guarded<std::optional<std::string>> last_import;

 private:
  // The first items_list, computed while the page loads.
  store::FirstList first_list_;

 public:
  // Serialises the key-changing commands (exclusive) against item writes that seal with the app
  // data key (shared). Taken before any other mutex.
  std::shared_mutex key_change;
  // Serialises settings_set calls.
  std::mutex settings_write;
};

}  // namespace vesk::core
