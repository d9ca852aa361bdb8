/*
 * Parses http and https addresses much as browsers do and writes them back in one normal form.
 * parse_http_url turns the text into trimmed code points, then feeds them to a state machine that
 * fills an HttpUrl, taking missing parts from an optional base. The host goes through parse_host,
 * which makes numeric and bracketed forms into addresses and the rest into an ASCII domain. User
 * name, password, path, query and fragment are percent-encoded before they are stored, so href
 * only joins strings. A refusal anywhere, such as another scheme or an unreadable host, ends the
 * parse with an empty result.
 */
#include "desktop/url.hpp"

#include <fmt/format.h>
#include <idn2.h>

#include <cstdlib>

#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

// Marks the end of the input. It lies far above the last Unicode code point, 0x10FFFF, so no
// character can be mistaken for it.
constexpr char32_t kEof = 0xFFFFFFFF;

// Names the part of the address being written, since a character that is harmless in one part can
// end another.
enum class Set { Fragment, Query, SpecialQuery, Path, Userinfo };

// Tells whether a character must be escaped in the given part. Control characters and everything
// above "~" always are. "%" is in none of the sets, so escapes already present pass through and
// aren't encoded twice.
bool in_set(char32_t c, Set set) {
  if (c < 0x20 || c > 0x7E) return true;
  auto any = [c](std::u32string_view chars) { return chars.find(c) != std::u32string_view::npos; };
  switch (set) {
    case Set::Fragment:
      return any(U" \"<>`");
    case Set::Query:
      return any(U" \"#<>");
    case Set::SpecialQuery:
      return any(U" \"#<>'");
    case Set::Path:
      return any(U" \"#<>?`{}");
    case Set::Userinfo:
      return any(U" \"#<>?^`{}/:;=@[\\]|");
  }
  return false;
}

// Appends the character as it is, or as one escape for each of its UTF-8 bytes: "é" becomes
// "%C3%A9".
void encode_into(std::string& out, char32_t c, Set set) {
  if (!in_set(c, set)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  std::string bytes;
  util::append_utf8(bytes, c);
  for (unsigned char b : bytes) out += fmt::format("%{:02X}", b);
}

bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that is_hex accepts. Setting bit 0x20 lower-cases a letter, so "B" and "b"
// both give 11.
int hex_value(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - '0');
  return static_cast<int>((c | 0x20) - 'a' + 10);
}

