#pragma once
// Taking passwords out of a command's arguments into wiping buffers.

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "core/command.hpp"
#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::lockbox {

// Moves each named string argument into a SecureString and wipes the request's own copy of it in
// place at once, whatever else fails later, so no password outlives the command in the request.
class PasswordArgs {
 public:
  PasswordArgs(const core::Call& call, std::initializer_list<const char*> keys);
  // The argument, or the invalid-args error (missing key, not a string).
  [[nodiscard]] Result<util::SecureString> required(const char* key);
  // None when absent or null; the invalid-args error when not a string.
  [[nodiscard]] Result<std::optional<util::SecureString>> optional(const char* key);

 private:
  const core::Call& call_;
  std::map<std::string, util::SecureString> taken_;
};

}  // namespace vesk::lockbox
