/*
 * Checks who can take a held reply, what its token looks like, and which reply goes first when the
 * store is full.
 */
#include "platform/gtk/held_replies.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vesk::platform::gtk {
namespace {

TEST(HeldReplies, TakenOnceAndOnlyByTheWindowItAnswers) {
  HeldReplies held;
  const std::string token = held.hold("main", R"({"ok":true,"value":[1]})");
  // Neither the wrong window nor a token one digit short uses up the reply, so the correct take
  // below still succeeds.
  EXPECT_EQ(held.take("quick", token), nullptr);
  EXPECT_EQ(held.take("main", token.substr(1)), nullptr);
  auto text = held.take("main", token);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, R"({"ok":true,"value":[1]})");
  EXPECT_EQ(held.take("main", token), nullptr);
  EXPECT_FALSE(held.drop(token));
  EXPECT_EQ(held.size(), 0u);
}

TEST(HeldReplies, TokensAreLongRandomAndDistinct) {
  HeldReplies held;
  std::set<std::string> tokens;
  for (int i = 0; i < 8; ++i) {
    const std::string token = held.hold("main", "x");
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    tokens.insert(token);
  }
  EXPECT_EQ(tokens.size(), 8u);
}

TEST(HeldReplies, UnfetchedRepliesAreDroppedOldestFirstAndByToken) {
  HeldReplies held;
  const std::string oldest = held.hold("main", "0");
  const std::string second = held.hold("main", "1");
  // Adds replies 2 to 15; with the two above, exactly 16 wait and none has been pushed out yet.
  for (std::size_t i = 2; i < HeldReplies::kMaxHeld; ++i) held.hold("main", std::to_string(i));
  // The seventeenth reply pushes out only "0", so "1" is still there for drop() below.
  const std::string newest = held.hold("main", "new");
  EXPECT_EQ(held.size(), HeldReplies::kMaxHeld);
  EXPECT_EQ(held.take("main", oldest), nullptr);
  EXPECT_TRUE(held.drop(second));
  EXPECT_EQ(held.take("main", second), nullptr);
  ASSERT_NE(held.take("main", newest), nullptr);
}

}  // namespace
}  // namespace vesk::platform::gtk
