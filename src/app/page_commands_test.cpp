#include "app/page_commands.hpp"

#include <gtest/gtest.h>

#include "testing/key_state.hpp"
#include "testing/page_command.hpp"
#include "testing/test_app.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace vesk::app {
namespace {

using nlohmann::json;

// A command as the page sends it: the name and the argument text.
std::pair<bool, std::string> send(testing::TestApp& t, const std::string& name, const std::string& args) {
  return testing::send_page_command(t, name, args).value_or(std::pair<bool, std::string>{false, "no reply"});
}

// Bodies of a few MB with every kind of character the reader decodes, a last word found nowhere
// else, and (in one) a zero character, which SQLite is handed by length instead of terminator.
std::string large_body(std::size_t mb, const std::string& last_word, bool with_zero) {
  const std::string piece = "plain words, \"quoted\", back\\slash\ttab\nline é ü 漢字 😀 / ";
  std::string body;
  while (body.size() < mb * 1'000'000) body += piece;
  if (with_zero) body += std::string("zero") + '\0' + "after ";
  return body + last_word;
}

class LargeNotes : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    isolated_.emplace(home.path());
    if (GetParam()) {
      auto security = vesk::testing::security(t->state()).lock();
      security->config.encrypt_data = true;
      security->data_key = util::random_bytes(32);
    }
  }
  testing::TempDir home;
  std::unique_ptr<testing::TestApp> t = std::make_unique<testing::TestApp>();
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

// The whole path a note takes: the request text read, the row written (sealed at rest in the
// second run), indexed, read back and written into the reply.
TEST_P(LargeNotes, RoundTripWholeThroughCreateUpdateGetAndList) {
  const std::string first = large_body(3, "zebraquokka", false);
  std::string args = R"({"input":{"kind":"note","title":"Big","body":)";
  util::append_json_quoted(args, first);
  args += "}}";
  auto made = send(*t, "item_create", args);
  ASSERT_TRUE(made.first) << made.second.substr(0, 200);
  const json item = json::parse(made.second);
  EXPECT_EQ(item["body"], first);
  const std::string id = item["id"];

  const std::string second = large_body(2, "okapinarwhal", true);
  args = R"({"id":")" + id + R"(","patch":{"body":)";
  util::append_json_quoted(args, second);
  args += "}}";
  auto changed = send(*t, "item_update", args);
  ASSERT_TRUE(changed.first) << changed.second.substr(0, 200);
  EXPECT_EQ(json::parse(changed.second)["body"], second);

  auto got = send(*t, "item_get", R"({"id":")" + id + "\"}");
  ASSERT_TRUE(got.first);
  EXPECT_EQ(got.second, changed.second);
  auto listed = send(*t, "items_list", "{}");
  ASSERT_TRUE(listed.first);
  bool found = false;
  for (const auto& entry : json::parse(listed.second))
    if (entry["id"] == id) found = entry["body"] == second;
  EXPECT_TRUE(found);

  // The index holds the new body to its last word, and nothing of the old one.
  if (!GetParam()) {
    auto hits = [&](const char* word) {
      auto r = send(*t, "search_all", std::string(R"({"query":")") + word + R"(","limit":10})");
      EXPECT_TRUE(r.first) << r.second;
      return r.second.find(id) != std::string::npos;
    };
    EXPECT_TRUE(hits("okapinarwhal"));
    EXPECT_FALSE(hits("zebraquokka"));
  }
}

INSTANTIATE_TEST_SUITE_P(ClearAndSealed, LargeNotes, ::testing::Bool());

}  // namespace
}  // namespace vesk::app
