/*
 * Checks that different spellings of a shortcut parse to one canonical text and one id, and that
 * malformed texts are refused.
 */
#include "platform/accelerator.hpp"

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

TEST(Accelerator, ParsesTheDefaultsAndAgreesOnIds) {
  struct Case {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"Ctrl+Alt+M", "Ctrl+Alt+M"},
      {"Ctrl+Shift+Space", "Ctrl+Shift+Space"},
      {"alt+ctrl+m", "Ctrl+Alt+M"},
      {"CommandOrControl+KeyK", "Ctrl+K"},
      {"Super+F12", "Super+F12"},
      {"Ctrl + Digit1", "Ctrl+1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->canonical(), c.canonical);
    // The canonical text must parse to the same id, so alt+ctrl+m and Ctrl+Alt+M count as one
    // shortcut.
    EXPECT_EQ(parsed->id(), parse_accelerator(c.canonical)->id());
  }
}

TEST(Accelerator, RefusesWhatCannotBeAShortcut) {
  // A+Ctrl is refused although it holds one key and one modifier, because the key has to come
  // last.
  for (const char* text : {"", "Ctrl+", "Ctrl+Alt", "Ctrl+Nope", "Ctrl+A+B", "Ctrl+Ctrl+A", "A+Ctrl"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_accelerator(text).has_value());
  }
}

}  // namespace
}  // namespace vesk::platform
