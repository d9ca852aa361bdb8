#include "util/json.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace vesk::util {
namespace {

struct DuplicateKey {
  std::string key;
};

}  // namespace

bool json_nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

bool json_nests_deeper_than(const Json& value, std::size_t limit) {
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_structured()) continue;
    if (depth + 1 > limit) return true;
    for (const auto& member : *v) pending.emplace_back(&member, depth + 1);
  }
  return false;
}

std::expected<Json, std::string> parse_json(std::string_view text, bool refuse_duplicate_keys) {
  if (json_nests_deeper_than(text, kMaxJsonDepth))
    return std::unexpected(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
  try {
    if (!refuse_duplicate_keys) return Json::parse(text.begin(), text.end());
    std::vector<std::set<std::string>> seen;
    Json::parser_callback_t check = [&](int, Json::parse_event_t event, Json& parsed) {
      switch (event) {
        case Json::parse_event_t::object_start:
          seen.emplace_back();
          break;
        case Json::parse_event_t::object_end:
          if (!seen.empty()) seen.pop_back();
          break;
        case Json::parse_event_t::key:
          if (!seen.empty() && !seen.back().insert(parsed.get<std::string>()).second)
            throw DuplicateKey{parsed.get<std::string>()};
          break;
        default:
          break;
      }
      return true;
    };
    return Json::parse(text.begin(), text.end(), check);
  } catch (const DuplicateKey& dup) {
    return std::unexpected(fmt::format("duplicate field `{}`", dup.key));
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<OrderedJson, std::string> parse_ordered_json(std::string_view text) {
  if (json_nests_deeper_than(text, kMaxJsonDepth))
    return std::unexpected(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
  try {
    return OrderedJson::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::string dump_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string dump_json(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}


std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case Json::value_t::string:
      return fmt::format("string {}", dump_json(value));
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::expected<std::uint64_t, std::string> read_u64(const Json& v) {
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) return v.get<std::uint64_t>();
  if (v.is_number_integer()) return std::unexpected(fmt::format("invalid value: {}, expected u64", describe_json_value(v)));
  return std::unexpected(invalid_type(v, "u64"));
}

std::expected<std::uint32_t, std::string> read_u32(const Json& v) {
  const bool whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (whole && v.get<std::uint64_t>() <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(v.get<std::uint64_t>());
  if (v.is_number_integer()) return std::unexpected(fmt::format("invalid value: {}, expected u32", describe_json_value(v)));
  return std::unexpected(invalid_type(v, "u32"));
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json_value(value), expected);
}

}  // namespace vesk::util
