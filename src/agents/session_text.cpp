/*
 * Cuts session text, turns folder texts into comparable keys and converts three forms of time to
 * whole milliseconds since 1970. The folder keys and the text cuts all start from trim_white_view,
 * so they agree on what white space at the ends is. same_project_path compares two keys from
 * normalize_project_path, which picks the Windows or the Linux rule for each text by itself. No
 * function keeps state between calls, and a returned view points into the caller's text, which
 * must outlive it.
 */
#include "agents/session_text.hpp"

#include <charconv>

#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

bool ascii_white(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string trim_white(std::string_view text) { return std::string(trim_white_view(text)); }

// ASCII bytes are tested directly and only the others are decoded. For a text of white space alone
// b reaches the end, so the second loop does not run and the view is empty.
std::string_view trim_white_view(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size()) {
    const auto c = static_cast<unsigned char>(text[b]);
    if (c < 0x80) {
      if (!ascii_white(c)) break;
      ++b;
      continue;
    }
    std::size_t next = b;
    if (!util::is_unicode_whitespace(util::next_code_point(text, next))) break;
    b = next;
  }
  std::size_t e = text.size();
  while (e > b) {
    const auto c = static_cast<unsigned char>(text[e - 1]);
    if (c < 0x80) {
      if (!ascii_white(c)) break;
      --e;
      continue;
    }
    // Step back to the first byte of the last character.
    std::size_t start = e - 1;
    while (start > b && e - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    const char32_t cp = util::next_code_point(text, pos);
    // U+3000 is the bytes E3 80 80: start has gone back two bytes, and decoding from it must end
    // exactly at e. If it ends elsewhere, the last bytes are not one whole character and they
    // stay.
    if (pos != e || !util::is_unicode_whitespace(cp)) break;
    e = start;
  }
  return text.substr(b, e - b);
}

bool is_windows_path(std::string_view text) {
  const std::string_view t = trim_white_view(text);
  if (t.empty() || t.front() == '/') return false;
  const auto c = static_cast<unsigned char>(t[0]);
  // OR with 0x20 folds ASCII capitals to small letters, so C (0x43) is tested as c (0x63).
  const bool drive = t.size() >= 2 && t[1] == ':' && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return drive || t.find('\\') != std::string_view::npos;
}

std::string windows_folder_key(std::string_view text) {
  std::string s = trim_white(text);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  while (!s.empty() && s.back() == '/') s.pop_back();
  return util::to_lower_full(s);
}

std::string normalize_project_path(std::string_view text) {
  if (is_windows_path(text)) return windows_folder_key(text);
  // Linux folders differ by case: only the ends and trailing "/" are loose.
  std::string_view s = trim_white_view(text);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

bool same_project_path(std::string_view a, std::string_view b) {
  return normalize_project_path(a) == normalize_project_path(b);
}

std::string truncate_chars_ellipsis(std::string_view text, std::size_t n) {
  const std::string_view s = trim_white_view(text);
  if (util::char_count(s) <= n) return std::string(s);
  return util::cut_chars(s, n) + "\u2026";
}

std::string take_chars(std::string_view text, std::size_t n) { return util::cut_chars(trim_white_view(text), n); }

// A signed decimal of exactly the field's width; a leading sign is allowed, as integer parsing
// allows it.
static std::optional<std::int64_t> fixed_int(std::string_view s) {
  // The callers pass at most four bytes, so v cannot overflow. An empty text or a lone sign gives
  // nothing.
  std::size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

// Rounds down where C++ division rounds towards zero: -1 by 400 gives -1, not 0. That keeps the
// year within its era at 0 to 399 for years before 0 too.
static std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::optional<std::int64_t> parse_timestamp_ms(std::optional<std::string_view> text) {
  if (!text || text->size() < 19) return std::nullopt;
  const std::string_view t = *text;
  if (t[4] != '-' || t[7] != '-' || t[10] != 'T') return std::nullopt;
  const auto year = fixed_int(t.substr(0, 4));
  const auto month = fixed_int(t.substr(5, 2));
  const auto day = fixed_int(t.substr(8, 2));
  const auto hour = fixed_int(t.substr(11, 2));
  const auto minute = fixed_int(t.substr(14, 2));
  const auto second = fixed_int(t.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  std::int64_t millis = 0;
  if (t.size() > 19 && t[19] == '.') {
    std::string digits;
    for (std::size_t i = 20; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) digits.push_back(t[i]);
    while (digits.size() < 3) digits.push_back('0');
    // Only the first three digits count: .5 is padded to 500 and .123456 is cut to 123.
    millis = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
  }
  // Days from civil, proleptic Gregorian.
  const std::int64_t y = *month < 3 ? *year - 1 : *year;
  // The year starts in March here, which puts the leap day last. For 2024-03-01, era is 5, yoe 24,
  // doy 0 and doe 8766, so days is 730485 + 8766 - 719468 = 19783.
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = ((*month + 9) % 12 + 12) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + *day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = era * 146097 + doe - 719468;
  return (days * 86400 + *hour * 3600 + *minute * 60 + *second) * 1000 + millis;
}

std::int64_t filetime_to_ms(std::uint64_t ticks) {
  constexpr std::uint64_t kEpoch = 116444736000000000ULL;
  // Must come before the subtraction, which is unsigned and would wrap.
  if (ticks < kEpoch) return 0;
  const std::uint64_t t = ticks - kEpoch;
  return static_cast<std::int64_t>(t / 10000000 * 1000 + (t % 10000000) / 10000);
}

std::int64_t unix_time_to_ms(std::int64_t sec, std::int64_t nsec) {
  if (sec < 0) return 0;
  return sec * 1000 + nsec / 1000000;
}

std::string_view trim_ascii_ws(std::string_view line) {
  // Narrower than ascii_white: a vertical tab is not stripped.
  const auto ws = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
  std::size_t b = 0, e = line.size();
  while (b < e && ws(line[b])) ++b;
  while (e > b && ws(line[e - 1])) --e;
  return line.substr(b, e - b);
}

}  // namespace vesk::agents
