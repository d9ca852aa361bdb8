/*
 * Builds one compact JSON array by appending to a string: strings go through the quoting helper,
 * the rank through the JSON library and a session through its own serializer.
 */
#include "store/search_hit.hpp"

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace vesk::store {

std::string search_hits_to_json(const std::vector<SearchHit>& hits) {
  std::string out = "[";
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const SearchHit& h = hits[i];
    if (i) out += ',';
    out += "{\"kind\":" + util::json_quote(h.kind) + ",\"id\":" + util::json_quote(h.id) +
           ",\"title\":" + util::json_quote(h.title) + ",\"snippet\":" + util::json_quote(h.snippet) +
           ",\"rank\":" + util::dump_json(nlohmann::json(h.rank));
    // An absent optional leaves its key out instead of writing null, so a reader has to test for
    // the key.
    if (h.item_kind) out += ",\"itemKind\":" + util::json_quote(*h.item_kind);
    if (h.project_id) out += ",\"projectId\":" + util::json_quote(*h.project_id);
    if (h.session) out += ",\"session\":" + core::serialize_session_summary_text(*h.session);
    out += '}';
  }
  return out + "]";
}

}  // namespace vesk::store
