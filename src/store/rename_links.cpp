#include "store/rename_links.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/db.hpp"
#include "crypto/secret.hpp"
#include "store/item.hpp"
#include "store/item_payload.hpp"
#include "store/items.hpp"
#include "store/wiki_links.hpp"
#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::store {
namespace {

// A live item a link can find, in the order links look for it (the store's: newest update first).
struct Target {
  std::string id;
  std::string kind;
  std::string title;
  std::string folded;
};

class Resolver {
 public:
  explicit Resolver(std::vector<Target> targets) : targets_(std::move(targets)) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      exact_[targets_[i].title].push_back(i);
      folded_[targets_[i].folded].push_back(i);
    }
  }
  // The item a link finds: the first exact title of its kind, else the first ignoring case.
  const Target* resolve(const WikiLink& link) const {
    if (auto hit = first(exact_, link.title, link.kind)) return hit;
    return first(folded_, util::to_lower_full(link.title), link.kind);
  }
  const std::vector<Target>& targets() const { return targets_; }

 private:
  using Index = std::unordered_map<std::string, std::vector<std::size_t>>;
  const Target* first(const Index& index, const std::string& key,
                      const std::optional<std::string>& kind) const {
    const auto it = index.find(key);
    if (it == index.end()) return nullptr;
    for (const auto i : it->second)
      if (!kind || targets_[i].kind == *kind) return &targets_[i];
    return nullptr;
  }
  std::vector<Target> targets_;
  Index exact_;
  Index folded_;
};

std::string kind_label(const std::string& kind) {
  if (kind == "secret") return "lockbox entry";
  if (kind == "sticky") return "sticky note";
  if (kind == "folder") return "folder shortcut";
  return kind;
}

// What the rename does to the links of one text; the first refusal wins.
struct Plan {
  const Resolver& before;
  const std::string& id;
  const std::string& kind;
  const std::string& title;  // new, trimmed
  std::string folded;
  bool prefix = false;      // unprefixed links to the item need its kind word
  bool names_item = false;  // some link named the item
  std::optional<AppError> refusal;

  void refuse(std::string sentence) {
    if (!refusal) refusal = AppError::message(std::move(sentence));
  }
  void clash() { refuse("Another " + kind_label(kind) + " is already called “" + title + "”."); }

  // The text with its links rewritten; unchanged when none is.
  std::string relink(const std::string& text) {
    const auto links = find_wiki_links(text);
    if (links.empty()) return text;
    std::string out;
    std::size_t at = 0;
    for (const auto& link : links) {
      const Target* was = before.resolve(link);
      std::string inner;
      if (was != nullptr && was->id == id) {
        names_item = true;
        const std::string word = link.kind ? link.inner.substr(0, link.word) : prefix ? kind + ":" : "";
        inner = word + title + link.inner.substr(link.target);
      } else if ((!link.kind || *link.kind == kind) && was != nullptr &&
                 util::to_lower_full(link.title) == folded) {
        // The new title would take this link from its item: pin it with that item's kind word.
        if (was->kind == kind) {
          clash();
          continue;
        }
        inner = was->kind + ":" + link.inner;
      } else {
        continue;
      }
      if (utf16_length(inner) > kWikiInnerMax) refuse("That title is too long for the links to this item.");
      out.append(text, at, link.start - at).append("[[").append(inner).append("]]");
      at = link.end;
    }
    if (at == 0) return text;
    out.append(text, at, std::string::npos);
    return out;
  }

  // The row's body and canvas cards relinked; true when any changed.
  bool relink_row(ItemRow& row) {
    bool changed = false;
    if (auto body = relink(row.body); body != row.body) {
      row.body = std::move(body);
      changed = true;
    }
    if (row.data.find("[[") == std::string::npos) return changed;
    auto data = parse_data_text(row.data);
    auto canvas = data.find("canvas");
    if (canvas == data.end() || !canvas->is_object()) return changed;
    auto nodes = canvas->find("nodes");
    if (nodes == canvas->end() || !nodes->is_array()) return changed;
    bool cards = false;
    for (auto& node : *nodes) {
      if (!node.is_object()) continue;
      auto text = node.find("text");
      if (text == node.end() || !text->is_string()) continue;
      auto next = relink(text->get_ref<const std::string&>());
      if (next != text->get_ref<const std::string&>()) {
        *text = std::move(next);
        cards = true;
      }
    }
    if (cards) row.data = util::dump_json(data);
    return changed || cards;
  }
};

