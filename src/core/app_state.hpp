#pragma once
// The one managed state every command receives: the database's path and each subsystem's part,
// held without its definition (core/state_part.hpp), each part behind its own annotated mutexes.
// Lock order: every part's mutexes hold their places through core/lock_order.hpp; the session
// index refresh (search's own mutex) comes before db.

#include <string>
#include <utility>

#include "core/pass.hpp"
#include "core/state_part.hpp"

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
class SettingsOwner;
struct SettingsState;
}
namespace vesk::store {
class Items;
struct ItemsState;
}

namespace vesk::core {

// Each part is reached only with its owner's pass; the owners' operations take the mutexes.
struct AppState {
  AppState(std::string db_path, StatePart<store::ItemsState> items, StatePart<KeyState> keys,
           StatePart<SettingsState> settings, StatePart<agents::SessionsState> sessions,
           StatePart<lockbox::ImportState> import_files)
      : db_path(std::move(db_path)),
        items_(std::move(items)),
        keys_(std::move(keys)),
        settings_(std::move(settings)),
        sessions_(std::move(sessions)),
        import_files_(std::move(import_files)) {}

  const std::string db_path;

  store::ItemsState& items(Pass<store::Items>) { return *items_; }
  KeyState& keys(Pass<Keys>) { return *keys_; }
  SettingsState& settings(Pass<SettingsOwner>) { return *settings_; }
  agents::SessionsState& sessions(Pass<agents::Sessions>) { return *sessions_; }
  lockbox::ImportState& import_files(Pass<lockbox::ImportFiles>) { return *import_files_; }

 private:
  // The item database and the first list (store/items_state.hpp).
  StatePart<store::ItemsState> items_;
  // The app lock, the lockbox key and the key-change serial (core/key_state.hpp).
  StatePart<KeyState> keys_;
  // The settings in force and the serial of their changes (core/settings_state.hpp).
  StatePart<SettingsState> settings_;
  // Both agents' session caches (agents/session_state.hpp).
  StatePart<agents::SessionsState> sessions_;
  // The export file last read (lockbox/import_state.hpp).
  StatePart<lockbox::ImportState> import_files_;
};

}  // namespace vesk::core
