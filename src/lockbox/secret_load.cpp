/*
 * Loads one lockbox entry by getting the lockbox key, finding the row by id and opening its sealed
 * bytes with that key. Revealing builds on this load and puts the JSON together by hand, so that
 * the plaintext pieces can be wiped afterwards.
 */
#include "lockbox/secret_load.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "util/json.hpp"

namespace vesk::lockbox {

Result<crypto::Secret> load_secret(core::App& app, const std::string& id, KeyUse use) {
  auto& state = *app.state();
  // Starts as the locked error, so a read that yields no key falls through to it.
  Result<util::SecureBytes> key = fail(AppError::vault_locked());
  if (use == KeyUse::Use) {
    key = core::Keys::lockbox_key(app);
  } else if (auto read = core::Keys::lockbox_key_for_reading(app)) {
    key = std::move(*read);
  }
  if (!key) return fail(key.error());
  auto row = store::Items::find_row(state, id);
  if (!row) return fail(row.error());
  if (!*row || (*row)->kind != "secret") return fail_message("That secret no longer exists.");
  return crypto::open_secret(key->span(), (*row)->id, (*row)->sealed);
}

Result<std::string> vault_reveal(core::App& app, const std::string& id) {
  auto secret = load_secret(app, id);
  if (!secret) return fail(secret.error());
  std::string data = util::dump_json(secret->data);
  std::string title = util::json_quote(secret->title);
  std::string out;
  // The fixed parts take 8 + 9 + 1 = 18 characters, so 20 extra is enough and `out` doesn't
  // regrow, which would leave plaintext behind in a freed buffer.
  out.reserve(data.size() + title.size() + 20);
  out += "{\"data\":";
  out += data;
  out += ",\"title\":";
  out += title;
  out += '}';
  util::wipe_string(data);
  util::wipe_string(title);
  return out;
}

}  // namespace vesk::lockbox
