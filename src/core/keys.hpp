#pragma once
// The keys' owner: the app lock with the app data key (`security`), the lockbox key (`vault`) and
// the key-change serial (`key_change`), in its state `KeyState` (core/key_state.hpp), which AppState
// holds without knowing it. Only its operations take those mutexes. Each operation takes and
// releases its own, in the lock order of core/lock_order.hpp, which the annotations of KeyState
// hold: the key-change serial before any other mutex; security and vault one after the other,
// never together; security never while the caller holds db; vault with db held is fine.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "core/error.hpp"
#include "core/lock_config.hpp"
#include "core/lock_status.hpp"
#include "core/security_state.hpp"
#include "util/mutex.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
struct AppState;
struct KeyState;
}  // namespace vesk::core
namespace vesk::platform {
class Clock;
}

namespace vesk::core {

struct LockboxState;

// Key changes held out while it lives (shared): no key-changing command and no restore runs, so
// a key taken meanwhile is still the one in force when the rows it sealed are written.
class [[nodiscard]] KeyChangesHeldOut {
 public:
  // Lets key changes run again before the end of the scope.
  void unlock() { lock_.unlock(); }

 private:
  friend class Keys;
  explicit KeyChangesHeldOut(util::SharedMutex& serial) : lock_(serial) {}
  std::shared_lock<util::SharedMutex> lock_;
};

// A key change in progress while it lives (exclusive): waits for every holder above to finish.
class [[nodiscard]] KeyChange {
 private:
  friend class Keys;
  explicit KeyChange(util::SharedMutex& serial) : lock_(serial) {}
  std::unique_lock<util::SharedMutex> lock_;
};

class Keys {
 public:
  // The keys for reading and sealing.

  // The app data key: none when at-rest encryption is off; a copy (the caller's, wiped when
  // dropped) while it is on and the app is unlocked; AppError::AppLocked otherwise. Runs the app
  // idle check first. The caller holds neither db nor vault.
  [[nodiscard]] static Result<std::optional<util::SecureBytes>> data_key(core::App& app);
  // The lockbox key for sealing: runs the idle check, hands out a copy and restarts the idle
  // period. "The lockbox is locked." (VaultLocked).
  [[nodiscard]] static Result<util::SecureBytes> lockbox_key(core::App& app);
  // The lockbox key for reading only: runs the idle check, does not count as a use. None while
  // locked.
  static std::optional<util::SecureBytes> lockbox_key_for_reading(core::App& app);

  // Key changes: held out (shared) by the writes that seal with a key they took, made (exclusive)
  // by the commands and the restore that replace a key. Each waits for the other kind.
  static KeyChangesHeldOut hold_key_changes_out(core::AppState& state);
  static KeyChange change_keys(core::AppState& state);

  // The app lock.

  // A copy of the lock configuration in force.
  static LockConfig lock_config(core::AppState& state);
  // Locks the app when its idle limit has strictly passed.
  struct AppIdle {
    bool fired = false;   // the idle limit locked the app just now
    bool locked = false;  // the app is locked after the check
  };
  static AppIdle check_app_idle(core::AppState& state, platform::Clock& clock);
  // Whether the lockbox's auto-lock time locked it just now.
  static bool check_lockbox_idle(core::AppState& state, platform::Clock& clock);
  // Locks the app (when the app lock is on; its data key wiped) and always the lockbox. Whether
  // the app is locked.
  static bool lock(core::AppState& state);
  // Wipes the lockbox key.
  static void lock_lockbox(core::AppState& state);
  // Holds `dek` as the lockbox key (the old one wiped) and restarts its idle period.
  static void unlock_lockbox(core::AppState& state, util::SecureBytes dek, platform::Clock& clock);
  // Unlocks the app and restarts its idle period; with an ADK it replaces the data key, without
  // one the data key stays as it was. Then, when unlockLockbox is on, the lockbox with `dek`.
  static void unlock_app(core::AppState& state, platform::Clock& clock, util::SecureBytes dek,
                         const util::SecureBytes* adk);
  // Restarts the app's idle period unless it is locked (after the idle check): touching never
  // extends a lock that has fired.
  static void touch(core::AppState& state, platform::Clock& clock);

  // The app lock's status after its idle check; `vault_initialized` is left for the caller.
  static SecurityStatus app_lock_status(core::AppState& state, platform::Clock& clock);
  // The lockbox's status after its idle check (no use of the key); `initialized` is left for the
  // caller.
  static VaultStatus lockbox_status(core::AppState& state, platform::Clock& clock);

  // Configuration.

  // Puts `next` in force and nothing else: the fields no key depends on.
  static void set_lock_config(core::AppState& state, const LockConfig& next);
  // Puts `next` in force after a change of the lock, at-rest encryption or the remembered key:
  // enabled, the app unlocks with `adk`; disabled, the data key and any PIN record go and the app
  // is unlocked. The keychain error is cleared either way.
  static void configure(core::AppState& state, platform::Clock& clock, const LockConfig& next,
                        const util::SecureBytes* adk);
  // The lockbox locks after `minutes` without use; 0 never.
  static void set_lockbox_auto_lock(core::AppState& state, std::uint32_t minutes);
  // After a restore: the lockbox locked with the restored auto-lock time, the app lock as the
  // restored file has it.
  static void restored(core::AppState& state, SecurityState security, std::uint32_t auto_lock_minutes);

  // PIN quick unlock.

  // Replaces any PIN record.
  static void set_pin(core::AppState& state, PinRecord record);
  // Drops the PIN record (none is fine).
  static void clear_pin(core::AppState& state);

  enum class PinOutcome { NotSet, TooMany, Wrong, Damaged, Unlocked };
  struct PinTry {
    PinOutcome outcome = PinOutcome::NotSet;
    std::uint32_t tries_left = 0;  // for Wrong
  };  // Damaged: the record opened to fewer than 32 bytes
  // Opens a copy of the record's keys: DEK, then the ADK when one is sealed; none for a wrong PIN.
  using PinOpener = std::function<Result<std::optional<util::SecureBytes>>(const PinRecord&)>;
  // Counts a try of the record, opens it with `open` with no mutex held, and on success unlocks
  // as unlock_app does and resets the count. kPinAttempts tries in a row remove the record
  // (TooMany); a record removed meanwhile is TooMany too. `open`'s error is returned, the try
  // counted.
  [[nodiscard]] static Result<PinTry> unlock_with_pin(core::AppState& state, platform::Clock& clock,
                                                      const PinOpener& open);

 private:
  static KeyState& key_state(core::AppState& state);
};

// The same keys from a state the caller holds, for the owner and the tests.
[[nodiscard]] Result<std::optional<util::SecureBytes>> item_data_key(SecurityState& state,
                                                                     platform::Clock& clock);
[[nodiscard]] Result<util::SecureBytes> lockbox_key(LockboxState& state, platform::Clock& clock);
std::optional<util::SecureBytes> lockbox_key_for_reading(LockboxState& state, platform::Clock& clock);

}  // namespace vesk::core
