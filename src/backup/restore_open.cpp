#include "backup/restore_open.hpp"

#include <sodium.h>

#include "backup/file_ops.hpp"
#include "lockbox/kdf.hpp"
#include "lockbox/seal.hpp"
#include "store/db.hpp"

namespace vesk::backup {
namespace fs = std::filesystem;

namespace {

constexpr const char* kHeaderDamaged = "This backup's header is damaged.";
constexpr const char* kNoDatabase = "The backup doesn't hold a database.";

std::optional<std::vector<std::uint8_t>> decode_salt(const std::string& text) {
  util::ensure_sodium();
  std::vector<std::uint8_t> out(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

bool affordable(const lockbox::KdfParams& k) {
  return k.m <= kMaxKdfMemoryKib && k.t <= kMaxKdfPasses && k.p <= kMaxKdfLanes;
}

Status check_database(store::Db& db) {
  (void)db.exec("PRAGMA trusted_schema = OFF");  // the file came from outside
  auto check = db.prepare("PRAGMA integrity_check");
  if (!check) return fail_message(kNoDatabase);
  auto row = check->step();
  if (!row || !*row) return fail_message(kNoDatabase);
  auto verdict = check->text(0);
  if (!verdict) return fail_message(kNoDatabase);
  if (*verdict != "ok") return fail_message("The database inside this backup is damaged.");
  for (const char* table : {"items", "links", "meta"}) {
    auto count = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!count) return fail(count.error());
    count->bind(1, std::string_view(table));
    auto has = count->step();
    if (!has) return fail(has.error());
    auto n = count->integer(0);
    if (!n) return fail(n.error());
    if (*n == 0) return fail_message("This database isn't from Vesk.");
  }
  return {};
}

void remove_copy(FileOps& ops, const fs::path& restore) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) (void)ops.remove(restore.string() + suffix);
}

}  // namespace

Result<util::SecureBytes> open_backup(ByteView file, const util::SecureString* password) {
  auto split = split_backup_file(file);
  if (!split) return fail(split.error());
  auto header = deserialize_header(split->header);
  if (!header) return fail_message(kNotABackup);
  if (header->version > 1) return fail_message("This backup was made by a newer Vesk. Update first.");
  if (!header->encrypted) return util::SecureBytes(split->payload);

  if (password == nullptr || password->empty()) return fail_message("This backup is sealed. Enter its password.");
  if (!header->salt || !header->kdf || !affordable(*header->kdf)) return fail_message(kHeaderDamaged);
  auto salt = decode_salt(*header->salt);
  if (!salt) return fail_message(kHeaderDamaged);
  auto key = lockbox::derive_key(lockbox::as_bytes(password->view()), *salt, *header->kdf);
  if (!key) return fail(key.error());
  auto plain = lockbox::open_sealed(key->span(), backup_aad(split->header), split->payload);
  if (!plain) return fail_message("That isn't this backup's password.");
  return std::move(*plain);
}

Status write_verified_copy(FileOps& ops, const fs::path& restore, const util::SecureBytes& database) {
  if (auto ok = ops.write_flushed(restore, database.span()); !ok) return ok;
  Status verdict;
  {
    auto db = store::Db::open(restore.string());
    verdict = db ? check_database(*db) : fail_message(kNoDatabase);
  }
  if (!verdict) remove_copy(ops, restore);
  return verdict;
}

}  // namespace vesk::backup
