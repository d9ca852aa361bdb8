/*
 * Builds the JSON replies for session lists, the project overview, folder stats and transcripts.
 * The builders fill an ordered JSON object key by key, so the order of the assignments is the
 * order on the wire, and dump it to text at the end. An absent optional is written as null through
 * one shared helper.
 */
#include "core/session_records.hpp"

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace vesk::core {

using util::OrderedJson;

// Keeps the key in the reply when there is no value: none becomes null, while a present zero or
// empty text is written as it is.
template <class T>
static OrderedJson opt(const std::optional<T>& v) {
  return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

OrderedJson serialize_session_summary(const SessionSummary& s) {
  OrderedJson o = OrderedJson::object();
  o["provider"] = s.provider;
  o["archived"] = s.archived;
  o["parentId"] = opt(s.parent_id);
  o["id"] = s.id;
  o["file"] = s.file;
  o["projectDir"] = s.project_dir;
  o["cwd"] = opt(s.cwd);
  o["title"] = s.title;
  o["firstPrompt"] = opt(s.first_prompt);
  o["lastPrompt"] = opt(s.last_prompt);
  o["summary"] = opt(s.summary);
  o["startedAt"] = opt(s.started_at);
  o["updatedAt"] = s.updated_at;
  o["promptCount"] = s.prompt_count;
  o["gitBranch"] = opt(s.git_branch);
  o["size"] = s.size;
  return o;
}

std::string serialize_session_summary_text(const SessionSummary& s) { return util::dump_json(serialize_session_summary(s)); }

// Lists of hundreds of sessions are written straight into one text; each object is small.
std::string sessions_to_ipc(const std::vector<SessionSummary>& list) {
  // The brackets and commas are written by hand: two sessions give [A,B] and an empty list gives
  // [].
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += serialize_session_summary_text(list[i]);
  }
  out.push_back(']');
  return out;
}

std::string session_overview_to_ipc(const SessionOverview& overview) {
  OrderedJson o = OrderedJson::object();
  o["home"] = opt(overview.home);
  // Starting from array() makes an overview without projects send [] instead of null.
  OrderedJson projects = OrderedJson::array();
  for (const auto& p : overview.projects) {
    OrderedJson row = OrderedJson::object();
    row["dirName"] = p.dir_name;
    row["cwd"] = opt(p.cwd);
    row["sessionCount"] = p.session_count;
    row["lastActive"] = p.last_active;
    projects.push_back(std::move(row));
  }
  o["projects"] = std::move(projects);
  if (!overview.warnings.empty()) o["warnings"] = overview.warnings;
  return util::dump_json(o);
}

std::string session_stats_to_ipc(const StatsMap& stats) {
  OrderedJson o = OrderedJson::object();
  // The map is walked in sorted key order and the ordered object keeps it, so equal stats give
  // equal text.
  for (const auto& [folder, s] : stats) {
    OrderedJson v = OrderedJson::object();
    v["sessionCount"] = s.session_count;
    v["lastActive"] = s.last_active;
    o[folder] = std::move(v);
  }
  return util::dump_json(o);
}

std::string transcript_to_ipc(const Transcript& transcript) {
  OrderedJson entries = OrderedJson::array();
  for (const auto& e : transcript.entries) {
    OrderedJson v = OrderedJson::object();
    v["role"] = e.role;
    v["text"] = e.text;
    v["tool"] = opt(e.tool);
    v["at"] = opt(e.at);
    entries.push_back(std::move(v));
  }
  OrderedJson o = OrderedJson::object();
  o["entries"] = std::move(entries);
  // May exceed the number of entries sent, as it counts those cut off too.
  o["total"] = transcript.total;
  return util::dump_json(o);
}

}  // namespace vesk::core
