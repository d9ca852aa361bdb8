#pragma once
// The app-lock configuration, stored as JSON under the meta key "security".

#include <cstdint>

namespace vesk::lockbox {

struct LockConfig {
  bool enabled = false;
  std::uint32_t idle_minutes = 15;
  bool lock_on_hide = false;
  bool lock_on_sleep = true;
  bool unlock_lockbox = true;
  bool encrypt_data = false;
  bool remember_device = false;
  bool content_protection = false;
  bool blur_inactive = false;
};

}  // namespace vesk::lockbox