// Every row in the store's order (newest update first), its body and data left out: the titles.
Result<std::vector<ItemRow>> title_rows(core::Db& db) {
  auto stmt = db.prepare_cached(
      "SELECT id, kind, title, '', '{}', sealed, tags, pinned, archived, created_at, updated_at, deleted_at "
      "FROM items");
  if (!stmt) return fail(stmt.error());
  std::vector<ItemRow> rows;
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    auto row = read_item_row(*stmt);
    if (!row) return fail(row.error());
    rows.push_back(std::move(*row));
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ItemRow& a, const ItemRow& b) { return a.updated_at > b.updated_at; });
  return rows;
}

// The whole rows whose texts may hold a link: a body or data with "[[", or sealed at rest.
Result<std::vector<ItemRow>> linking_rows(core::Db& db) {
  auto stmt = db.prepare_cached(std::string("SELECT ") + kItemColumns +
                                " FROM items WHERE kind != 'secret' AND"
                                " (sealed IS NOT NULL OR instr(body, '[[') > 0 OR instr(data, '[[') > 0)");
  if (!stmt) return fail(stmt.error());
  std::vector<ItemRow> rows;
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    auto row = read_item_row(*stmt);
    if (!row) return fail(row.error());
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace

Result<std::vector<ItemRow>> relink_for_rename(ItemWriter& rows, ItemRow& renamed,
                                               const std::string& old_title, const std::string& new_title) {
  std::vector<ItemRow> changed;
  if (renamed.deleted_at != 0) return changed;  // a binned item is no link's target
  const Key data_key = rows.data_key();
  const Key lockbox_key = rows.shown_lockbox_key();
  auto linking = linking_rows(rows.db());
  if (!linking) return fail(linking.error());
  for (auto& row : *linking) {
    if (!row.sealed) continue;
    if (!data_key) return fail(AppError::app_locked());
    if (auto ok = open_item_payload(row, *data_key); !ok) return fail(ok.error());
  }
  auto all = title_rows(rows.db());
  if (!all) return fail(all.error());

  const std::string title = util::trim(new_title);
  std::vector<Target> before;
  for (auto& row : *all) {
    std::string row_title;
    if (row.id == renamed.id) {
      row_title = util::trim(old_title);
    } else if (row.kind == "secret") {
      // A locked lockbox's entries are no link's target, as the page sees them.
      if (!lockbox_key || row.deleted_at != 0) continue;
      auto secret = crypto::open_secret(*lockbox_key, row.id, row.sealed);
      if (!secret) continue;
      row_title = util::trim(secret->title);
      util::wipe_string(secret->title);
    } else if (row.deleted_at != 0) {
      continue;
    } else if (row.sealed) {
      if (!data_key) return fail(AppError::app_locked());
      if (auto ok = open_item_payload(row, *data_key); !ok) return fail(ok.error());
      row_title = util::trim(row.title);
    } else {
      row_title = util::trim(row.title);
    }
    before.push_back({row.id, row.kind, row_title, util::to_lower_full(row_title)});
  }
  const Resolver resolver(std::move(before));

  Plan plan{resolver, renamed.id, renamed.kind, title, util::to_lower_full(title)};
  // Unprefixed links would read a kind word in the title itself, or find another kind's item.
  plan.prefix = parse_wiki_link(title).kind.has_value();
  bool held = false;  // another item of the kind has the very title: links could find either
  for (const auto& target : resolver.targets()) {
    if (target.id == renamed.id || target.folded != plan.folded) continue;
    if (target.kind != renamed.kind)
      plan.prefix = true;
    else if (target.title == title)
      held = true;
  }

  if (renamed.kind != "secret") plan.relink_row(renamed);
  for (auto& row : *linking) {
    if (row.id == renamed.id) continue;
    if (plan.relink_row(row)) changed.push_back(std::move(row));
  }
  if (plan.names_item) {
    if (title.empty()) return fail_message("A linked item needs a title.");
    if (!title_fits_links(title))
      return fail_message("A linked item's title can't hold [, ], |, a backtick or a line break.");
    if (held) plan.clash();
  }
  if (plan.refusal) return fail(*plan.refusal);
  return changed;
}

}  // namespace vesk::store
