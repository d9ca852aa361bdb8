/*
 * Checks the JSON form of the lock configuration from both sides: exact output, defaults for
 * missing keys, and refusal of the whole text on a single fault. The cases go through `parse`, so
 * they cover the strict text parser as well as the field reader.
 */
#include "core/lock_config.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "crypto/seal.hpp"

namespace vesk::core {
namespace {

std::optional<LockConfig> parse(std::string_view text) { return parse_lock_config(crypto::as_bytes(text)); }

TEST(LockConfigJson, WritesAllNineKeysInOrder) {
  EXPECT_EQ(lock_config_to_json(LockConfig{}),
            R"({"enabled":false,"idleMinutes":15,"lockOnHide":false,"lockOnSleep":true,"unlockLockbox":true,)"
            R"("encryptData":false,"rememberDevice":false,"contentProtection":false,"blurInactive":false})");
  // Every field differs from its default, so a key lost in writing or reading would fall back and
  // break the comparison.
  LockConfig all{true, 0, true, false, false, true, true, true, true};
  auto back = parse(lock_config_to_json(all));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
}

TEST(LockConfigJson, SubsetsTakeDefaultsAndUnknownKeysAreSkipped) {
  auto empty = parse("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, LockConfig{});
  // The nested "theme" value shows that an unknown key is skipped whatever its type. Zero minutes
  // must be kept, not replaced by 15.
  auto some = parse(R"({"enabled":true,"idleMinutes":0,"theme":{"x":[1]},"rememberDevice":true})");
  ASSERT_TRUE(some);
  LockConfig want;
  want.enabled = true;
  want.idle_minutes = 0;
  want.remember_device = true;
  EXPECT_EQ(*some, want);
}

TEST(LockConfigJson, AnyFaultMakesTheWholeTextUnreadable) {
  const char* texts[] = {
      R"({"enabled":true,"enabled":false})",
      R"({"enabled":true,"idleMinutes":"5"})",
      R"({"enabled":1})",
      R"({"enabled":true,"idleMinutes":-1})",
      R"({"enabled":true,"idleMinutes":4294967296})",
      R"({"enabled":true,"idleMinutes":5.5})",
      R"({"enabled":true,"lockOnHide":null})",
      R"({"enabled":true} {})",
      R"({"enabled":true}x)",
      R"([true])",
      "",
      "not json",
  };
  // 4294967296 is one more than 32 bits hold and must fail instead of wrapping to 0, which would
  // turn the idle limit off.
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse(text));
  }
  auto ok = parse("  {\"idleMinutes\":4294967295}\n");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->idle_minutes, 4294967295u);
}

}  // namespace
}  // namespace vesk::core
