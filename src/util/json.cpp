/*
 * Reads JSON text into values under a nesting limit, writes values back as compact text, and
 * checks or describes single values for error messages. Each parse function scans the bracket
 * depth first and only then lets the library read. In parse_json and parse_secret_json,
 * SkippingIterator hides strings that were decoded ahead while MovingReader puts their values into
 * the tree. Both step through the same list, so it must be in text order and outlive the read.
 * Failures inside the reader travel as exceptions and become error text in the parse functions.
 */
#include "util/json.hpp"

#include <fmt/format.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "util/json_long_strings.hpp"
#include "util/json_wipe.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::util {
namespace {

// Not derived from std::exception, so parse_json's inner handler for library errors lets it pass
// and a repeated key ends the reading without a second pass.
struct DuplicateKey {
  std::string key;
};

}  // namespace

// With limit 1, `["[",{}]` reaches depth 1 at the first bracket, ignores the quoted one and
// returns true at the brace, where depth becomes 2.
bool json_nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The byte after a backslash is skipped, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Returns at the first bracket too deep, so the rest of the text is not scanned.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket at depth 0 is ignored; the unsigned count would otherwise wrap and
      // pass any limit.
      --depth;
    }
  }
  return false;
}

bool json_nests_deeper_than(const Json& value, std::size_t limit) {
  // Each entry pairs a value with the number of containers around it, so the root starts at 0.
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    // Copies the pair, because pop_back destroys the entry.
    const auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_structured()) continue;
    // A container counts itself: with limit 1, `[1]` passes, while the inner array of `[[]]` gives
    // 1 + 1 and is too deep.
    if (depth + 1 > limit) return true;
    for (const auto& member : *v) pending.emplace_back(&member, depth + 1);
  }
  return false;
}

namespace {

// Builds the value as the library's own reader does, but moves each string out of the reader's
// buffer instead of copying it: a note's body in the arguments is held once, not twice.
// Long strings decoded ahead (see json_long_strings.hpp) replace the "" the reader was shown in
// their place, counted by their ordinal among the string tokens.
class MovingReader {
 public:
  MovingReader(Json& root, bool refuse_duplicate_keys, std::vector<LongJsonString>* long_strings = nullptr)
      : root_(root), refuse_(refuse_duplicate_keys), long_(long_strings) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return put(v); }
  bool string(Json::string_t& v) { return put(std::move(taken(v))); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) {
    // The empty container goes into the tree before its members, and they are added through this
    // pointer. It stays valid because only the innermost open container grows, so no parent array
    // reallocates while a child is open.
    open_.push_back(place(Json::object()));
    if (refuse_) seen_.emplace_back();
    return true;
  }
  bool key(Json::string_t& token) {
    Json::string_t& k = taken(token);
    if (refuse_ && !seen_.back().insert(k).second) throw DuplicateKey{k};
    // Creates the member as null or finds the existing one; when duplicates are allowed, the later
    // value therefore overwrites the earlier.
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
    // Throwing, rather than returning false, carries the library's message to the handlers of the
    // parse functions.
    throw ex;
  }

 private:
  Json::string_t& taken(Json::string_t& token) {
    // Counts every string token, keys included, to match LongJsonString::ordinal. In
    // `{"k":[1,"long"]}` the key takes 0 and the value 1.
    const std::size_t ordinal = ordinal_++;
    if (long_ == nullptr || next_long_ == long_->size() || (*long_)[next_long_].ordinal != ordinal) return token;
    return (*long_)[next_long_++].value;
  }
  template <class V>
  bool put(V&& v) {
    place(Json(std::forward<V>(v)));
    return true;
  }
  Json* place(Json&& v) {
    // With no container open, the value is the whole document.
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
  // Where the value after the last key goes. Nested objects overwrite it, but the next key sets it
  // again before it is used.
  Json* slot_ = nullptr;
  // One set of keys for each open object, kept in step with open_ only when duplicates are
  // refused.
  std::vector<std::set<std::string>> seen_;
  std::vector<LongJsonString>* long_;
  std::size_t next_long_ = 0;
  std::size_t ordinal_ = 0;
};

// The text as the library's reader reads it, a character at a time, with the inside of each long
// string skipped: the reader sees "" there.
class SkippingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  SkippingIterator(std::string_view text, std::size_t at, const std::vector<LongJsonString>* skips)
      : text_(text), at_(at), skips_(skips) {}
  const char& operator*() const { return text_[at_]; }
  SkippingIterator& operator++() {
    ++at_;
    // Jumps from the first byte of a hidden string to its closing quote. In `["abcd"]`, begin is 2
    // and end is 6, so the step from index 1 lands on 6. An empty string has begin equal to end,
    // and only next_ moves on.
    if (next_ < skips_->size() && at_ == (*skips_)[next_].begin) at_ = (*skips_)[next_++].end;
    return *this;
  }
  SkippingIterator operator++(int) {
    auto before = *this;
    ++*this;
    return before;
  }
  // Position alone decides, since the end iterator never advances its own next_.
  bool operator==(const SkippingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const SkippingIterator& other) const { return at_ != other.at_; }

