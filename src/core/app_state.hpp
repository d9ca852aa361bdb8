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

namespace vesk::agents {
class Sessions;
}

namespace vesk::core {

class SettingsOwner;

struct AppState {
  AppState(std::string db_path, store::Db db, lockbox::LockboxState vault, Settings settings,
           lockbox::SecurityState security)
      : db_path(std::move(db_path)),
        db(std::move(db)),
        vault(std::move(vault)),
        security(std::move(security)),
        settings_(std::move(settings)) {}

  const std::string db_path;
  util::Guarded<store::Db> db;
  util::Guarded<lockbox::LockboxState> vault;
  util::Guarded<Settings>& settings(Pass<SettingsOwner>) { return settings_; }
  util::Guarded<agents::ClaudeState>& claude(Pass<agents::Sessions>) { return claude_; }
  util::Guarded<agents::CodexHistory>& codex(Pass<agents::Sessions>) { return codex_; }
  util::Guarded<lockbox::SecurityState> security;
  util::Guarded<std::optional<std::string>> last_import;
  // The first items_list, computed while the page loads.
  store::FirstList first_list;

  // Serialises the key-changing commands (exclusive) against item writes that seal with the app
  // data key (shared). Taken before any other mutex.
  std::shared_mutex key_change;
  // Serialises settings_set calls.
  std::mutex& settings_write(Pass<SettingsOwner>) { return settings_write_; }

 private:
  util::Guarded<Settings> settings_;
  util::Guarded<agents::ClaudeState> claude_;
  util::Guarded<agents::CodexHistory> codex_;
  std::mutex settings_write_;
};

}  // namespace vesk::core
