/*
 * Reads text for the page under a size cap and a UTF-8 check, and saves Markdown after a chain of
 * refusals. Saving tests the path as given, resolves it, then judges the result by its extension
 * and by the read-only skill roots. Folders are made and bytes written only when all of that has
 * passed.
 */
#include "desktop/text_files.hpp"

#include <filesystem>
#include <system_error>

#include "agents/agent_homes.hpp"
#include "core/file_system.hpp"
#include "core/safe_file.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

Result<std::string> read_text_file(const std::string& path) {
  auto bytes = core::read_bytes_capped(path, kTextFileCap, "That file is too large to open here.");
  if (!bytes) return fail(bytes.error());
  if (!util::is_valid_utf8(*bytes)) return fail(AppError::io("stream did not contain valid UTF-8"));
  return bytes;
}

Status write_text_file(const std::string& path, const std::string& content) {
  constexpr char kMarkdownOnly[] = "Only Markdown files can be saved from Vesk.";
  if (!util::has_markdown_extension(path) || path.empty() || path.front() != '/') return fail_message(kMarkdownOnly);
  auto resolved = core::resolve_write_path(path);
  if (!resolved) return fail(resolved.error());
  // A ".md" link may lead to any file; what gets written is its target.
  if (!util::has_markdown_extension(*resolved)) return fail_message(kMarkdownOnly);
  auto homes = agents::agent_homes();
  if (!homes) return fail(homes.error());
  const auto skill_roots = agents::skill_roots(*homes, {});
  const auto roots = agents::resolve_roots(skill_roots);
  // The resolved path is compared, so a link elsewhere that names a file under a read-only root is
  // refused too.
  if (agents::within_read_only_root(*resolved, roots)) {
    return fail_message("Plugin and system files are read-only. Copy the skill to personal skills first.");
  }
  // Parents that already exist are no error for create_directories.
  if (auto parent = util::parent_of(*resolved)) {
    std::error_code ec;
    std::filesystem::create_directories(*parent, ec);
    if (ec) return fail(AppError::io(ec.message()));
  }
  return core::write_file_replacing(*resolved, content);
}

}  // namespace vesk::desktop
