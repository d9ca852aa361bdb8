/*
 * Makes a random key and stores it sealed, next to a known phrase sealed under that key. Both
 * seals are finished before the transaction opens, so a sealing failure never reaches the
 * database.
 */
#include "lockbox/app_data_key.hpp"

#include "core/db.hpp"
#include "core/meta.hpp"
#include "lockbox/check_phrases.hpp"
#include "util/random.hpp"

namespace vesk::lockbox {

// A call when a key is already stored replaces it, and whatever was sealed under the old key can't
// be opened with the new one.
Result<util::SecureBytes> create_app_data_key(core::Db& db, crypto::Bytes kek) {
  util::SecureBytes adk = util::random_bytes(32);
  auto sealed = crypto::seal(kek, crypto::as_bytes(kDataKeyAd), adk.span());
  if (!sealed) return fail(sealed.error());
  auto check = crypto::seal(adk.span(), crypto::as_bytes(kDataKeyCheckAd), crypto::as_bytes(kDataKeyCheckPhrase));
  if (!check) return fail(check.error());
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  // An early return drops `tx`, which rolls back.
  if (auto ok = core::meta_set(db, "app.adk", *sealed); !ok) return fail(ok.error());
  if (auto ok = core::meta_set(db, "app.adk.check", *check); !ok) return fail(ok.error());
  if (auto ok = tx->commit(); !ok) return fail(ok.error());
  // Handed out only after the commit, so the caller never gets a key that wasn't stored.
  return adk;
}

}  // namespace vesk::lockbox
