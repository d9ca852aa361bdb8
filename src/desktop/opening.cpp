/*
 * Checks links and paths before they go to the desktop's opener, and turns failures of the opener
 * or the clipboard into errors the user can read.
 */
#include "desktop/opening.hpp"

#include "platform/program_lookup.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

Result<std::string> address_to_open(std::string_view url) {
  const std::string trimmed = util::trim(url);
  // Lowered only to compare the scheme without regard to case; the caller gets the trimmed text
  // with its own capitals.
  std::string lower = trimmed;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:"))
    return trimmed;
  // A text with a dot, no blank and no "://" is taken for a web address without its scheme.
  // Another scheme written with "://" is refused.
  if (trimmed.find("://") == std::string::npos && trimmed.find('.') != std::string::npos &&
      trimmed.find(' ') == std::string::npos)
    return "https://" + trimmed;
  return fail_message("Only web and mail links can be opened.");
}

Status open_url(platform::Opener& opener, std::string_view url) {
  auto address = address_to_open(url);
  if (!address) return fail(address.error());
  if (auto ok = opener.open(*address); !ok) return fail_message("Couldn't open the link: " + ok.error());
  return {};
}

Status open_path(platform::Opener& opener, const std::string& path) {
  // The path is used as given, without the trimming that reveal_path does.
  if (!platform::file_probe()(path)) return fail_message(path + " doesn't exist.");
  if (auto ok = opener.open(path); !ok) return fail_message("Couldn't open it: " + ok.error());
  return {};
}

Status reveal_path(platform::Opener& opener, std::string_view path) {
  const std::string trimmed = util::trim(path);
  const auto folder = platform::file_probe()(trimmed);
  if (!folder) return fail_message(trimmed + " doesn't exist.");
  // The probe's value is true for a folder, which is opened itself, and false for a file, which is
  // revealed.
  auto ok = *folder ? opener.open(trimmed) : opener.reveal(trimmed);
  if (!ok) return fail(AppError::io(ok.error()));
  return {};
}

Status clipboard_write(platform::Clipboard& clipboard, const std::string& text) {
  if (auto ok = clipboard.write_text(text, false); !ok) return fail_message("Couldn't copy: " + ok.error());
  return {};
}

}  // namespace vesk::desktop
