/*
 * Writes agent files in two ways: replacing or creating a file that discovery lists, and adding a
 * new skill folder with its SKILL.md. Both calls reject oversized content first, then take the
 * write lock and keep it until they return, so that their checks and the write are not interleaved
 * with another holder. Both resolve the target path, check it against freshly found files or
 * roots, create missing folders, resolve again and write only if the path still leads to the same
 * place.
 */
#include "agents/agent_save.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "agents/agent_discovery.hpp"
#include "agents/agent_names.hpp"
#include "core/file_system.hpp"
#include "core/safe_file.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

constexpr char kTooBig[] = "Keep Markdown files under 4 MB.";
// Compared with the description before trimming, so surrounding spaces count towards it.
constexpr std::size_t kMaxDescriptionBytes = 4000;

// A folder that already exists is not an error, so callers need not test for it first.
Status create_folders(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(AppError::io(ec.message()));
  return {};
}

// The general name check supplies the length limit and refuses an empty name, which the loop alone
// would let through. A leading hyphen is allowed.
bool skill_name_ok(std::string_view name) {
  if (!valid_file_name(name)) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// The fence must be the very first line, directly followed by LF or CRLF. The byte order mark is
// skipped in this view only; the caller's text keeps it.
bool has_front_matter(std::string_view content) {
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  return content.starts_with("---\n") || content.starts_with("---\r\n");
}

}  // namespace

Result<AgentFile> save_agent_file(const AgentHomes& homes, const SaveRequest& r, WriteLock& lock) {
  if (r.content.size() > core::kEditCap) return fail_message(kTooBig);
  auto held = lock.take();
  if (!held) return fail(held.error());
  auto resolved = core::resolve_write_path(r.path);
  if (!resolved) return fail(resolved.error());
  AgentFileList list = discover_agent_files(homes, r.cwds, r.include_project_instructions);
  const AgentFile* listed = nullptr;
  for (const auto& f : list.files) {
    // Resolved paths are compared, so a request through a symlinked folder still finds its entry.
    if (f.resolved == *resolved) {
      listed = &f;
      break;
    }
  }
  if (listed == nullptr) return fail_message("Only discovered skills and instruction files can be edited here.");
  if (listed->read_only) {
    return fail_message("Plugin, system and external files are read-only. Copy this skill to personal skills first.");
  }
  if (!util::has_markdown_extension(*resolved)) return fail_message("Only Markdown files can be edited in Vesk.");
  // Without the loaded text there is nothing to compare the existing file with, so a blind
  // overwrite is refused.
  if (!r.expected && listed->exists) {
    return fail_message("Reload this file before saving so its original source can be checked.");
  }
  if (auto parent = util::parent_of(*resolved)) {
    if (auto made = create_folders(*parent); !made) return fail(made.error());
  }
  // Creating folders takes time and changes the tree; a link swapped meanwhile could send the
  // write to a place that was never checked.
  auto again = core::resolve_write_path(r.path);
  if (!again) return fail(again.error());
  if (*again != *resolved) return fail_message("The file path changed. Reload before saving.");
  if (auto written = core::write_file_checked(*resolved, r.content, r.expected); !written) {
    return fail(written.error());
  }
  // Size and time are read anew, while the other fields stay as discovery found them before the
  // write.
  AgentFile reply = *listed;
  const FileFacts facts = file_facts(*resolved);
  reply.size = facts.size;
  reply.modified = facts.modified;
  reply.exists = true;
  return reply;
}

Result<AgentFile> create_agent_skill(const AgentHomes& homes, const SkillRequest& r, WriteLock& lock) {
  if (r.content.size() > core::kEditCap) return fail_message(kTooBig);
  if (!skill_name_ok(r.name)) return fail_message("Use a skill name with lowercase letters, numbers and hyphens.");
  const std::string description = util::trim(r.description);
  if (r.description.size() > kMaxDescriptionBytes || description.empty()) {
    return fail_message("Add a description under 4000 characters.");
  }
  auto held = lock.take();
  if (!held) return fail(held.error());
  const std::vector<SkillRoot> roots = skill_roots(homes, r.cwds);
  auto base = core::resolve_write_path(r.base);
  if (!base) return fail(base.error());
  const SkillRoot* matched = nullptr;
  for (const auto& root : roots) {
    // Read-only roots never match, and a root that cannot be resolved is passed over rather than
    // failing the call.
    if (root.read_only) continue;
    auto resolved = core::resolve_write_path(root.path);
    if (resolved && *resolved == *base) {
      matched = &root;
      break;
    }
  }
  if (matched == nullptr) return fail_message("Choose a personal or tracked-project skill root.");
  // A root may itself be marked writable and yet lie inside a read-only area, such as a project
  // within the plugins folder.
  if (!writable_under_roots(*base, roots)) return fail_message("This destination is read-only.");
  std::string text;
  // Content with its own front matter is written unchanged, so the requested name and description
  // do not go into the file. Otherwise both are JSON-quoted, which keeps quotes and line breaks
  // from ending the value early.
  if (has_front_matter(r.content)) {
    text = r.content;
  } else {
    text = "---\nname: " + util::json_quote(r.name) + "\ndescription: " + util::json_quote(description) + "\n---\n\n" +
           r.content;
  }
  // The added header can push content that passed the first check over the limit.
  if (text.size() > core::kEditCap) return fail_message(kTooBig);
  if (auto made = create_folders(*base); !made) return fail(made.error());
  auto again = core::resolve_write_path(r.base);
  if (!again) return fail(again.error());
  if (*again != *base) return fail_message("The destination changed. Refresh before creating.");
  const std::string folder = util::join_path(*base, r.name);
  // A plain mkdir fails if the folder exists, so checking and claiming the name are one step and
  // an existing skill is never written into.
  if (::mkdir(folder.c_str(), 0777) != 0) {
    if (errno == EEXIST) return fail_message("A skill folder with this name already exists. Choose another name.");
    return fail(core::io_error(errno));
  }
  const std::string file = util::join_path(folder, "SKILL.md");
  // No expected text means the file must be new. If the write fails, the folder made above is
  // removed; rmdir only takes an empty one.
  if (auto written = core::write_file_checked(file, text, std::nullopt); !written) {
    ::rmdir(folder.c_str());
    return fail(written.error());
  }
  return read_agent_file(file, "skill", matched->provider, matched->scope, false);
}

}  // namespace vesk::agents
