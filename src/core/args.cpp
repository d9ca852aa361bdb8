#include "core/args.hpp"

#include <fmt/format.h>

#include "util/json.hpp"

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

std::expected<std::uint64_t, std::string> read_u64(const nlohmann::json& v) {
  // Values built in code are signed even when not negative.
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) return v.get<std::uint64_t>();
  if (v.is_number_integer())
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected u64", v.get<std::int64_t>()));
  return std::unexpected(util::invalid_type(v, "u64"));
}

std::expected<std::uint32_t, std::string> read_u32(const nlohmann::json& v) {
  const bool whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (whole && v.get<std::uint64_t>() <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(v.get<std::uint64_t>());
  if (v.is_number_unsigned())
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected u32", v.get<std::uint64_t>()));
  if (v.is_number_integer())
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected u32", v.get<std::int64_t>()));
  return std::unexpected(util::invalid_type(v, "u32"));
}

std::expected<std::vector<std::string>, std::string> read_strings(const nlohmann::json& v) {
  if (!v.is_array()) return std::unexpected(util::invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    if (!e.is_string()) return std::unexpected(util::invalid_type(e, "a string"));
    out.push_back(e.get<std::string>());
  }
  return out;
}

Result<nlohmann::json> arg_value(const Call& c, const char* key) {
  if (c.args.is_object()) {
    auto it = c.args.find(key);
    if (it != c.args.end()) return *it;
  }
  return fail(invalid_args(c, key, "command " + c.name + " missing required key " + key));
}

}  // namespace vesk::core
