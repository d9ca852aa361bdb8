/*
 * Pins the stored form of the settings: the exact default text, which inputs are refused, and how
 * the object and array forms are read. The tests go through read_settings_text and
 * serialize_settings, so parser rules such as duplicate keys are covered along with the field
 * readers.
 */
#include "core/settings.hpp"

#include <gtest/gtest.h>

namespace vesk::core {
namespace {

// Compared byte for byte, so a new setting, a changed default or a moved key must be reflected
// here.
constexpr const char* kDefaultsJson =
    R"({"theme":"system","terminal":"auto","editorPath":"","claudeCommand":"claude","claudeArgs":"",)"
    R"("codexCommand":"codex","codexArgs":"","autoLockMinutes":10,"clipboardClearSeconds":30,"currency":"",)"
    R"("shortcut":"Ctrl+Alt+M","shortcutEnabled":true,"quickShortcut":"Ctrl+Shift+Space","quickEnabled":true,)"
    R"("closeToTray":false,"fxRates":{},"appearance":null,"onboarded":false,"backupFolder":null,)"
    R"("backupEvery":"change","backupKeep":10,"backupEncrypted":false,"autoUpdate":true})";

TEST(SettingsRecord, DefaultsSerializeInDeclarationOrder) {
  EXPECT_EQ(serialize_settings(default_settings()), kDefaultsJson);
}

// In the refused rows a single fault fails the whole text, even when other keys are valid, as with
// the good theme beside the bad autoLockMinutes. The overlong array has 24 values, one more than
// there are settings.
TEST(SettingsRecord, StoredTextReading) {
  struct Case {
    const char* name;
    const char* text;
    bool readable;
    std::string theme;
  } cases[] = {
      {"unknown key skipped", R"({"theme":"dark","nope":[1,{"x":2}]})", true, "dark"},
      {"array form fills the first fields", R"(["dark","xterm"])", true, "dark"},
      {"wrong type of a known key", R"({"theme":"dark","autoLockMinutes":"5"})", false, ""},
      {"negative unsigned", R"({"autoLockMinutes":-1})", false, ""},
      {"unsigned too large", R"({"backupKeep":4294967296})", false, ""},
      {"fraction for unsigned", R"({"backupKeep":1.5})", false, ""},
      {"null for a text", R"({"theme":null})", false, ""},
      {"duplicate known key", R"({"theme":"a","theme":"b"})", false, ""},
      {"trailing text", R"({"theme":"a"} x)", false, ""},
      {"array too long", R"(["a","b","c","d","e","f","g",1,1,"","",true,"",true,false,{},null,false,null,"",1,false,true,1])", false, ""},
      {"a bare string", R"("dark")", false, ""},
      {"fxRates with a non-number", R"({"fxRates":{"EUR":"1"}})", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_settings_text(c.text);
    EXPECT_EQ(read.has_value(), c.readable);
    // Refused rows carry an empty theme, which is not compared.
    if (read && c.readable) EXPECT_EQ(read->theme, c.theme);
  }
}

TEST(SettingsRecord, ArrayFormReadsInDeclarationOrder) {
  auto read = read_settings_text(R"(["dark","xterm"])");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->terminal, "xterm");
  // The third setting in order is editorPath, so claudeCommand lies beyond the two given values
  // and keeps its default.
  EXPECT_EQ(read->claude_command, "claude");
}

// Input keys come unsorted on purpose, at both levels of appearance. USD goes in as 1 and comes
// out as 1.0 because rates are held as doubles.
TEST(SettingsRecord, RatesAndAppearanceAreWrittenWithSortedKeys) {
  auto read = read_settings_text(R"({"fxRates":{"USD":1,"EUR":0.5,"CHF":2.25},"appearance":{"z":1,"a":{"y":true,"b":null}},"backupFolder":"/b"})");
  ASSERT_TRUE(read.has_value());
  const std::string out = serialize_settings(*read);
  EXPECT_NE(out.find(R"("fxRates":{"CHF":2.25,"EUR":0.5,"USD":1.0})"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("appearance":{"a":{"b":null,"y":true},"z":1})"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("backupFolder":"/b")"), std::string::npos);
}

// Reading neither trims nor checks against known values; trimming is left to the code that uses a
// shortcut.
TEST(SettingsRecord, TextsAreKeptExactlyAsReceived) {
  auto read = read_settings_text(R"({"shortcut":"  Ctrl+K  ","theme":"WeIrD"})");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->shortcut, "  Ctrl+K  ");
  EXPECT_EQ(read->theme, "WeIrD");
}

}  // namespace
}  // namespace vesk::core