// Touches only A to Z whatever the locale, which leaves the bytes of UTF-8 sequences intact.
std::string lower_ascii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return s;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A "%" without two hexadecimal digits after it is kept as text. Decoding goes one level deep,
    // so "%2541" gives "%41" and not "A".
    if (in[i] == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// One part of a dotted IPv4 host: decimal, "0x" hexadecimal or "0" octal.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  // A lone "0" is too short for either prefix and stays decimal. After the prefix is removed
  // nothing may be left, so "0x" counts as zero.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  if (s.empty()) return 0;
  std::uint64_t value = 0;
  for (char ch : s) {
    int d = -1;
    if (radix == 16 && is_hex(static_cast<unsigned char>(ch))) d = hex_value(static_cast<unsigned char>(ch));
    // The upper bound follows the radix, so "8" and "9" are no digits in an octal part and "08" is
    // refused.
    if (radix != 16 && ch >= '0' && ch < '0' + radix) d = ch - '0';
    if (d < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    if (value > (1ULL << 40)) value = 1ULL << 40;  // large enough to fail, small enough not to wrap
  }
  return value;
}

// Returns at least one part, even for empty text, so callers may use back() freely. Neighbouring
// dots give empty parts. The parts are views into the argument, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Decides whether a host has to be an IPv4 address, going by its last part and ignoring one
// trailing dot. Digits count even when they aren't a valid number: "a.08" is sent to the address
// parser and refused there instead of passing as a domain.
bool ends_in_number(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool digits = !last.empty();
  for (char ch : last) digits = digits && ch >= '0' && ch <= '9';
  return digits || ipv4_number(last).has_value();
}

std::string ipv4_text(std::uint32_t a) {
  return fmt::format("{}.{}.{}.{}", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
}

// Writes the address in brackets, with the longest run of zero pieces shortened to "::".
std::string ipv6_text(const std::array<std::uint8_t, 16>& b) {
  std::uint16_t pieces[8];
  for (int i = 0; i < 8; ++i) pieces[i] = static_cast<std::uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
  // Starting at length 1 means a single zero piece is never shortened. The strict comparison below
  // keeps the first of two equally long runs.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && pieces[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      // After an earlier piece one colon is already written, so only one more is needed:
      // 2001:db8:0:0:0:0:0:1 comes out as 2001:db8::1. At the very start both have to be written.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    out += fmt::format("{:x}", pieces[i]);
    if (i != 7) out += ':';
  }
  return out + "]";
}

// Bytes that would end the host or change its meaning once the address is written out again.
bool forbidden_domain_byte(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos;
}

// The ASCII form of a domain: lower-cased, international labels through UTS #46 (libidn2).
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  bool ascii = true;
  for (unsigned char c : domain) ascii = ascii && c < 0x80;
  std::string out;
  // Plain ASCII needs only lower-casing. A label starting with "xn--" goes to the library as well,
  // because its encoded form has to be checked.
  if (ascii && lower_ascii(domain).find("xn--") == std::string::npos) {
    out = lower_ascii(domain);
  } else {
    char* converted = nullptr;
    const int rc = idn2_to_ascii_8z(domain.c_str(), &converted, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
    if (rc != IDN2_OK) return std::nullopt;
    // The library allocated the text, so it is copied before being given back to the library's own
    // free function.
    out = converted;
    idn2_free(converted);
  }
  if (out.empty()) return std::nullopt;
  // Checked on the result, so it also catches bytes that decoding or the library's mapping has
  // produced. A "%" left after one round of decoding is refused here.
  for (unsigned char c : out)
    if (forbidden_domain_byte(c)) return std::nullopt;
  return out;
}

std::optional<std::string> parse_host(std::u32string_view input) {
  std::string raw;
  for (char32_t c : input) util::append_utf8(raw, c);
  if (!raw.empty() && raw.front() == '[') {
    // Also refuses a lone "[", so the substr below always has two brackets to remove.
    if (raw.back() != ']') return std::nullopt;
    auto v6 = parse_ipv6_text(std::string_view(raw).substr(1, raw.size() - 2));
    if (!v6) return std::nullopt;
    return ipv6_text(*v6);
  }
  // Decoded before the UTF-8 check, because escapes may spell a character byte by byte: "%C3%A9"
  // is "é".
  const std::string decoded = percent_decode(raw);
  if (!util::is_valid_utf8(decoded)) return std::nullopt;
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) return std::nullopt;
  // Looks at the ASCII form, so digits that only appear through decoding or mapping are still read
  // as an address.
  if (ends_in_number(*ascii)) {
    auto v4 = parse_ipv4_host(*ascii);
    if (!v4) return std::nullopt;
    return ipv4_text(*v4);
  }
  return ascii;
}

bool single_dot(std::string_view s) { return s == "." || lower_ascii(std::string(s)) == "%2e"; }
// Path segments are stored with their escapes, so a dot may also be written "%2e" in either case.
// Missing those spellings would let a step up the path through as an ordinary name.
bool double_dot(std::string_view s) {
  const std::string l = lower_ascii(std::string(s));
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Drops spaces and control characters at both ends, and tabs and line breaks anywhere, so an
// address broken over two lines still reads as one.
std::u32string code_points(std::string_view input) {
  const std::string valid = util::to_valid_utf8(input);
  std::u32string all;
  for (std::size_t pos = 0; pos < valid.size();) all.push_back(util::next_code_point(valid, pos));
  std::size_t a = 0, b = all.size();
  while (a < b && all[a] <= 0x20) ++a;
  while (b > a && all[b - 1] <= 0x20) --b;
  std::u32string out;
  for (std::size_t i = a; i < b; ++i)
    if (all[i] != '\t' && all[i] != '\n' && all[i] != '\r') out.push_back(all[i]);
  return out;
}

// The steps follow the URL Standard's parser, without its states for file and opaque addresses,
// since schemes other than http and https are refused.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  Relative,
  RelativeSlash,
  PathStart,
  Path,
  Query,
  Fragment
};

}  // namespace

