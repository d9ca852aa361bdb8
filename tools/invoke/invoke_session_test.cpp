#include "invoke_session.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "store/db.hpp"
#include "testing/test_app.hpp"

namespace vesk::invoke {
namespace {

struct Exchange {
  std::string request;
  std::string reply;  // exact line, or a prefix when it ends in "*"
};

void run_script(const InvokeOptions& options, const std::vector<Exchange>& script) {
  std::string input;
  for (const auto& e : script) input += e.request + "\n";
  std::istringstream in(input);
  std::ostringstream out, err;
  ASSERT_EQ(run_invoke(in, out, err, options), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  for (const auto& e : script) {
    ASSERT_TRUE(std::getline(lines, line)) << "no reply to " << e.request;
    SCOPED_TRACE(e.request);
    if (!e.reply.empty() && e.reply.back() == '*')
      EXPECT_EQ(line.substr(0, e.reply.size() - 1), e.reply.substr(0, e.reply.size() - 1));
    else
      EXPECT_EQ(line, e.reply);
  }
  EXPECT_FALSE(std::getline(lines, line)) << "unexpected line: " << line;
}

TEST(VeskInvoke, AnswersOnANewDataFolder) {
  testing::TempDir dir;
  const std::string data = (dir / "data").string();
  run_script({data, false, 1'700'000'000'000},
             {
                 {R"({"cmd":"app_info"})", R"({"ok":{"platform":"linux","version":"0.5.0","dataDir":")" + data + "\"}}"},
                 {R"({"cmd":"Items_List"})", R"({"err":"Command Items_List not found"})"},
                 {R"({"cmd":"link_add","args":{"a":"x"}})",
                  R"({"err":"invalid args `b` for command `link_add`: command link_add missing required key b"})"},
                 {R"({"cmd":"link_add","args":{"a":"x","b":"x"}})", R"({"err":"An item can't link to itself."})"},
                 {R"({"cmd":"links_list"})", R"({"ok":[]})"},
                 {R"({"cmd":"db_info"})", R"({"ok":{"path":")" + data + R"(/vesk.db","size":*)"},
                 {R"({"cmd":"settings_get"})", R"({"ok":{"theme":"system",*)"},
                 {"not json", R"({"err":"bad request: *)"},
             });
  auto db = store::Db::open(data + "/vesk.db");
  ASSERT_TRUE(db.has_value());
  auto stmt = db->prepare("SELECT title, length(CAST(body AS BLOB)) FROM items");
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*stmt->text(0), "Welcome to Vesk");
  EXPECT_EQ(*stmt->integer(1), 998);
}

TEST(VeskInvoke, LockedRunnerPassesOnlyTheAllowedCommands) {
  testing::TempDir dir;
  run_script({(dir / "data").string(), true, 1'700'000'000'000},
             {
                 {R"({"cmd":"db_info"})", R"({"err":"Vesk is locked."})"},
                 {R"({"cmd":"settings_get"})", R"({"ok":{"theme":"system",*)"},
                 {R"({"cmd":"app_info"})", R"({"ok":{"platform":"linux",*)"},
                 {R"({"cmd":"Items_List"})", R"({"err":"Vesk is locked."})"},
             });
}

}  // namespace
}  // namespace vesk::invoke
