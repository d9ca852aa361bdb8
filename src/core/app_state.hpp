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
}

namespace vesk::core {
class Keys;
}
namespace vesk::store {
class Items;
}

namespace vesk::core {

class SettingsOwner;

// Each part is reached only with its owner's pass; the owners' operations take the mutexes.
struct AppState {
  AppState(std::string db_path, Db db, LockboxState vault, Settings settings,
           SecurityState security)
      : db_path(std::move(db_path)),
        db_(std::move(db)),
        vault_(std::move(vault)),
        settings_(std::move(settings)),
        security_(std::move(security)) {}

  const std::string db_path;

  util::Guarded<Db>& db(Pass<store::Items>) { return db_; }
  FirstList& first_list(Pass<store::Items>) { return first_list_; }

  util::Guarded<LockboxState>& vault(Pass<Keys>) { return vault_; }
  util::Guarded<SecurityState>& security(Pass<Keys>) { return security_; }
  std::shared_mutex& key_change(Pass<Keys>) { return key_change_; }
  util::Guarded<std::optional<std::string>>& last_import(Pass<lockbox::ImportFiles>) { return last_import_; }

  util::Guarded<Settings>& settings(Pass<SettingsOwner>) { return settings_; }
  std::mutex& settings_write(Pass<SettingsOwner>) { return settings_write_; }

  util::Guarded<ClaudeState>& claude(Pass<agents::Sessions>) { return claude_; }
  util::Guarded<CodexHistory>& codex(Pass<agents::Sessions>) { return codex_; }

 private:
  util::Guarded<Db> db_;
  util::Guarded<LockboxState> vault_;
  util::Guarded<Settings> settings_;
  util::Guarded<ClaudeState> claude_;
  util::Guarded<CodexHistory> codex_;
  util::Guarded<SecurityState> security_;
  // The export file last read, the only one import_delete_file may remove.
  util::Guarded<std::optional<std::string>> last_import_;
  // The first items_list, computed while the page loads.
  FirstList first_list_;
  // Serialises the key-changing commands (exclusive) against item writes that seal with the app
  // data key (shared). Taken before any other mutex.
  std::shared_mutex key_change_;
  // Serialises settings_set calls.
  std::mutex settings_write_;
};

}  // namespace vesk::core