// Accepts one to four parts. Each part but the last fills one byte and the last fills all the
// bytes that remain, so "127.1" is 127.0.0.1.
std::optional<std::uint32_t> parse_ipv4_host(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  const std::size_t n = numbers.size();
  // With n parts, the last has 5 - n bytes: below 2^32 when alone, below 256 when there are four.
  if (numbers.back() >= (1ULL << (8 * (5 - n)))) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  // Places the leading parts from the top byte down. For "127.1" this adds 127 << 24 to 1, and the
  // checks above make sure that nothing overlaps.
  for (std::size_t i = 0; i + 1 < n; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

// Reads the text between the brackets. Pieces are filled from the left and, if there was a "::",
// the ones after it are moved to the end at the close.
std::optional<std::array<std::uint8_t, 16>> parse_ipv6_text(std::string_view in) {
  std::uint16_t address[8] = {};
  int piece = 0;
  // Index of the first piece after the "::", or -1 while none has been seen.
  int compress = -1;
  std::size_t p = 0;
  // Reading past the end gives a zero character, so the code can look ahead without testing the
  // length each time.
  auto at = [&](std::size_t i) -> char { return i < in.size() ? in[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    // The "::" takes up one piece itself, so it stands for at least one zero and "::1" stores its
    // 1 at index 1.
    compress = ++piece;
  }
  while (p < in.size()) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      // A second "::" would leave the length of each gap unknown.
      if (compress >= 0) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && is_hex(static_cast<unsigned char>(at(p)))) {
      value = value * 16 + static_cast<unsigned>(hex_value(static_cast<unsigned char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal but belong to a dotted IPv4 tail, so they are read
      // again as decimal.
      p -= static_cast<std::size_t>(length);
      // The tail fills two pieces, so it can start at index 6 at the latest.
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (p < in.size()) {
        int v4 = -1;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4)
            ++p;
          else
            return std::nullopt;
        }
        if (!is_ascii_digit(static_cast<unsigned char>(at(p)))) return std::nullopt;
        while (is_ascii_digit(static_cast<unsigned char>(at(p)))) {
          const int d = at(p) - '0';
          if (v4 < 0)
            v4 = d;
          else if (v4 == 0)
            return std::nullopt;
          else
            v4 = v4 * 10 + d;
          if (v4 > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + v4);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single colon has to be followed by something, so "1:" is refused.
      if (p >= in.size()) return std::nullopt;
    } else if (p < in.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress >= 0) {
    // Counts the pieces read after the "::". They are swapped to the end from last to first,
    // leaving zeros in the gap: for "::1", index 1 trades places with index 7.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 16> out{};
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(address[i] >> 8);
    out[2 * i + 1] = static_cast<std::uint8_t>(address[i] & 0xFF);
  }
  return out;
}

// Adds no escaping, as the parser stores its parts encoded. An empty query or fragment still
// writes its "?" or "#", while an absent one writes nothing.
std::string HttpUrl::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  for (const auto& segment : path) out += "/" + segment;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

// Without a base only a full address is accepted. The base is read but not changed, and its
// fragment is never taken over.
std::optional<HttpUrl> parse_http_url(std::string_view text, const HttpUrl* base) {
  const std::u32string in = code_points(text);
  HttpUrl url;
  State state = State::SchemeStart;
  // Holds the part being read; states empty it before handing over, as the next state expects to
  // start clean.
  std::u32string buffer;
  bool at_seen = false, inside_brackets = false, password_seen = false;
  auto default_port = [&] { return url.scheme == "https" ? 443 : 80; };
  // At the root there is nothing to remove, so "/../a" is simply "/a".
  auto shorten = [&] {
    if (!url.path.empty()) url.path.pop_back();
  };
  auto copy_authority = [&] {
    url.username = base->username;
    url.password = base->password;
    url.host = base->host;
    url.port = base->port;
  };

  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(in.size());
  auto next_is_slash = [&](std::ptrdiff_t p) {
    return p + 1 < n && in[static_cast<std::size_t>(p + 1)] == '/';
  };
  // A state that steps p back has the same character read again by the next state. The position is
  // signed because stepping back from the first character gives -1.
  for (std::ptrdiff_t p = 0;; ++p) {
    const char32_t c = p < n ? in[static_cast<std::size_t>(p)] : kEof;
    const bool slashy = c == '/' || c == '\\';
    const bool ends_authority = slashy || c == '?' || c == '#' || c == kEof;
    switch (state) {
      case State::SchemeStart:
        if (is_ascii_alpha(c)) {
          buffer.push_back(c | 0x20);
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p;
        }
        break;
      case State::Scheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(is_ascii_alpha(c) ? (c | 0x20) : c);
        } else if (c == ':') {
          std::string scheme;
          for (char32_t s : buffer) scheme.push_back(static_cast<char>(s));
          if (scheme != "http" && scheme != "https") return std::nullopt;
          url.scheme = scheme;
          buffer.clear();
          // A scheme equal to the base's may still introduce a relative address, such as
          // "http:page", so the slashes have to decide.
          state = base && base->scheme == scheme ? State::SpecialRelativeOrAuthority
                                                 : State::SpecialAuthoritySlashes;
        } else {
          buffer.clear();
          state = State::NoScheme;
          // The text had no scheme after all, so reading starts over; the loop's increment brings
          // p to the first character.
          p = -1;
        }
        break;
      case State::NoScheme:
        if (base == nullptr) return std::nullopt;
        url.scheme = base->scheme;
        state = State::Relative;
        --p;
        break;
      case State::SpecialRelativeOrAuthority:
        if (c == '/' && next_is_slash(p)) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::Relative;
          --p;
        }
        break;
      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && next_is_slash(p))
          ++p;
        else
          --p;
        break;
      case State::SpecialAuthorityIgnoreSlashes:
        if (!slashy) {
          state = State::Authority;
          --p;
        }
        break;
      case State::Authority:
        if (c == '@') {
          // An earlier "@" turns out to belong to the user data and is put back in escaped form:
          // "a@b@c" has the user name "a%40b" and the host "c".
          if (at_seen) buffer.insert(0, U"%40");
          at_seen = true;
          for (char32_t b : buffer) {
            if (b == ':' && !password_seen) {
              // Only the first colon separates name from password. Later ones are encoded, so
              // "a:b:c@" has the password "b%3Ac".
              password_seen = true;
              continue;
            }
            encode_into(password_seen ? url.password : url.username, b, Set::Userinfo);
          }
          buffer.clear();
        } else if (ends_authority) {
          if (at_seen && buffer.empty()) return std::nullopt;
          // What was collected since the last "@" is the host, so p goes back to its first
          // character. The extra 1 makes up for the loop's increment.
          p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer.push_back(c);
        }
        break;
      case State::Host:
        if ((c == ':' && !inside_brackets) || ends_authority) {
          if (buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer);
          if (!host) return std::nullopt;
          url.host = *host;
          buffer.clear();
          if (c == ':') {
            state = State::Port;
          } else {
            state = State::PathStart;
            --p;
          }
        } else {
          // Colons inside brackets belong to an IPv6 address and must not start the port.
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(c);
        }
        break;
      case State::Port:
        if (is_ascii_digit(c)) {
          buffer.push_back(c);
        } else if (ends_authority) {
          if (!buffer.empty()) {
            unsigned long port = 0;
            for (char32_t d : buffer) {
              port = port * 10 + (d - '0');
              // Tested after each digit, so a long row of digits is refused before the value can
              // overflow.
              if (port > 65535) return std::nullopt;
            }
            url.port = port == static_cast<unsigned long>(default_port())
                           ? std::nullopt
                           : std::optional<std::uint16_t>(static_cast<std::uint16_t>(port));
            buffer.clear();
          }
          state = State::PathStart;
          --p;
        } else {
          return std::nullopt;
        }
        break;
      case State::Relative:
        if (slashy) {
          state = State::RelativeSlash;
        } else {
          // Against a base path of "/a/b?q", empty text keeps all of it, "?x" replaces the query,
          // "#x" keeps path and query, and "c" gives "/a/c" with no query.
          copy_authority();
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = "";
            state = State::Query;
          } else if (c == '#') {
            url.fragment = "";
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            shorten();
            state = State::Path;
            --p;
          }
        }
        break;
      case State::RelativeSlash:
        // A second slash starts a new host under the base's scheme. With one slash the base's host
        // stays and the path begins empty.
        if (slashy) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else {
          copy_authority();
          state = State::Path;
          --p;
        }
        break;
      case State::PathStart:
        state = State::Path;
        if (!slashy) --p;
        break;
      case State::Path:
        if (ends_authority) {
          std::string segment;
          for (char32_t b : buffer) util::append_utf8(segment, b);
          if (double_dot(segment)) {
            shorten();
            // A dot segment at the end leaves an empty one behind, which keeps the final slash:
            // "/a/b/.." becomes "/a/" and not "/a".
            if (!slashy) url.path.emplace_back();
          } else if (single_dot(segment)) {
            if (!slashy) url.path.emplace_back();
          } else {
            url.path.push_back(segment);
          }
          buffer.clear();
          if (c == '?') {
            url.query = "";
            state = State::Query;
          } else if (c == '#') {
            url.fragment = "";
            state = State::Fragment;
          }
        } else {
          std::string encoded;
          encode_into(encoded, c, Set::Path);
          // Stored already encoded, so a segment is ready for the path once the dot checks have
          // passed.
          for (char ch : encoded) buffer.push_back(static_cast<unsigned char>(ch));
        }
        break;
      case State::Query:
        if (c == '#' || c == kEof) {
          // Encoded only when the query is complete. An apostrophe is escaped as well, which the
          // plain query set would leave alone.
          for (char32_t b : buffer) encode_into(*url.query, b, Set::SpecialQuery);
          buffer.clear();
          if (c == '#') {
            url.fragment = "";
            state = State::Fragment;
          }
        } else {
          buffer.push_back(c);
        }
        break;
      case State::Fragment:
        if (c != kEof) encode_into(*url.fragment, c, Set::Fragment);
        break;
    }
    if (p >= n) break;  // a state that steps back at the end sees the end again
  }
  return url;
}

}  // namespace vesk::desktop
