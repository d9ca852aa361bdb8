#include "lockbox/password_args.hpp"

#include "core/args.hpp"
#include "util/json.hpp"

namespace vesk::lockbox {

PasswordArgs::PasswordArgs(const core::Call& call, std::initializer_list<const char*> keys) : call_(call) {
  if (!call.args.is_object()) return;
  // The dispatcher owns the request as a mutable value; the call only sees it as const.
  auto& args = const_cast<nlohmann::json&>(call.args);
  for (const char* key : keys) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) continue;
    auto& text = it->get_ref<std::string&>();
    taken_.emplace(key, util::SecureString(text));
    util::wipe_string(text);
  }
}

Result<std::optional<util::SecureString>> PasswordArgs::optional(const char* key) {
  if (auto it = taken_.find(key); it != taken_.end())
    return std::optional<util::SecureString>(std::move(it->second));
  // Absent, null or of another type: the ordinary reader gives the right answer or error.
  auto plain = core::opt_string(call_, key);
  if (!plain) return fail(plain.error());
  return std::optional<util::SecureString>{};
}

Result<util::SecureString> PasswordArgs::required(const char* key) {
  auto value = optional(key);
  if (!value) return fail(value.error());
  if (!*value)
    return fail(core::invalid_args(call_, key, "command " + call_.name + " missing required key " + key));
  return std::move(**value);
}

}  // namespace vesk::lockbox
