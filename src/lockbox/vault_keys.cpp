/*
 * Turns a new master password into records and writes them. new_key_material does the slow
 * derivation without touching the database; store_vault_keys then seals the lockbox key, and the
 * data key if there is one, under the fresh KEK and saves everything together. The derivation
 * parameters pass through a process-wide override with its own mutex.
 */
#include "lockbox/vault_keys.hpp"

#include <mutex>

#include "core/db.hpp"
#include "core/meta.hpp"
#include "crypto/seal.hpp"
#include "lockbox/check_phrases.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::lockbox {
namespace {

std::mutex g_params_mu;
std::optional<crypto::KdfParams> g_test_params;

}  // namespace

crypto::KdfParams master_kdf_params() {
  std::lock_guard<std::mutex> hold(g_params_mu);
  return g_test_params.value_or(crypto::kMasterKdf);
}

void set_master_kdf_params_for_tests(std::optional<crypto::KdfParams> params) {
  std::lock_guard<std::mutex> hold(g_params_mu);
  g_test_params = params;
}

Result<NewKeyMaterial> new_key_material(std::string_view password) {
  // Counts characters, not bytes: seven two-byte letters are 14 bytes and still refused.
  if (util::char_count(password) < 8)
    return fail_message("Use at least 8 characters for the master password.");
  NewKeyMaterial material;
  material.salt = util::random_bytes(16);
  // Read once and kept in the material, so the parameters stored as "vault.kdf" are the ones this
  // KEK was derived with, even if the override changes meanwhile.
  material.kdf = master_kdf_params();
  auto kek = crypto::derive_key(crypto::as_bytes(password), material.salt.span(), material.kdf);
  if (!kek) return fail(kek.error());
  material.kek = std::move(*kek);
  auto check = crypto::seal(material.kek.span(), crypto::as_bytes(kLockboxCheckAd), crypto::as_bytes(kLockboxCheckPhrase));
  if (!check) return fail(check.error());
  material.check = std::move(*check);
  return material;
}

Status store_vault_keys(core::Db& db, const NewKeyMaterial& material, const util::SecureBytes& dek,
                        const util::SecureBytes* adk) {
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  // Any early return drops `tx`, which rolls back.
  if (auto ok = core::meta_set(db, "vault.salt", material.salt.span()); !ok) return ok;
  if (auto ok = core::meta_set(db, "vault.kdf", crypto::kdf_params_to_json(material.kdf)); !ok) return ok;
  if (auto ok = core::meta_set(db, "vault.check", material.check); !ok) return ok;
  // unlock_vault_record opens this with the same kLockboxKeyAd; a change on one side alone would
  // leave the stored key unopenable.
  auto sealed_dek = crypto::seal(material.kek.span(), crypto::as_bytes(kLockboxKeyAd), dek.span());
  if (!sealed_dek) return fail(sealed_dek.error());
  if (auto ok = core::meta_set(db, "vault.dek", *sealed_dek); !ok) return ok;
  // Without a data key an earlier "app.adk" must go: unlock_vault_record opens it whenever it
  // exists, and one sealed under the previous KEK would make every unlock fail.
  if (adk != nullptr) {
    auto sealed_adk = crypto::seal(material.kek.span(), crypto::as_bytes(kDataKeyAd), adk->span());
    if (!sealed_adk) return fail(sealed_adk.error());
    if (auto ok = core::meta_set(db, "app.adk", *sealed_adk); !ok) return ok;
  } else if (auto ok = db.exec("DELETE FROM meta WHERE key = 'app.adk'"); !ok) {
    return ok;
  }
  return tx->commit();
}

}  // namespace vesk::lockbox
