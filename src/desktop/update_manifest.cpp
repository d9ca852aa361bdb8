#include "desktop/update_manifest.hpp"

#include <sys/utsname.h>

#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace vesk::desktop {
namespace {

struct Version {
  std::vector<unsigned long long> parts;
  std::string pre;  // after "-", empty for a release
};

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  Version v;
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (v.pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  if (const auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    unsigned long long n = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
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
  if (!va || !vb) return va ? 1 : vb ? -1 : 0;
  for (std::size_t i = 0; i < std::max(va->parts.size(), vb->parts.size()); ++i) {
    const auto x = i < va->parts.size() ? va->parts[i] : 0;
    const auto y = i < vb->parts.size() ? vb->parts[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  if (va->pre == vb->pre) return 0;
  if (va->pre.empty()) return 1;
  if (vb->pre.empty()) return -1;
  return va->pre < vb->pre ? -1 : 1;
}

Result<UpdateOffer> read_update_manifest(std::string_view text, std::string_view platform) {
  const auto damaged = [] { return fail_message("The update feed's answer is damaged."); };
  auto parsed = util::parse_json(text);
  if (!parsed || !parsed->is_object()) return damaged();
  const auto& json = *parsed;
  const auto version = json.find("version");
  const auto platforms = json.find("platforms");
  if (version == json.end() || !version->is_string() || !parse_version(version->get<std::string>()) ||
      platforms == json.end() || !platforms->is_object())
    return damaged();
  UpdateOffer offer;
  offer.version = version->get<std::string>();
  if (const auto notes = json.find("notes"); notes != json.end() && notes->is_string()) offer.notes = notes->get<std::string>();
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end()) return fail_message("The update feed has nothing for this computer.");
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (!entry->is_object() || url == entry->end() || !url->is_string() || signature == entry->end() ||
      !signature->is_string())
    return damaged();
  offer.url = url->get<std::string>();
  offer.signature = signature->get<std::string>();
  return offer;
}

std::string update_platform() {
  utsname name{};
  const std::string machine = uname(&name) == 0 ? name.machine : "unknown";
  return "linux-" + machine;
}

}  // namespace vesk::desktop
