/*
 * Pins down the window permissions at two levels: the raw "group|command" keys through
 * capability_allows, and the page's named operations through op_refusal. The last two tests walk
 * the whole page_ops() list, so a newly added operation is checked without a new case here.
 */
#include <gtest/gtest.h>

#include "context/capabilities.hpp"
#include "context/page_ops.hpp"

namespace vesk::context {
namespace {

TEST(Capabilities, PageGrantHoldsTheFrameworkCommandsForMainAndQuick) {
  for (const char* label : {"main", "quick"}) {
    SCOPED_TRACE(label);
    EXPECT_TRUE(capability_allows(label, "window|show"));
    EXPECT_TRUE(capability_allows(label, "dialog|open"));
    EXPECT_TRUE(capability_allows(label, "process|restart"));
    // This key is granted to the sticky windows alone, while the opener key below is in no grant
    // at all.
    EXPECT_FALSE(capability_allows(label, "window|set_always_on_top"));
    EXPECT_FALSE(capability_allows(label, "opener|open_url"));
  }
}

TEST(Capabilities, StickyWindowsGetOnlyWhatTheStickyViewCalls) {
  EXPECT_TRUE(capability_allows("sticky-0123abcd", "window|set_always_on_top"));
  EXPECT_TRUE(capability_allows("sticky-0123abcd", "event|listen"));
  EXPECT_FALSE(capability_allows("sticky-0123abcd", "dialog|open"));
  EXPECT_FALSE(capability_allows("sticky-0123abcd", "window|hide"));
  EXPECT_FALSE(capability_allows("sticky-", "event|listen"));  // a prefix alone is no sticky label
  // A label that fits no pattern gets nothing, even for a command that another window may call.
  EXPECT_FALSE(capability_allows("other", "window|show"));
}

// Operation names differ from grant keys: "dialog_open" is checked through "dialog|open". The
// table mixes allowed and refused calls for the same operation, so a check that ignored the label
// would fail.
TEST(PageOps, RefusalsFollowTheCallingWindowsLabel) {
  struct Case {
    const char* label;
    const char* op;
    bool allowed;
  };
  const Case cases[] = {
      {"main", "window_show", true},          {"main", "dialog_open", true},
      {"main", "app_restart", true},          {"main", "window_set_always_on_top", false},
      {"quick", "window_hide", true},         {"sticky-1", "window_set_always_on_top", true},
      {"sticky-1", "window_geometry", true},  {"sticky-1", "webview_set_zoom", true},
      {"sticky-1", "dialog_open", false},     {"sticky-1", "app_restart", false},
      {"sticky-1", "window_hide", false},     {"main", "no_such_op", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.op);
    // A value from op_refusal is the refusal text and no value means allowed, hence the negation.
    // "no_such_op" shows that an unknown name is refused rather than let through.
    EXPECT_EQ(!op_refusal(c.label, c.op).has_value(), c.allowed);
  }
  // Fixes the exact wording, which names the operation, the window and the key it needs.
  EXPECT_EQ(op_refusal("sticky-1", "dialog_open").value(),
            "dialog_open isn't allowed in the window sticky-1 (it needs dialog|open).");
}

// The page's windows may call every framework op except the sticky window's keep-above.
TEST(PageOps, MainAndQuickMayCallEveryOpButTheStickyOnesKeepAbove) {
  for (const auto& op : page_ops()) {
    SCOPED_TRACE(std::string(op.name));
    // The one operation expected to be refused. Adding another that needs a key outside the page
    // grant makes this test fail until the grant or this exception changes.
    const bool sticky_only = op.name == "window_set_always_on_top";
    EXPECT_EQ(op_refusal("main", op.name).has_value(), sticky_only);
    EXPECT_EQ(op_refusal("quick", op.name).has_value(), sticky_only);
  }
}

TEST(PageOps, EveryOpNeedsOnlyKnownKeys) {
  for (const auto& op : page_ops()) {
    SCOPED_TRACE(std::string(op.name));
    // An operation with no keys would skip the loop below and pass unchecked.
    ASSERT_FALSE(op.needs.empty());
    for (auto key : op.needs) {
      // One label per grant is enough: "main" stands for the page grant and "sticky-x" for the
      // sticky one. A misspelled key is in neither, so it shows up here.
      const bool someone = capability_allows("main", key) || capability_allows("sticky-x", key);
      EXPECT_TRUE(someone) << key;
    }
  }
}

}  // namespace
}  // namespace vesk::context
