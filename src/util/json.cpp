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

namespace {

// Builds the value as the library's own reader does, but moves each string out of the reader's
// buffer instead of copying it: a note's body in the arguments is held once, not twice.
class MovingReader {
 public:
  MovingReader(Json& root, bool refuse_duplicate_keys) : root_(root), refuse_(refuse_duplicate_keys) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return put(v); }
  bool string(Json::string_t& v) { return put(std::move(v)); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) {
    open_.push_back(place(Json::object()));
    if (refuse_) seen_.emplace_back();
    return true;
  }
  bool key(Json::string_t& k) {
    if (refuse_ && !seen_.back().insert(k).second) throw DuplicateKey{k};
    slot_ = &(*open_.back())[k];
    return true;
  }
  bool end_object() {
    open_.pop_back();
    if (refuse_) seen_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open_.push_back(place(Json::array()));
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    throw ex;
  }

 private:
  template <class V>
  bool put(V&& v) {
    place(Json(std::forward<V>(v)));
    return true;
  }
  Json* place(Json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *open_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }

  Json& root_;
  bool refuse_;
  std::vector<Json*> open_;
  Json* slot_ = nullptr;
  std::vector<std::set<std::string>> seen_;
};

}  // namespace

std::expected<Json, std::string> parse_json(std::string_view text, bool refuse_duplicate_keys) {
  if (json_nests_deeper_than(text, kMaxJsonDepth))
    return std::unexpected(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
  try {
    Json value;
    MovingReader reader(value, refuse_duplicate_keys);
    Json::sax_parse(text.begin(), text.end(), &reader);
    return value;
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
