/*
 * Turns the feed's JSON into an offer for one platform, orders version texts and names this
 * machine's platform key. Reading and comparing share parse_version, so a manifest whose version
 * could not be ordered is refused as damaged. The signature text is only carried along here, not
 * checked.
 */
#include "desktop/update_manifest.hpp"

#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace vesk::desktop {
namespace {

struct Version {
  std::vector<unsigned long long> parts;
  std::vector<std::string_view> pre;  // the dot-separated identifiers after "-"; none for a release
};

// Also true for empty text, but parse_version refuses empty identifiers before they can be
// compared.
bool is_numeric(std::string_view id) {
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Pre-release identifiers: numbers by value (of any length), numbers before words, words by ASCII.
int compare_identifiers(std::string_view a, std::string_view b) {
  const bool na = is_numeric(a), nb = is_numeric(b);
  if (na != nb) return na ? -1 : 1;
  if (na) {
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    // Without leading zeros the longer number is the larger, and equal lengths compare as text:
    // "10" beats "9" by length, "12" beats "11" by digit. Nothing is converted, so nothing can
    // overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  }
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

// Views into `text`, which must outlive the result.
std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  // Build metadata orders nothing and may itself hold a "-".
  if (const auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  Version v;
  // The first dash splits the text: "1.0.0-rc-1.2" gives the parts 1, 0, 0 and the identifiers
  // "rc-1" and "2".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    std::string_view pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    while (true) {
      const auto dot = pre.find('.');
      const std::string_view id = pre.substr(0, dot);
      // An empty identifier, as in "1.0-" or "1.0-a..b", makes the whole text no version, and so
      // does a seventeenth one.
      if (id.empty() || v.pre.size() == 16) return std::nullopt;
      v.pre.push_back(id);
      if (dot == std::string_view::npos) break;
      pre.remove_prefix(dot + 1);
    }
  }
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    unsigned long long n = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // The digits must fill the part. "1..2", "1.x", a number too large for the type and a ninth
    // part are all refused.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size() || v.parts.size() == 8) return std::nullopt;
    v.parts.push_back(n);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return v;
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b) {
  const auto va = parse_version(a);
  const auto vb = parse_version(b);
  // Two texts that are no versions compare equal.
  if (!va || !vb) return va ? 1 : vb ? -1 : 0;
  // Missing parts count as zero, so "1.2" and "1.2.0" are equal.
  for (std::size_t i = 0; i < std::max(va->parts.size(), vb->parts.size()); ++i) {
    const auto x = i < va->parts.size() ? va->parts[i] : 0;
    const auto y = i < vb->parts.size() ? vb->parts[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  // A release comes after its own pre-releases.
  if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : va->pre.empty() ? 1 : -1;
  // For "rc.9" and "rc.10" the first pair is equal and the second decides, 9 before 10.
  for (std::size_t i = 0; i < std::min(va->pre.size(), vb->pre.size()); ++i)
    if (const int c = compare_identifiers(va->pre[i], vb->pre[i]); c != 0) return c;
  // Equal as far as both go: the one with more identifiers is later.
  return va->pre.size() == vb->pre.size() ? 0 : va->pre.size() < vb->pre.size() ? -1 : 1;
}

Result<UpdateOffer> read_update_manifest(std::string_view text, std::string_view platform) {
  const auto damaged = [] { return fail_message("The update feed's answer is damaged."); };
  auto parsed = util::parse_json(text);
  if (!parsed || !parsed->is_object()) return damaged();
  const auto& json = *parsed;
  const auto version = json.find("version");
  const auto platforms = json.find("platforms");
  // The views parse_version makes here point into a temporary string, so only its success is used.
  if (version == json.end() || !version->is_string() || !parse_version(version->get<std::string>()) ||
      platforms == json.end() || !platforms->is_object())
    return damaged();
  UpdateOffer offer;
  offer.version = version->get<std::string>();
  // Notes that are missing or no string are left out; they don't spoil the manifest.
  if (const auto notes = json.find("notes"); notes != json.end() && notes->is_string()) offer.notes = notes->get<std::string>();
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end()) return fail_message("The update feed has nothing for this computer.");
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  // On a JSON value that is no object, find gives end(), so the lookups may come before this test.
  if (!entry->is_object() || url == entry->end() || !url->is_string() || signature == entry->end() ||
      !signature->is_string())
    return damaged();
  offer.url = url->get<std::string>();
  offer.signature = signature->get<std::string>();
  return offer;
}

std::string update_platform() {
  // If uname fails the key is "linux-unknown", and a manifest without such an entry then has
  // nothing for this computer.
  utsname name{};
  const std::string machine = uname(&name) == 0 ? name.machine : "unknown";
  return "linux-" + machine;
}

}  // namespace vesk::desktop
