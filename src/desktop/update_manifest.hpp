#pragma once
// The update feed's manifest: the newest version, its notes, and per platform the package's
// address and the text of its minisign signature file.
//   {"version": "0.6.0", "notes": "…", "platforms": {"linux-x86_64": {"url": "https://…",
//    "signature": "untrusted comment: …\n…"}}}

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace vesk::desktop {

struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

// The offer for `platform`. Fails with "The update feed's answer is damaged." for text that is no
// such manifest and "The update feed has nothing for this computer." when the platform is missing.
[[nodiscard]] Result<UpdateOffer> read_update_manifest(std::string_view text, std::string_view platform);

// Orders dotted versions ("1.10.0" after "1.9.2"; a leading "v" and "+build" ignored; a release
// after its own "-beta"; pre-release identifiers as semantic versioning orders them, so "rc.10"
// after "rc.9"): negative, zero or positive. Text that is no version orders before every version.
int compare_versions(std::string_view a, std::string_view b);

// This computer's platform key, e.g. "linux-x86_64".
std::string update_platform();

}  // namespace vesk::desktop
