#include "util/json_long_strings.hpp"

#include <algorithm>
#include <cstring>

#include "util/secure_bytes.hpp"

namespace vesk::util {
namespace {

bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the well-formed UTF-8 sequence at `i`, or 0: the ranges the library's reader
// accepts (no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  const unsigned char c = at(0);
  const auto tail = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k)
      if (!in(at(k), 0x80, 0xBF)) return false;
    return true;
  };
  if (in(c, 0xC2, 0xDF)) return tail(1, 2) ? 2 : 0;
  if (c == 0xE0) return in(at(1), 0xA0, 0xBF) && tail(2, 3) ? 3 : 0;
  if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF)) return tail(1, 3) ? 3 : 0;
  if (c == 0xED) return in(at(1), 0x80, 0x9F) && tail(2, 3) ? 3 : 0;
  if (c == 0xF0) return in(at(1), 0x90, 0xBF) && tail(2, 4) ? 4 : 0;
  if (in(c, 0xF1, 0xF3)) return tail(1, 4) ? 4 : 0;
  if (c == 0xF4) return in(at(1), 0x80, 0x8F) && tail(2, 4) ? 4 : 0;
  return 0;
}

// The four hex digits after "\u" at `i`, or -1.
long hex4(std::string_view s, std::size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  long v = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const char c = s[k];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return -1;
    v = v * 16 + d;
  }
  return v;
}

void append_code_point(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char simple_escape(char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

}  // namespace

std::optional<std::string> decode_json_string(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());  // escapes only shorten: never a second buffer
  // What was decoded before a refusal may be part of a password.
  const auto refuse = [&out]() -> std::optional<std::string> {
    wipe_string(out);
    return std::nullopt;
  };
  std::size_t i = 0;
  while (i < raw.size()) {
    std::size_t run = i;
    while (run < raw.size()) {
      const auto c = static_cast<unsigned char>(raw[run]);
      if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
      ++run;
    }
    out.append(raw.data() + i, run - i);
    i = run;
    if (i == raw.size()) break;
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8_length(raw, i);
      if (n == 0) return refuse();
      out.append(raw.data() + i, n);
      i += n;
    } else if (c != '\\' || i + 1 == raw.size()) {
      return refuse();  // a control character or a bare quote
    } else if (raw[i + 1] != 'u') {
      const char e = simple_escape(raw[i + 1]);
      if (e == 0) return refuse();
      out += e;
      i += 2;
    } else {
      const long first = hex4(raw, i);
      if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return refuse();
      if (first >= 0xD800 && first <= 0xDBFF) {
        const long second = hex4(raw, i + 6);
        if (second < 0xDC00 || second > 0xDFFF) return refuse();
        append_code_point(out, 0x10000 + ((static_cast<unsigned long>(first) - 0xD800) << 10) +
                                   (static_cast<unsigned long>(second) - 0xDC00));
        i += 12;
      } else {
        append_code_point(out, static_cast<unsigned long>(first));
        i += 6;
      }
    }
  }
  return out;
}

std::optional<std::vector<LongJsonString>> decode_long_json_strings(std::string_view text, std::size_t min_size) {
  std::vector<LongJsonString> found;
  // Short values sit in the vector's own storage: sized once for every token there can be, so no
  // growth leaves a copy of one behind.
  if (min_size < sizeof(std::string)) found.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '"')) / 2);
  std::size_t ordinal = 0;
  // The values decoded before a refusal may be passwords.
  const auto refuse = [&found]() -> std::optional<std::vector<LongJsonString>> {
    for (LongJsonString& s : found) wipe_string(s.value);
    return std::nullopt;
  };
  // Every text passes here: quotes are found with memchr, and a quote closes its string unless an
  // odd run of backslashes stands before it.
  const auto quote_from = [&](std::size_t from) {
    const void* at = from < text.size() ? std::memchr(text.data() + from, '"', text.size() - from) : nullptr;
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
  };
  for (std::size_t open = quote_from(0); open != std::string_view::npos;) {
    const std::size_t begin = open + 1;
    std::size_t end = quote_from(begin);
    for (;;) {
      if (end == std::string_view::npos) return refuse();
      std::size_t slashes = 0;
      while (end - slashes > begin && text[end - slashes - 1] == '\\') ++slashes;
      if (slashes % 2 == 0) break;
      end = quote_from(end + 1);
    }
    if (end - begin >= min_size) {
      auto value = decode_json_string(text.substr(begin, end - begin));
      if (!value) return refuse();
      found.push_back({ordinal, begin, end, std::move(*value)});
    }
    ++ordinal;
    open = quote_from(end + 1);
  }
  return found;
}

}  // namespace vesk::util
