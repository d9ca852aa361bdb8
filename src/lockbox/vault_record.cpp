/*
 * Reads the stored master-password records and opens them with a password. load_vault_record needs
 * the db mutex and only takes the records out, so unlock_vault_record can run its slow derivation
 * on them after the mutex is released. Unlocking goes from password to KEK, from KEK to the check,
 * and only then to the sealed keys.
 */
#include "lockbox/vault_record.hpp"

#include "core/meta.hpp"
#include "crypto/seal.hpp"
#include "lockbox/check_phrases.hpp"

namespace vesk::lockbox {
namespace {

// Opens one sealed key under the KEK; it must be exactly 32 bytes.
Result<util::SecureBytes> open_key(const util::SecureBytes& kek, std::string_view ad,
                                   const std::vector<std::uint8_t>& blob) {
  auto opened = crypto::open_sealed(kek.span(), crypto::as_bytes(ad), blob);
  if (!opened) return fail(opened.error());
  if (opened->size() != 32) return fail_message("A stored key is damaged.");
  return std::move(*opened);
}

}  // namespace

Result<bool> vault_initialized(core::Db& db) {
  auto salt = core::meta_get(db, "vault.salt");
  if (!salt) return fail(salt.error());
  return salt->has_value();
}

Result<std::optional<VaultRecord>> load_vault_record(core::Db& db) {
  auto salt = core::meta_get(db, "vault.salt");
  if (!salt) return fail(salt.error());
  auto kdf = core::meta_get(db, "vault.kdf");
  if (!kdf) return fail(kdf.error());
  auto check = core::meta_get(db, "vault.check");
  if (!check) return fail(check.error());
  // Tested before anything is parsed, so a missing record gives none even when "vault.kdf" is
  // unreadable.
  if (!*salt || !*kdf || !*check) return std::optional<VaultRecord>{};

  VaultRecord record;
  auto params =
      crypto::read_kdf_params_text(std::string_view(reinterpret_cast<const char*>((*kdf)->data()), (*kdf)->size()));
  if (!params) return fail(AppError::json(params.error()));
  // The parameters come from the database, so their cost is checked here, before
  // unlock_vault_record has to pay it.
  if (!crypto::kdf_affordable(*params))
    return fail(AppError::json("key-derivation parameters beyond the allowed cost"));
  record.kdf = *params;
  record.salt = std::move(**salt);
  record.check = std::move(**check);
  auto dek = core::meta_get(db, "vault.dek");
  if (!dek) return fail(dek.error());
  record.dek = std::move(*dek);
  auto adk = core::meta_get(db, "app.adk");
  if (!adk) return fail(adk.error());
  record.adk = std::move(*adk);
  return std::optional<VaultRecord>(std::move(record));
}

Result<UnlockedKeys> unlock_vault_record(const VaultRecord& record, std::string_view password) {
  auto kek = crypto::derive_key(crypto::as_bytes(password), record.salt, record.kdf);
  if (!kek) return fail(kek.error());
  // Only whether the check opens matters; its text is not compared. A damaged check therefore
  // gives the same message as a wrong password.
  if (auto phrase = crypto::open_sealed(kek->span(), crypto::as_bytes(kLockboxCheckAd), record.check); !phrase)
    return fail_message("That isn't the master password.");
  // Every key below is a SecureBytes: an early return wipes what was opened so far.
  UnlockedKeys keys;
  if (record.dek) {
    auto dek = open_key(*kek, kLockboxKeyAd, *record.dek);
    if (!dek) return fail(dek.error());
    keys.dek = std::move(*dek);
  } else {
    // A copy, since kek is still needed for the ADK below and is moved out only at the end.
    keys.dek = *kek;
  }
  if (record.adk) {
    auto adk = open_key(*kek, kDataKeyAd, *record.adk);
    if (!adk) return fail(adk.error());
    keys.adk = std::move(*adk);
  }
  keys.kek = std::move(*kek);
  return keys;
}

void wipe_unlocked_keys(UnlockedKeys& keys) {
  keys.kek.clear();
  keys.dek.clear();
  // Cleared before the reset, which leaves adk as nullopt; kek and dek stay behind as cleared
  // objects.
  if (keys.adk) keys.adk->clear();
  keys.adk.reset();
}

}  // namespace vesk::lockbox
