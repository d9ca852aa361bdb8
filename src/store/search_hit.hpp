#pragma once
// One hit of search_all: an item hit or a session hit.

#include <optional>
#include <string>
#include <vector>

#include "core/session_records.hpp"

namespace vesk::store {

struct SearchHit {
  std::string kind;  // "item" or "session"
  std::string id;
  std::string title;
  std::string snippet;
  double rank = 0;
  std::optional<std::string> item_kind;
  std::optional<std::string> project_id;
  std::optional<core::SessionSummary> session;
};

// kind, id, title, snippet, rank always; itemKind, projectId, session only when present.
std::string search_hits_to_json(const std::vector<SearchHit>& hits);

}  // namespace vesk::store
