#pragma once

#include <string>

namespace vesk::search {

// The words of a Claude Code transcript for the search index: the user's prompts and the
// assistant's text parts, one line feed after each, at most 32,768 bytes. Never fails: a file that
// cannot be opened gives the empty text.
std::string claude_session_text(const std::string& path);

}  // namespace vesk::search
