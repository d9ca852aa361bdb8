/*
 * Checks the view's decisions that need no window: where a navigation goes, which folder holds the
 * web-process extension, and which bridge messages count as our own script's. The key tests cover
 * both ends of one agreement: the injected script must carry the key once, and a message is
 * accepted only with exactly that key.
 */
#include "platform/gtk/web_view.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/gtk/web_process/reply_channel.hpp"

namespace vesk::platform::gtk {
namespace {

TEST(Navigation, OnlyOurPagesLoadAndOnlyLinkClicksLeave) {
  struct Case {
    const char* what;
    const char* uri;
    bool in_view;
    bool link_click;
    bool automation;
    Navigation expected;
  };
  const Case cases[] = {
      {"our own page", "vesk://app/index.html", true, false, false, Navigation::Load},
      {"our page as a new window", "vesk://app/index.html", false, true, false, Navigation::Ignore},
      {"a link to the web", "https://example.test/a", true, true, false, Navigation::OpenOutside},
      {"a link asking for a new window", "http://example.test/", false, true, false, Navigation::OpenOutside},
      {"a mail link", "mailto:a@example.test", true, true, false, Navigation::OpenOutside},
      {"a form posting what was typed", "https://evil.test/grab?pw=x", true, false, false, Navigation::Ignore},
      {"a form to a new window", "https://evil.test/grab", false, false, false, Navigation::Ignore},
      {"a link to a file", "file:///etc/passwd", true, true, false, Navigation::Ignore},
      {"a look-alike of our scheme", "vesk://apps/index.html", true, false, false, Navigation::Ignore},
      {"a data page without automation", "data:text/html,x", true, false, false, Navigation::Ignore},
      {"a data page under automation", "data:text/html,x", true, false, true, Navigation::Load},
      {"a blank page under automation", "about:blank", true, false, true, Navigation::Load},
      {"nothing", "", true, true, false, Navigation::Ignore},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_navigation(c.uri, c.in_view, c.link_click, c.automation), c.expected) << c.what;
  }
}

TEST(WebExtensionFolder, BesideTheProgramFirstThenTheInstalledTree) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs apart; the folder is removed first in case an earlier
  // process with the same id left one behind.
  const fs::path root = fs::temp_directory_path() / ("vesk-extension-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path bin = root / "usr" / "bin";
  fs::create_directories(bin);
  EXPECT_EQ(find_web_extension_folder(bin.string()), "") << "neither folder exists";
  const fs::path installed = root / "usr" / "lib" / "vesk" / "web-extension";
  fs::create_directories(installed);
  // Compared in canonical form because the installed folder is found relative to the program's, so
  // the returned path may still contain "..".
  EXPECT_EQ(fs::canonical(find_web_extension_folder(bin.string())), installed) << "an installed program";
  // Both folders exist from here on, so the next check is about which one is preferred, not just
  // whether one is found.
  fs::create_directories(bin / "web-extension");
  EXPECT_EQ(find_web_extension_folder(bin.string()), (bin / "web-extension").string()) << "the build folder";
  fs::remove_all(root);
}

TEST(BridgeKey, OnlyTheExactKeyIsAnswered) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    std::string message;
    bool answered;
  };
  // The half and the longer key catch a comparison that stops at the shorter length. The array
  // matters because JavaScript turns an array of one string into that same string, so a check that
  // converts the value before comparing would accept it.
  const Case cases[] = {
      {"the script's own message", R"({"key":")" + key + R"(","kind":"invoke","name":"settings_get"})", true},
      {"no key", R"({"kind":"invoke","name":"settings_get"})", false},
      {"another key", R"({"key":"fedcba9876543210fedcba9876543210"})", false},
      {"the key's first half", R"({"key":"0123456789abcdef"})", false},
      {"the key and more", R"({"key":")" + key + R"(0"})", false},
      {"an empty key", R"({"key":""})", false},
      {"the key as a number", R"({"key":123})", false},
      {"the key in an array", R"({"key":[")" + key + R"("]})", false},
      {"not an object", "\"" + key + "\"", false},
  };
  JSCContext* context = jsc_context_new();
  for (const auto& c : cases) {
    JSCValue* message = jsc_value_new_from_json(context, c.message.c_str());
    EXPECT_EQ(carries_key(message, key), c.answered) << c.what;
    g_object_unref(message);
  }
  // Two empty strings compare equal, so an empty key has to be refused by a test of its own.
  JSCValue* message = jsc_value_new_from_json(context, R"({"key":""})");
  EXPECT_FALSE(carries_key(message, "")) << "a view without a key answers nothing";
  g_object_unref(message);
  g_object_unref(context);
}

// The script's own behaviour is tested by ui/src/bridge/pageBridge.test.ts; here, its one call.
TEST(BridgeKey, TheScriptIsCalledOnceWithTheKeyAndTheRawBridgeOnlyForTests) {
  const std::string key = "00112233445566778899aabbccddeeff";
  for (const bool automation : {false, true}) {
    const std::string script = ipc_script("main", key, automation);
    // This also holds when the key is absent, since both searches then give npos; the check of the
    // script's ending below rules that out.
    EXPECT_EQ(script.find(key), script.rfind(key)) << "the key is written once, into the call";
    const std::string call = std::string(")(\"main\", \"") + key + "\", \"" + kReplyTaker + "\", \"" +
                             kRequestPoster + "\", " + (automation ? "true" : "false") + ");\n";
    // A failure prints at most the last 120 characters; the min keeps the start from wrapping
    // below zero on a shorter script.
    EXPECT_TRUE(script.ends_with(call)) << script.substr(script.size() - std::min<std::size_t>(script.size(), 120));
    // Pins the parameter order to the argument order of the call above, as swapped strings would
    // still be a valid script.
    EXPECT_NE(script.find("(label, key, takerName, posterName, automation) =>"), std::string::npos);
  }
}

}  // namespace
}  // namespace vesk::platform::gtk
