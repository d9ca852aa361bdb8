/*
 * Checks how a drop's URI list becomes paths and how paths become the event's JSON, with no window
 * or drag involved.
 */
#include "platform/gtk/file_drop.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vesk::platform::gtk {
namespace {

TEST(FileDrop, KeepsTheLocalPathsOfAUriListInOrder) {
  // Five entries give three paths: the web address and the malformed entry are skipped, while %20
  // and %C3%A9 are decoded to a space and an é.
  const char* uris[] = {"file:///home/sam/code", "https://example.com/page", "file:///home/sam/My%20Notes",
                        "not a uri", "file:///tmp/r%C3%A9sum%C3%A9.txt", nullptr};
  EXPECT_EQ(local_paths(uris), (std::vector<std::string>{"/home/sam/code", "/home/sam/My Notes", "/tmp/résumé.txt"}));
  EXPECT_TRUE(local_paths(nullptr).empty());
  const char* none[] = {nullptr};
  EXPECT_TRUE(local_paths(none).empty());
}

TEST(FileDrop, ABigDropIsCutAtTheLimit) {
  // The list holds 300 entries, so the loop must stop at 256. The strings have to outlive the
  // pointers taken from them below.
  std::vector<std::string> owned(300, "file:///tmp/x");
  std::vector<const char*> uris;
  for (const auto& u : owned) uris.push_back(u.c_str());
  uris.push_back(nullptr);
  EXPECT_EQ(local_paths(uris.data()).size(), 256u);
}

TEST(FileDrop, ThePayloadIsTheEventsShape) {
  const auto payload = nlohmann::json::parse(file_drop_payload({"/home/sam/a \"b\"", "/tmp/c"}));
  EXPECT_EQ(payload, (nlohmann::json{{"paths", {"/home/sam/a \"b\"", "/tmp/c"}}}));
  // Not UTF-8: still valid JSON, the bad byte replaced.
  const std::string bad = "/tmp/\xff";
  // Without exceptions a parse failure gives a discarded value, which the assertion can report.
  const auto replaced = nlohmann::json::parse(file_drop_payload({bad}), nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(replaced.is_discarded());
  EXPECT_EQ(replaced["paths"].size(), 1u);
}

}  // namespace
}  // namespace vesk::platform::gtk
