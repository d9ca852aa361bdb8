#include "store/item_commands.hpp"

#include <algorithm>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/keys.hpp"
#include "core/windows.hpp"
#include "crypto/data_key.hpp"
#include "crypto/secret.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/item_view.hpp"
#include "store/tags.hpp"
#include "util/json.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::store {
namespace {

using util::Json;

bool known_kind(const std::string& kind) {
  return std::any_of(std::begin(kItemKinds), std::end(kItemKinds), [&](const char* k) { return kind == k; });
}

// A secret's title, data or tags change under the lockbox key; a patch of flags alone only needs
// a key copy for showing the reply.
Status patch_secret(core::App& app, ItemRow& row, const ItemInput& patch, std::optional<util::SecureBytes>& shown_key) {
  if (!patch.title && !patch.tags && !patch.data) {
    shown_key = lockbox::lockbox_key_for_reading(app);
    return {};
  }
  auto key = lockbox::lockbox_key(app);
  if (!key) return fail(key.error());
  auto secret = lockbox::open_secret(key->span(), row.id, row.sealed);
  if (!secret) return fail(secret.error());
  if (secret->tags.empty()) secret->tags = parse_tags_text(row.tags);
  if (patch.title) {
    util::wipe_string(secret->title);
    secret->title = util::trim(*patch.title);
  }
  if (patch.data) secret->data = merge_item_data(std::move(secret->data), *patch.data);
  if (patch.tags) secret->tags = normalize_tags(*patch.tags);
  auto sealed = lockbox::seal_secret(key->span(), row.id, *secret);
  if (!sealed) return fail(sealed.error());
  row.sealed = std::move(*sealed);
  row.tags = "[]";
  shown_key = std::move(*key);
  return {};
}

void patch_clear_row(ItemRow& row, ItemInput& patch) {
  if (patch.tags) row.tags = tags_to_text(normalize_tags(*patch.tags));
  if (patch.title) row.title = util::trim(*patch.title);
  if (patch.body) {
    // Moved, as a note's body may be many MB; the move hands the old body to the patch's string.
    row.body = std::move(*patch.body);
    patch.body.reset();
  }
  if (patch.data) row.data = util::dump_json(merge_item_data(parse_data_text(row.data), *patch.data));
}

}  // namespace

Json merge_item_data(Json stored, const Json& patch) {
  if (!patch.is_object()) return stored;
  if (!stored.is_object()) return patch;
  for (const auto& [key, value] : patch.items()) stored[key] = value;
  return stored;
}

Result<Item> item_create(core::App& app, ItemInput input) {
  const std::string kind = input.kind.value_or("note");
  if (!known_kind(kind)) return fail_message("Unknown kind: " + kind);
  auto& state = *app.state();
  const std::int64_t now = app.now_ms();
  const auto tags = normalize_tags(input.tags.value_or(std::vector<std::string>{}));

  ItemRow row;
  row.id = util::new_id();
  row.kind = kind;
  row.title = util::trim(input.title.value_or(""));
  row.body = std::move(input.body).value_or("");
  row.pinned = input.pinned.value_or(false);
  row.archived = input.archived.value_or(false);
  row.created_at = now;
  row.updated_at = now;
  Json data = input.data ? std::move(*input.data) : Json::object();

  // No clear row may be written while at-rest encryption is on, nor a sealed one while it is off;
  // and no secret sealed under a lockbox key that a restore replaced meanwhile.
  auto key_change = lockbox::Keys::hold_key_changes_out(state);
  std::optional<util::SecureBytes> lockbox_key;
  if (kind == "secret") {
    auto key = lockbox::lockbox_key(app);
    if (!key) return fail(key.error());
    lockbox::Secret secret(std::move(row.title), std::move(data), tags);
    row.title.clear();
    row.body.clear();  // a secret keeps no body
    auto sealed = lockbox::seal_secret(key->span(), row.id, secret);
    if (!sealed) return fail(sealed.error());
    row.sealed = std::move(*sealed);
    lockbox_key = std::move(*key);
  } else {
    row.data = util::dump_json(data);
    row.tags = tags_to_text(tags);
  }

  auto adk = lockbox::item_data_key(app);
  if (!adk) return fail(adk.error());
  if (*adk) {
    if (auto ok = seal_item_payload(row, (*adk)->span()); !ok) return fail(ok.error());
  }
  {
    auto db = state.db.lock();
    if (auto ok = insert_item_row(*db, row); !ok) return fail(ok.error());
  }
  key_change.unlock();
  if (*adk) {
    if (auto ok = open_item_payload(row, (*adk)->span()); !ok) return fail(ok.error());
  }
  return clear_row_to_item(std::move(row), key_span(lockbox_key));
}

Result<Item> item_update(core::App& app, const std::string& window, const std::string& id, ItemInput patch) {
  auto& state = *app.state();
  auto key_change = lockbox::Keys::hold_key_changes_out(state);
  auto adk = lockbox::item_data_key(app);
  if (!adk) return fail(adk.error());
  const Key data_key_span = key_span(*adk);

  std::optional<util::SecureBytes> shown_key;
  Item reply;
  {
    auto db = state.db.lock();
    auto found = get_item_row(*db, id);
    if (!found) return fail(found.error());
    if (!*found) return fail_message("That item no longer exists.");
    ItemRow row = std::move(**found);
    if (row.kind != "secret" && row.sealed) {
      if (!data_key_span) return fail(AppError::app_locked());
      if (auto ok = open_item_payload(row, *data_key_span); !ok) return fail(ok.error());
    }
    if (patch.pinned) row.pinned = *patch.pinned;
    if (patch.archived) row.archived = *patch.archived;
    if (row.kind == "secret") {
      if (auto ok = patch_secret(app, row, patch, shown_key); !ok) return fail(ok.error());
    } else {
      patch_clear_row(row, patch);
    }
    row.updated_at = app.now_ms();
    if (data_key_span) {
      if (auto ok = seal_item_payload(row, *data_key_span); !ok) return fail(ok.error());
    }
    if (auto ok = update_item_row(*db, row); !ok) return fail(ok.error());
    if (data_key_span) {
      if (auto ok = open_item_payload(row, *data_key_span); !ok) return fail(ok.error());
    }
    reply = clear_row_to_item(row, key_span(shown_key));
  }
  key_change.unlock();
  // Sent after the db mutex is released: nothing here waits on a window while holding state.
  emit_item_changed(app, window, id);
  return reply;
}

Status item_delete(core::App& app, const std::string& window, const std::string& id) {
  auto changed = [&] {
    auto db = app.state()->db.lock();
    return set_item_deleted_at(*db, id, app.now_ms());
  }();
  if (!changed) return fail(changed.error());
  if (!*changed) return fail_message("That item no longer exists.");
  core::close_sticky_window(app, id);
  emit_item_changed(app, window, id);
  return {};
}

}  // namespace vesk::store
