// Quoting text as a JSON string: the hot path of every list reply, so it copies runs of plain
// bytes at once instead of going through a JSON value.
#include <simdjson.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace vesk::util {
namespace {

// What each byte below 0x80 becomes: 0 copies it, 'u' writes \u00XX, else the escape letter.
constexpr std::array<char, 128> kEscape = [] {
  std::array<char, 128> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

// The bytes of 8 that need an escape (below 0x20, '"' or '\\'), as their high bits.
std::uint64_t word_escapes(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const auto zero_byte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  // A borrow runs only upward out of a byte that is itself a hit, so the lowest flagged byte is
  // always a real one.
  const std::uint64_t below_space = (w - ones * 0x20) & ~w & highs;
  return below_space | zero_byte(w ^ (ones * '"')) | zero_byte(w ^ (ones * '\\'));
}

// The first byte in [p, end) that needs an escape, or `end`. `beyond_ascii` is set when a byte
// passed over (or found) is >= 0x80: only such text needs the UTF-8 check.
const char* next_escape_words(const char* p, const char* end, bool& beyond_ascii) {
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if ((w & highs) != 0) beyond_ascii = true;
    if (const std::uint64_t hit = word_escapes(w); hit != 0) return p + __builtin_ctzll(hit) / 8;
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) beyond_ascii = true;
    else if (kEscape[c] != 0) return p;
  }
  return end;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const char* next_escape_avx2(const char* p, const char* end, bool& beyond_ascii) {
  const __m256i below = _mm256_set1_epi8(0x1f);
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  __m256i seen = _mm256_setzero_si256();
  for (; end - p >= 32; p += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    seen = _mm256_or_si256(seen, x);
    const __m256i control = _mm256_cmpeq_epi8(_mm256_subs_epu8(x, below), _mm256_setzero_si256());
    const __m256i hit = _mm256_or_si256(control, _mm256_or_si256(_mm256_cmpeq_epi8(x, quote), _mm256_cmpeq_epi8(x, backslash)));
    if (const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hit)); mask != 0) {
      if (_mm256_movemask_epi8(seen) != 0) beyond_ascii = true;
      return p + __builtin_ctz(mask);
    }
  }
  if (_mm256_movemask_epi8(seen) != 0) beyond_ascii = true;
  return next_escape_words(p, end, beyond_ascii);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

const char* next_escape(const char* p, const char* end, bool& beyond_ascii) {
#if defined(__x86_64__)
  if (kHasAvx2) return next_escape_avx2(p, end, beyond_ascii);
#endif
  return next_escape_words(p, end, beyond_ascii);
}

}  // namespace

void append_json_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::size_t start = out.size();
  // Callers that write much size the buffer first (json_quoted_size): a reserve past the capacity
  // doubles it.
  if (out.capacity() < out.size() + text.size() + 2) out.reserve(out.size() + text.size() + 2);
  out += '"';
  bool beyond_ascii = false;
  const char* end = text.data() + text.size();
  const char* run = text.data();
  for (const char* p = run; (p = next_escape(p, end, beyond_ascii)) != end;) {
    out.append(run, static_cast<std::size_t>(p - run));
    const auto c = static_cast<unsigned char>(*p);
    const char e = kEscape[c];
    if (e == 'u') {
      const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(code, sizeof code);
    } else {
      out += '\\';
      out += e;
    }
    run = ++p;
  }
  out.append(run, static_cast<std::size_t>(end - run));
  out += '"';
  // Text that isn't UTF-8 is written again the slow way, which replaces the bad bytes.
  if (beyond_ascii && !simdjson::validate_utf8(text.data(), text.size())) {
    out.resize(start);
    out += dump_json(Json(std::string(text)));
  }
}

std::size_t json_quoted_size(std::string_view text) {
  std::size_t size = text.size() + 2;
  bool beyond_ascii = false;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); (p = next_escape(p, end, beyond_ascii)) != end; ++p)
    size += kEscape[static_cast<unsigned char>(*p)] == 'u' ? 5 : 1;
  if (beyond_ascii && !simdjson::validate_utf8(text.data(), text.size())) return dump_json(Json(std::string(text))).size();
  return size;
}

std::string json_quote(std::string_view text) {
  std::string out;
  out.reserve(json_quoted_size(text));
  append_json_quoted(out, text);
  return out;
}

}  // namespace vesk::util

namespace vesk::util {

namespace {

// The bytes of the UTF-8 sequence at `i`; 1 for ASCII and for a broken sequence, which is passed
// through as it stands (the text is our own UTF-8).
std::size_t sequence_length(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
  return i + length > text.size() ? 1 : length;
}

// Where the run of ASCII bytes from `i` ends. Large replies are mostly ASCII: whole words at a
// time, four at once while none has a high bit.
std::size_t ascii_run_end(std::string_view text, std::size_t i) {
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const char* p = text.data();
  const std::size_t n = text.size();
  for (; i + 32 <= n; i += 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + i, 32);
    if (((w[0] | w[1] | w[2] | w[3]) & highs) != 0) break;
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((w & highs) != 0) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// The ASCII form of `json_text` in pieces: `put(data, size)` for each run copied as it stands
// and each escape written.
template <class Put>
void ascii_pieces(std::string_view json_text, Put&& put) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto escape = [&](std::uint32_t unit) {
    const char code[] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
    put(code, sizeof code);
  };
  for (std::size_t i = 0; i < json_text.size();) {
    const std::size_t plain = ascii_run_end(json_text, i);
    if (plain > i) put(json_text.data() + i, plain - i);
    if (plain == json_text.size()) break;
    i = plain;
    const std::size_t length = sequence_length(json_text, i);
    if (length == 1) {
      put(json_text.data() + i++, 1);
      continue;
    }
    std::uint32_t point = static_cast<unsigned char>(json_text[i]) & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(json_text[i + k]) & 0x3f);
    if (point >= 0x10000) {
      point -= 0x10000;
      escape(0xd800 + (point >> 10));
      escape(0xdc00 + (point & 0x3ff));
    } else {
      escape(point);
    }
    i += length;
  }
}

}  // namespace

std::size_t json_ascii_size(std::string_view json_text) {
  std::size_t size = 0;
  ascii_pieces(json_text, [&](const char*, std::size_t piece) { size += piece; });
  return size;
}

void append_json_ascii(std::string& out, std::string_view json_text) {
  ascii_pieces(json_text, [&](const char* data, std::size_t size) { out.append(data, size); });
}

char* write_json_ascii(char* out, std::string_view json_text) {
  ascii_pieces(json_text, [&](const char* data, std::size_t size) {
    std::memcpy(out, data, size);
    out += size;
  });
  return out;
}

std::string json_ascii(std::string_view json_text) {
  std::string out;
  out.reserve(json_ascii_size(json_text));
  append_json_ascii(out, json_text);
  return out;
}

}  // namespace vesk::util
