#pragma once
// Which file names the agent-file commands accept: names safe to create anywhere, and the Codex
// fallback instruction names configured in its config.toml.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::agents {

// 1 to 199 bytes, not "." or "..", no control characters or any of / \ : * ? " < > |, not beginning
// with "." and not ending with "." or a space.
bool valid_file_name(std::string_view name);

// One entry of the fallback list: trimmed, quotes stripped, a valid ".md" or ".txt" name (any case)
// that does not look like it holds credentials; nothing otherwise.
std::optional<std::string> codex_fallback_name(std::string_view raw);

// The text with every "#" comment outside quotes removed, line by line.
std::string strip_toml_comments(std::string_view text);

// The first 20 accepted names of `project_doc_fallback_filenames` in a config text.
std::vector<std::string> fallback_names_in(std::string_view config);

// The same, read from "<codex>/config.toml" (1 MiB cap); none on any failure.
std::vector<std::string> codex_fallback_names(const std::string& codex_home);

// True when the lower-cased name contains "auth", "credential", "secret", "token" or "password".
bool looks_secret(std::string_view lower_name);

}  // namespace vesk::agents
