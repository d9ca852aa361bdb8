/*
 * Tests the frame, the header reader and writer, and the way back through open_backup. The fixture
 * holds one database and one password and builds plain or sealed files from them; broken files are
 * put together by raw_file or made by altering a good one. The larger tests are tables whose rows
 * carry a name or their own text into the failure output. User messages are spelled out here and
 * not taken from the constants, so a change of wording shows up as a failure.
 */
#include "backup/backup_file.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backup/restore_open.hpp"

namespace vesk::backup {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// "VESKBK1" + little-endian length + header + payload, with any length claimed.
Bytes raw_file(std::string_view header, std::string_view payload, std::optional<std::uint32_t> claimed = {}) {
  // Framed by hand and not with build_backup_file, so that frames the builder does not produce,
  // such as a length beyond the end, can be made too.
  Bytes out = bytes_of("VESKBK1");
  const std::uint32_t n = claimed.value_or(static_cast<std::uint32_t>(header.size()));
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(n >> s));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

class BackupFile : public ::testing::Test {
 protected:
  const Bytes database = bytes_of("pretend these are the pages of a database file");
  const util::SecureString password{std::string("correct horse battery")};

  // Each call draws a new salt, so two calls give different bytes. A test that needs one and the
  // same file keeps the result in a variable.
  Bytes sealed() { return *build_backup_file(database, &password, 1'765'702'712'000); }
  Bytes plain() { return *build_backup_file(database, nullptr, 1'765'702'712'000); }
  // Returns a copy because the split only holds views into `file`, which is a temporary in calls
  // such as header_text(plain()).
  static std::string header_text(const Bytes& file) {
    auto split = split_backup_file(file);
    return std::string(split->header.begin(), split->header.end());
  }
  // The file with its header replaced (length adjusted), payload kept.
  static Bytes with_header(const Bytes& file, const std::string& header) {
    // A sealed payload keeps its bytes while the header it was sealed with changes. The frame
    // stays valid, but the right password opens the result only if the new header is identical to
    // the old one.
    auto split = split_backup_file(file);
    return raw_file(header, std::string(split->payload.begin(), split->payload.end()));
  }
  // Success becomes the text "opened", so a file that is accepted by mistake shows up as a plain
  // mismatch with the expected sentence.
  std::string open_error(const Bytes& file, const util::SecureString* pw) {
    auto opened = open_backup(file, pw);
    return opened ? std::string("opened") : opened.error().text();
  }
};

// The rows sit on both sides of each limit: 10 and 11 bytes in all, H of 65,536 and 65,537, and a
// header of 2 bytes that claims 3.
TEST_F(BackupFile, SplitRefusesEveryMalformedFrame) {
  struct Case {
    const char* name;
    Bytes file;
    bool splits;
  } cases[] = {
      {"10 bytes", bytes_of(std::string_view("VESKBK1\0\0\0", 10)), false},
      {"11 bytes, H = 0", raw_file("", ""), true},
      {"wrong magic digit", [] { auto f = raw_file("", ""); f[6] = '2'; return f; }(), false},
      {"H = 65,536 with enough bytes", raw_file(std::string(65536, ' '), ""), true},
      {"H = 65,537", raw_file(std::string(65537, ' '), "payload"), false},
      {"H beyond the end", raw_file("{}", "", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto split = split_backup_file(c.file);
    EXPECT_EQ(split.has_value(), c.splits);
    if (!split) {
      EXPECT_EQ(split.error().text(), "This isn't a Vesk backup, or it's damaged.");
    }
  }
  // An H of 0 is a valid frame with two empty views. It is the JSON reader, not the split, that
  // turns the empty header down.
  auto empty = split_backup_file(raw_file("", ""));
  EXPECT_TRUE(empty->header.empty());
  EXPECT_TRUE(empty->payload.empty());
  EXPECT_FALSE(deserialize_header(empty->header));
}

// The accepted rows show what is tolerated: keys in another order, outer spaces, repeats of an
// unknown key or inside its value, null for kdf and salt, and kdf as an array. The salt "AA=="
// decodes to a single byte and still reads, since its length is not checked at this stage. Among
// the refused rows, 5.0 and 1e3 are whole in value but parse as floats, and 4294967296 and
// 9223372036854775808 are each one past the largest value their field accepts.
TEST_F(BackupFile, HeaderReadingIsStrict) {
  struct Case {
    std::string text;
    bool reads;
  } cases[] = {
      {R"({"version":1,"createdMs":5,"app":"0.5.0","encrypted":false})", true},
      {R"( {"app":"x","encrypted":false,"createdMs":5,"version":1,"extra":[1,{"a":1,"a":2}],"extra":0} )", true},
      {R"({"version":1,"createdMs":5,"app":"x","encrypted":false,"kdf":null,"salt":null})", true},
      {R"({"version":1,"createdMs":-5,"app":"x","encrypted":true,"kdf":[65536,3,1],"salt":"AA=="})", true},
      {R"({"version":1,"createdMs":5,"createdMs":6,"app":"x","encrypted":false})", false},
      {R"({"version":1,"createdMs":5.0,"app":"x","encrypted":false})", false},
      {R"({"version":1,"createdMs":1e3,"app":"x","encrypted":false})", false},
      {R"({"version":1,"createdMs":9223372036854775808,"app":"x","encrypted":false})", false},
      {R"({"version":4294967296,"createdMs":5,"app":"x","encrypted":false})", false},
      {R"({"version":-1,"createdMs":5,"app":"x","encrypted":false})", false},
      {R"({"version":1,"createdMs":5,"app":7,"encrypted":false})", false},
      {R"({"version":1,"createdMs":5,"app":"x","encrypted":0})", false},
      {R"({"version":1,"createdMs":5,"app":"x"})", false},
      {R"({"version":1,"createdMs":5,"app":"x","encrypted":true,"kdf":{"m":1,"t":2}})", false},
      {R"({"version":1,"createdMs":5,"app":"x","encrypted":true,"salt":5})", false},
      {R"({"version":1,"createdMs":5,"app":"x","encrypted":false} x)", false},
      {R"([1])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto h = deserialize_header(Bytes(c.text.begin(), c.text.end()));
    EXPECT_EQ(h.has_value(), c.reads) << (h ? "" : h.error());
  }
}

TEST_F(BackupFile, WrittenHeadersHaveTheirKeysInOrder) {
  // Nothing in a plain header is random once the time is given, so its whole text can be compared.
  // A sealed one has a random salt and is checked in pieces.
  EXPECT_EQ(header_text(plain()), R"({"version":1,"createdMs":1765702712000,"app":"0.5.0","encrypted":false})");
  const std::string sealed_header = header_text(sealed());
  // The ordered type keeps the keys as they stand in the text; plain nlohmann::json would sort
  // them and hide a wrong order.
  const auto j = nlohmann::ordered_json::parse(sealed_header);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "createdMs", "app", "encrypted", "kdf", "salt"}));
  EXPECT_NE(sealed_header.find(R"("kdf":{"m":65536,"t":3,"p":1},"salt":")"), std::string::npos);
  // 16 bytes are five groups of 3 and one byte over: 20 characters, then 2 more and two padding
  // signs.
  EXPECT_EQ(j["salt"].get<std::string>().size(), 24u);
  EXPECT_LT(sealed_header.size(), 150u);
}

TEST_F(BackupFile, PlainAndSealedPayloadsOpen) {
  // A password that is present but empty must give a plain file, just as a null pointer does.
  const util::SecureString empty{std::string()};
  const Bytes plain_file = *build_backup_file(database, &empty, 1);
  EXPECT_EQ(header_text(plain_file).find("kdf"), std::string::npos);
  auto plain_open = open_backup(plain_file, &password);  // a password for a plain file is ignored
  ASSERT_TRUE(plain_open);
  EXPECT_EQ(Bytes(plain_open->span().begin(), plain_open->span().end()), database);

  // Both files have the same time, database and password, so the salt is the only thing that can
  // make their headers differ.
  const Bytes a = sealed(), b = sealed();
  EXPECT_NE(header_text(a), header_text(b));  // fresh salt
  // The payload starts after the 11 prefix bytes and the header. It must differ too, although the
  // same database went in.
  EXPECT_NE(Bytes(a.begin() + 11 + header_text(a).size(), a.end()), Bytes(b.begin() + 11 + header_text(b).size(), b.end()));
  auto opened = open_backup(a, &password);
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_EQ(Bytes(opened->span().begin(), opened->span().end()), database);
}

// The rows also fix which complaint wins. A newer version is reported even when no password is
// given, and a damaged header is reported before any attempt with the password. Once the header is
// accepted, a changed body, a changed header byte and a wrong password all end in the same
// sentence, because the failed seal does not tell them apart.
TEST_F(BackupFile, DamagedFilesGiveTheirOwnSentence) {
  const Bytes good = sealed();
  const std::string header = header_text(good);
  const util::SecureString wrong{std::string("not the password")};
  const util::SecureString none{std::string()};
  // Replaces one member of the good header, or removes it when `json` is empty. The ordered type
  // leaves the other members in place, so each row differs from the good file in that member
  // alone.
  auto set_key = [&](const std::string& key, const std::string& json) {
    auto j = nlohmann::ordered_json::parse(header);
    if (json.empty()) j.erase(key); else j[key] = nlohmann::ordered_json::parse(json);
    return with_header(good, j.dump());
  };
  // A null `pw` means that no password was passed at all. "Header cut short" keeps 40 bytes, 29 of
  // them header, while the length field still claims the full header, so the split fails. "Body
  // cut to the nonce" leaves 10 payload bytes. The added space keeps the JSON and its values
  // valid; only the sealed header bytes no longer match.
  struct Case {
    const char* name;
    Bytes file;
    const util::SecureString* pw;
    const char* message;
  } cases[] = {
      {"short", Bytes(good.begin(), good.begin() + 9), &password, "This isn't a Vesk backup, or it's damaged."},
      {"wrong magic", [&] { auto f = good; f[0] = 'X'; return f; }(), &password, "This isn't a Vesk backup, or it's damaged."},
      {"header not JSON", with_header(good, "{not json"), &password, "This isn't a Vesk backup, or it's damaged."},
      {"header cut short", Bytes(good.begin(), good.begin() + 40), &password, "This isn't a Vesk backup, or it's damaged."},
      {"newer version, before the password", set_key("version", "2"), nullptr, "This backup was made by a newer Vesk. Update first."},
      {"no password", good, nullptr, "This backup is sealed. Enter its password."},
      {"empty password", good, &none, "This backup is sealed. Enter its password."},
      {"salt missing", set_key("salt", ""), &password, "This backup's header is damaged."},
      {"salt not Base64", set_key("salt", R"("***")"), &password, "This backup's header is damaged."},
      {"salt without padding", set_key("salt", R"("AAAAAAAAAAAAAAAAAAAAAA")"), &password, "This backup's header is damaged."},
      {"kdf missing", set_key("kdf", ""), &password, "This backup's header is damaged."},
      // Refused before any key work: 1 GiB and 16 passes took 18 s a try.
      {"kdf of 1 GiB and 16 passes", set_key("kdf", R"({"m":1048576,"t":16,"p":1})"), &password, "This backup's header is damaged."},
      {"kdf memory over 256 MiB", set_key("kdf", R"({"m":262145,"t":1,"p":1})"), &password, "This backup's header is damaged."},
      {"kdf passes over 6", set_key("kdf", R"({"m":65536,"t":7,"p":1})"), &password, "This backup's header is damaged."},
      {"kdf passes far over", set_key("kdf", R"({"m":65536,"t":4294967295,"p":1})"), &password, "This backup's header is damaged."},
      {"kdf lanes over 4", set_key("kdf", R"({"m":65536,"t":1,"p":5})"), &password, "This backup's header is damaged."},
      {"kdf unusable", set_key("kdf", R"({"m":65536,"t":0,"p":1})"), &password, "Key setup failed: time cost is too small"},
      {"truncated body", Bytes(good.begin(), good.end() - 1), &password, "That isn't this backup's password."},
      {"body cut to the nonce", Bytes(good.begin(), good.begin() + 11 + header.size() + 10), &password, "That isn't this backup's password."},
      {"flipped payload byte", [&] { auto f = good; f.back() ^= 1; return f; }(), &password, "That isn't this backup's password."},
      {"a space added to the header", with_header(good, std::string(header).insert(header.find(',') + 1, " ")), &password, "That isn't this backup's password."},
      {"wrong password", good, &wrong, "That isn't this backup's password."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open_error(c.file, c.pw), c.message);
  }
}

}  // namespace
}  // namespace vesk::backup
