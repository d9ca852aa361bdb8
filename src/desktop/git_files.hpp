#pragma once
// Reading git's own files: where a repository keeps its metadata, HEAD, refs and the configured
// remotes. Every read is bounded and takes regular files only; nothing here runs git.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::desktop {

// The whole file as UTF-8 text; none when it is missing, not a regular file, larger than
// `max_bytes`, unreadable or not valid UTF-8. Never blocks on a pipe or device.
std::optional<std::string> read_text_capped(const std::filesystem::path& path, std::size_t max_bytes);

// `text` as a path when absolute, else `base` joined with it.
std::filesystem::path resolve_git_path(const std::filesystem::path& base, std::string_view text);

// The git folder that a ".git" file names ("gitdir:" and a path, relative to `folder`); none when
// the file cannot be read or says something else.
std::optional<std::filesystem::path> gitdir_from_file(const std::filesystem::path& folder);

// What a trimmed HEAD says.
struct HeadRef {
  std::optional<std::string> ref;  // "ref:" and the trimmed name after it
  std::string detached;            // the trimmed text itself when there is no ref
};
HeadRef parse_head(std::string_view trimmed);

// The commit a ref names, following "ref:" chains and then "packed-refs". Absolute names, names
// with ".." parts and chains longer than 8 links give none.
std::optional<std::string> resolve_ref(const std::filesystem::path& common, std::string_view ref_name);

// The name of a "remote ..." or "branch ..." section (`kind` "remote" or "branch").
std::optional<std::string> config_section_name(std::string_view section, std::string_view kind);

// The URL of the branch's remote (else "origin", else the first remote) in a config text.
std::optional<std::string> remote_url_from_config(std::string_view config,
                                                  const std::optional<std::string>& branch);

}  // namespace vesk::desktop