 private:
  std::string_view text_;
  std::size_t at_;
  const std::vector<LongJsonString>* skips_;
  std::size_t next_ = 0;
};

}  // namespace

std::expected<Json, std::string> parse_json(std::string_view text, bool refuse_duplicate_keys) {
  if (json_nests_deeper_than(text, kMaxJsonDepth))
    return std::unexpected(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
  try {
    Json value;
    // A text with long strings is read with them decoded ahead. Should the reader still refuse it,
    // it is read again as a whole, so the error names the place in the text the caller sent.
    if (auto long_strings = decode_long_json_strings(text); long_strings && !long_strings->empty()) {
      try {
        MovingReader reader(value, refuse_duplicate_keys, &*long_strings);
        Json::sax_parse(SkippingIterator(text, 0, &*long_strings), SkippingIterator(text, text.size(), &*long_strings),
                        &reader);
        return value;
      } catch (const Json::exception&) {
        // Drops the partial tree before the second reading.
        value = Json();
      }
    }
    // Also reached when no string is long or one could not be decoded; the library then words any
    // error itself.
    MovingReader reader(value, refuse_duplicate_keys);
    Json::sax_parse(text.begin(), text.end(), &reader);
    return value;
  } catch (const DuplicateKey& dup) {
    return std::unexpected(fmt::format("duplicate field `{}`", dup.key));
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<Json, std::string> parse_secret_json(std::string_view text, bool refuse_duplicate_keys) {
  if (json_nests_deeper_than(text, kMaxJsonDepth))
    return std::unexpected(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
  // Every string decoded ahead, each into one buffer of its token's size: the reader is shown ""
  // for all of them, so it grows no buffer of its own around a secret.
  auto strings = decode_long_json_strings(text, 0);
  // A fixed message, which quotes nothing from the text.
  if (!strings) return std::unexpected(std::string("a string that is no valid JSON string"));
  Json value;
  std::string error;
  try {
    MovingReader reader(value, refuse_duplicate_keys, &*strings);
    Json::sax_parse(SkippingIterator(text, 0, &*strings), SkippingIterator(text, text.size(), &*strings), &reader);
  } catch (const DuplicateKey& dup) {
    error = fmt::format("duplicate field `{}`", dup.key);
  } catch (const std::exception& e) {
    // The reader's own words: with every string shown as "", they quote none of the text's.
    error = e.what();
  }
  // Short values stay in their buffers inside the vector once moved into the tree.
  for (LongJsonString& s : *strings) wipe_string(s.value);
  if (error.empty()) return value;
  // The tree may already hold strings moved in before the failure.
  wipe_json_strings(value);
  return std::unexpected(std::move(error));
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

// The library's default handler throws on invalid UTF-8; this one substitutes instead, so such
// strings can still be written.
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
      // The library's own spelling keeps the fraction: 5.0 reads `5.0`, not `5`.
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
  // Unsigned is tested first, because a value above the signed maximum would turn negative when
  // read as int64.
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) return v.get<std::uint64_t>();
  if (v.is_number_integer()) return std::unexpected(fmt::format("invalid value: {}, expected u64", describe_json_value(v)));
  return std::unexpected(invalid_type(v, "u64"));
}

std::expected<std::uint32_t, std::string> read_u32(const Json& v) {
  const bool whole = v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  if (whole && v.get<std::uint64_t>() <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(v.get<std::uint64_t>());
  // The library counts unsigned numbers as integers too, so both -1 and 4294967296 arrive here as
  // invalid values, while 1.5 falls through to the invalid type.
  if (v.is_number_integer()) return std::unexpected(fmt::format("invalid value: {}, expected u32", describe_json_value(v)));
  return std::unexpected(invalid_type(v, "u32"));
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json_value(value), expected);
}

// Uses its own stack of pointers, so deep values cost heap rather than call stack.
void wipe_json_strings(Json& value) {
  std::vector<Json*> pending{&value};
  while (!pending.empty()) {
    Json* v = pending.back();
    pending.pop_back();
    if (v->is_string()) {
      // The reference reaches the string held in the tree; a plain get would wipe a copy.
      wipe_string(v->get_ref<std::string&>());
    } else if (v->is_structured()) {
      for (auto& member : *v) pending.push_back(&member);
    }
  }
}

}  // namespace vesk::util
