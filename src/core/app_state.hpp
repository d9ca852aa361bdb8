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
namespace vesk::lockbox {
class ImportFiles;
class Keys;
}  // namespace vesk::lockbox
namespace vesk::store {
class Items;
}

namespace vesk::core {

class SettingsOwner;

// Each part is reached only with its owner's pass; the owners' operations take the mutexes.
struct AppState {
  AppState(std::string db_path, store::Db db, lockbox::LockboxState vault, Settings settings,
           lockbox::SecurityState security)
      : db_path(std::move(db_path)),
        db_(std::move(db)),
        vault_(std::move(vault)),
        settings_(std::move(settings)),
        security_(std::move(security)) {}

  const std::string db_path;

  util::Guarded<store::Db>& db(Pass<store::Items>) { return db_; }
  store::FirstList& first_list(Pass<store::Items>) { return first_list_; }

  util::Guarded<lockbox::LockboxState>& vault(Pass<lockbox::Keys>) { return vault_; }
  util::Guarded<lockbox::SecurityState>& security(Pass<lockbox::Keys>) { return security_; }
  std::shared_mutex& key_change(Pass<lockbox::Keys>) { return key_change_; }
  util::Guarded<std::optional<std::string>>& last_import(Pass<lockbox::ImportFiles>) { return last_import_; }

  util::Guarded<Settings>& settings(Pass<SettingsOwner>) { return settings_; }
  std::mutex& settings_write(Pass<SettingsOwner>) { return settings_write_; }

  util::Guarded<agents::ClaudeState>& claude(Pass<agents::Sessions>) { return claude_; }
  util::Guarded<agents::CodexHistory>& codex(Pass<agents::Sessions>) { return codex_; }

 private:
  util::Guarded<store::Db> db_;
  util::Guarded<lockbox::LockboxState> vault_;
  util::Guarded<Settings> settings_;
  util::Guarded<agents::ClaudeState> claude_;
  util::Guarded<agents::CodexHistory> codex_;
  util::Guarded<lockbox::SecurityState> security_;
  // The export file last read, the only one import_delete_file may remove.
  util::Guarded<std::optional<std::string>> last_import_;
  // The first items_list, computed while the page loads.
  store::FirstList first_list_;
  // Serialises the key-changing commands (exclusive) against item writes that seal with the app
  // data key (shared). Taken before any other mutex.
  std::shared_mutex key_change_;
  // Serialises settings_set calls.
  std::mutex settings_write_;
};

}  // namespace vesk::core
