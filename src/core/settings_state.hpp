#pragma once
// The settings' part of AppState, which AppState holds without knowing it: only `SettingsOwner`
// (core/settings_owner.cpp), setup and the tests include this header. Each member names the mutex
// that guards it.

#include <utility>

#include "core/lock_order.hpp"
#include "core/settings.hpp"
#include "util/mutex.hpp"
#include "util/thread_annotations.hpp"

namespace vesk::core {

struct SettingsState {
  explicit SettingsState(Settings in_force) : settings(std::move(in_force)) {}

  // Serialises settings changes; held while a change writes db and the lockbox's auto-lock.
  util::Mutex settings_write ACQUIRED_AFTER(lock_order::after_key_change)
      ACQUIRED_BEFORE(lock_order::after_settings_write);

  // The settings in force; released before db or any other mutex is taken.
  util::Mutex settings_mu ACQUIRED_AFTER(lock_order::last);
  Settings settings GUARDED_BY(settings_mu);
};

}  // namespace vesk::core
