#pragma once
// Reading a command's arguments by key. A missing required key or a value of the wrong type fails
// with "invalid args `{key}` for command `{name}`: {reason}". Null counts as absent.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command.hpp"
#include "core/error.hpp"

namespace vesk::core {

AppError invalid_args(const Call& call, const char* key, const std::string& reason);

// A reader takes a present, non-null value; its error is the reason text.
template <class T>
using ArgReader = std::function<std::expected<T, std::string>(const nlohmann::json&)>;

std::expected<std::string, std::string> read_string(const nlohmann::json& v);
std::expected<bool, std::string> read_bool(const nlohmann::json& v);
std::expected<std::uint32_t, std::string> read_u32(const nlohmann::json& v);
std::expected<std::uint64_t, std::string> read_u64(const nlohmann::json& v);
std::expected<std::vector<std::string>, std::string> read_strings(const nlohmann::json& v);
// A string that names a file or folder: one holding U+0000 is refused before anything sees it, since
// the system calls would stop at the zero and reach another file than the checks looked at.
std::expected<std::string, std::string> read_path(const nlohmann::json& v);
std::expected<std::vector<std::string>, std::string> read_paths(const nlohmann::json& v);

template <class T>
Result<std::optional<T>> opt_arg(const Call& call, const char* key, const ArgReader<T>& read) {
  if (!call.args.is_object()) return std::optional<T>{};
  auto it = call.args.find(key);
  if (it == call.args.end() || it->is_null()) return std::optional<T>{};
  auto value = read(*it);
  if (!value) return fail(invalid_args(call, key, value.error()));
  return std::optional<T>(std::move(*value));
}

template <class T>
Result<T> req_arg(const Call& call, const char* key, const ArgReader<T>& read) {
  auto value = opt_arg<T>(call, key, read);
  if (!value) return fail(value.error());
  if (!value->has_value()) return fail(invalid_args(call, key, "command " + call.name + " missing required key " + key));
  return std::move(**value);
}

// A required value handed to `read` to keep: moved out of a task command's own arguments (read
// no more after), copied from a main-thread command's. A note's body changes hands, not copied.
// Fails as req_arg does.
template <class T>
Result<T> take_arg(const Call& call, const char* key,
                   const std::function<std::expected<T, std::string>(nlohmann::json)>& read) {
  if (call.args.is_object()) {
    if (auto it = call.args.find(key); it != call.args.end() && !it->is_null()) {
      auto value = read(call.own_args != nullptr ? std::move((*call.own_args)[key]) : nlohmann::json(*it));
      if (!value) return fail(invalid_args(call, key, value.error()));
      return std::move(*value);
    }
  }
  return fail(invalid_args(call, key, "command " + call.name + " missing required key " + key));
}

inline Result<std::string> arg_string(const Call& c, const char* key) { return req_arg<std::string>(c, key, read_string); }
inline Result<std::optional<std::string>> opt_string(const Call& c, const char* key) {
  return opt_arg<std::string>(c, key, read_string);
}
inline Result<bool> arg_bool(const Call& c, const char* key) { return req_arg<bool>(c, key, read_bool); }
inline Result<std::optional<bool>> opt_bool(const Call& c, const char* key) { return opt_arg<bool>(c, key, read_bool); }
inline Result<std::uint32_t> arg_u32(const Call& c, const char* key) { return req_arg<std::uint32_t>(c, key, read_u32); }
inline Result<std::optional<std::uint32_t>> opt_u32(const Call& c, const char* key) {
  return opt_arg<std::uint32_t>(c, key, read_u32);
}
inline Result<std::optional<std::uint64_t>> opt_u64(const Call& c, const char* key) {
  return opt_arg<std::uint64_t>(c, key, read_u64);
}
inline Result<std::vector<std::string>> arg_strings(const Call& c, const char* key) {
  return req_arg<std::vector<std::string>>(c, key, read_strings);
}
// Paths, read by `read_path`: every command argument that names a file or folder comes through these.
inline Result<std::string> arg_path(const Call& c, const char* key) { return req_arg<std::string>(c, key, read_path); }
inline Result<std::optional<std::string>> opt_path(const Call& c, const char* key) {
  return opt_arg<std::string>(c, key, read_path);
}
inline Result<std::vector<std::string>> arg_paths(const Call& c, const char* key) {
  return req_arg<std::vector<std::string>>(c, key, read_paths);
}
// Any JSON value, required.
Result<nlohmann::json> arg_value(const Call& c, const char* key);

}  // namespace vesk::core
