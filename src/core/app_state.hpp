#pragma once
// The one managed state every command receives; each part behind its own mutex.
// Lock order: the annotated parts (the keys', the settings', the sessions', the import files')
// hold their places through core/lock_order.hpp; of the rest, the session index refresh comes
// before db, and db before vault.

#include <string>

#include "core/db.hpp"
#include "core/first_list_slot.hpp"
#include "core/pass.hpp"
#include "core/state_part.hpp"
#include "util/guarded.hpp"

namespace vesk::agents {
class Sessions;
struct SessionsState;
}
namespace vesk::lockbox {
class ImportFiles;
struct ImportState;
}

namespace vesk::core {
class Keys;
struct KeyState;
struct SettingsState;
}
namespace vesk::store {
class Items;
}

namespace vesk::core {

class SettingsOwner;

// Each part is reached only with its owner's pass; the owners' operations take the mutexes.
struct AppState {
  AppState(std::string db_path, Db db, StatePart<KeyState> keys, StatePart<SettingsState> settings,
           StatePart<agents::SessionsState> sessions, StatePart<lockbox::ImportState> import_files)
      : db_path(std::move(db_path)),
        db_(std::move(db)),
        keys_(std::move(keys)),
        settings_(std::move(settings)),
        sessions_(std::move(sessions)),
        import_files_(std::move(import_files)) {}

  const std::string db_path;

  util::Guarded<Db>& db(Pass<store::Items>) { return db_; }
  FirstList& first_list(Pass<store::Items>) { return first_list_; }

  KeyState& keys(Pass<Keys>) { return *keys_; }
  lockbox::ImportState& import_files(Pass<lockbox::ImportFiles>) { return *import_files_; }

  SettingsState& settings(Pass<SettingsOwner>) { return *settings_; }

  agents::SessionsState& sessions(Pass<agents::Sessions>) { return *sessions_; }

 private:
  util::Guarded<Db> db_;
  // The app lock, the lockbox key and the key-change serial (core/key_state.hpp).
  StatePart<KeyState> keys_;
  // The settings in force and the serial of their changes (core/settings_state.hpp).
  StatePart<SettingsState> settings_;
  // Both agents' session caches (agents/session_state.hpp).
  StatePart<agents::SessionsState> sessions_;
  // The export file last read (lockbox/import_state.hpp).
  StatePart<lockbox::ImportState> import_files_;
  // The first items_list, computed while the page loads.
  FirstList first_list_;
};

}  // namespace vesk::core
