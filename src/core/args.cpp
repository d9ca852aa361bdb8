/*
 * Turns JSON values into typed ones, or into the reason they don't fit. The readers see only the
 * value; the templates in the header look up the key, call a reader and pass its reason to
 * invalid_args, which adds the key and the command's name. The path readers build on the string
 * readers and add a check for U+0000.
 */
#include "core/args.hpp"

#include <fmt/format.h>

#include "util/json.hpp"
#include "util/path.hpp"

namespace vesk::core {

AppError invalid_args(const Call& call, const char* key, const std::string& reason) {
  return error_message(fmt::format("invalid args `{}` for command `{}`: {}", key, call.name, reason));
}

std::expected<std::string, std::string> read_string(const nlohmann::json& v) {
  if (!v.is_string()) return std::unexpected(util::invalid_type(v, "a string"));
  return v.get<std::string>();
}

std::expected<bool, std::string> read_bool(const nlohmann::json& v) {
  if (!v.is_boolean()) return std::unexpected(util::invalid_type(v, "a boolean"));
  return v.get<bool>();
}

std::expected<std::uint64_t, std::string> read_u64(const nlohmann::json& v) { return util::read_u64(v); }

std::expected<std::uint32_t, std::string> read_u32(const nlohmann::json& v) { return util::read_u32(v); }

std::expected<std::vector<std::string>, std::string> read_strings(const nlohmann::json& v) {
  if (!v.is_array()) return std::unexpected(util::invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  // One wrong element fails the whole list: ["a", 1] gives the type error for 1, not a list
  // holding "a".
  for (const auto& e : v) {
    if (!e.is_string()) return std::unexpected(util::invalid_type(e, "a string"));
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::expected<std::string, std::string> read_path(const nlohmann::json& v) {
  auto text = read_string(v);
  // When read_string failed, the check is skipped and its type error is returned unchanged below.
  if (text && util::holds_nul(*text)) return std::unexpected(std::string(util::kNulInPath));
  return text;
}

std::expected<std::vector<std::string>, std::string> read_paths(const nlohmann::json& v) {
  auto texts = read_strings(v);
  if (!texts) return texts;
  for (const auto& t : *texts) {
    if (util::holds_nul(t)) return std::unexpected(std::string(util::kNulInPath));
  }
  return texts;
}

Result<nlohmann::json> arg_value(const Call& c, const char* key) {
  if (c.args.is_object()) {
    auto it = c.args.find(key);
    // A null that is present is returned as a value here, whereas req_arg reports it as a missing
    // key. Arguments that aren't an object end in the missing-key error below.
    if (it != c.args.end()) return *it;
  }
  return fail(invalid_args(c, key, "command " + c.name + " missing required key " + key));
}

}  // namespace vesk::core
