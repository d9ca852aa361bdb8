#pragma once
// The note every new database starts with.

namespace vesk::store {

inline constexpr const char* kWelcomeTitle = "Welcome to Vesk";
extern const char* const kWelcomeBody;

}  // namespace vesk::store
