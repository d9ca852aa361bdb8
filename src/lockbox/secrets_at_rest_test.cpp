// No password, key or plaintext reaches the database files or standard error in the clear, and
// received passwords do not stay in the request.

#include <gtest/gtest.h>

#include <filesystem>

#include "lockbox/password_args.hpp"
#include "lockbox/vault_fixture.hpp"
#include "lockbox/vault_record.hpp"

namespace vesk::lockbox {
namespace {

using Secrets = testing::VaultApp;

// Compares raw bytes, so a key with zero bytes in it is found as well as text.
bool contains(const std::string& haystack, std::span<const std::uint8_t> needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Runs a lockbox through setup, a failed unlock, a password change, a lock and an unlock, then
// searches what reached the disk and standard error for both passwords and, on disk, both keys.
TEST_F(Secrets, DatabaseFilesAndStandardErrorHoldNoPasswordOrKey) {
  const std::string first = "Canary-Master-Password-One";
  const std::string second = "Canary-Master-Password-Two";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(call("vault_setup", {{"password", first}}).ok);
  // Copied while the lockbox is open, to have something to search for later.
  auto dek = held_key().value();
  ASSERT_TRUE(call("vault_unlock", {{"password", "a wrong password"}}).error().size());
  ASSERT_TRUE(call("vault_change_password", {{"current", first}, {"next", second}}).ok);
  ASSERT_TRUE(call("vault_lock").ok);
  ASSERT_TRUE(call("vault_unlock", {{"password", second}}).ok);
  const std::string err = ::testing::internal::GetCapturedStderr();

  // The lambda limits how long the database lock is held: it is released before the slow key
  // derivation and the file reads.
  auto record = [&] {
    auto db = t->db().lock();
    return *load_vault_record(*db).value();
  }();
  // The record was read after the password change, so its salt and parameters belong to the second
  // password.
  auto kek = crypto::derive_key(crypto::as_bytes(second), record.salt, record.kdf).value();

  std::string files;
  // SQLite may keep pages in the main file, the write-ahead log, its shared-memory index or a
  // rollback journal. Which of them exist depends on the journal mode, so absent ones are skipped.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const auto path = std::filesystem::path(t->data_dir()) / (std::string("vesk.db") + suffix);
    if (std::filesystem::exists(path)) files += vesk::testing::read_file(path);
  }
  // Without this, reading nothing at all would let every search below pass.
  ASSERT_FALSE(files.empty());
  for (const auto& text : {first, second}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(contains(files, crypto::as_bytes(text)));
    EXPECT_EQ(err.find(text), std::string::npos);
  }
  EXPECT_FALSE(contains(files, dek.span())) << "lockbox key";
  EXPECT_FALSE(contains(files, kek.span())) << "key-encryption key";
  EXPECT_FALSE(contains(files, crypto::as_bytes("Vesk lockbox check 2024"))) << "check phrase";
}

TEST_F(Secrets, PasswordsAreWipedFromTheRequest) {
  nlohmann::json args = {{"current", "Canary-Current"}, {"next", "Canary-Next"}, {"other", "kept"}};
  const std::string name = "vault_change_password", window = "main";
  // The call refers to `args` instead of copying it, so the wiping below shows up in `args`
  // itself.
  core::Call call{*t->app, name, args, window};
  {
    PasswordArgs passwords(call, {"current", "next"});
    EXPECT_EQ(args["current"], "") << "wiped as soon as it is taken";
    EXPECT_EQ(args["next"], "");
    EXPECT_EQ(args["other"], "kept");
    auto next = passwords.required("next");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->str(), "Canary-Next");
    // An absent password is an error for `required` but a success holding no value for `optional`.
    auto missing = passwords.required("password");
    ASSERT_FALSE(missing);
    EXPECT_EQ(
        missing.error().text(),
        "invalid args `password` for command `vault_change_password`: command vault_change_password missing "
        "required key password");
    auto none = passwords.optional("password");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
  }
  // A value of the wrong type is not treated as absent: even `optional` refuses it.
  nlohmann::json wrong = {{"password", 42}};
  core::Call typed{*t->app, name, wrong, window};
  PasswordArgs passwords(typed, {"password"});
  auto refused = passwords.optional("password");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "invalid args `password` for command `vault_change_password`: invalid type: integer `42`, "
            "expected a string");
}

}  // namespace
}  // namespace vesk::lockbox
