// parse_secret_json against the freed memory it leaves: this test program's operator delete looks
// into every block freed while a test watches, for a secret's bytes left unwiped.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <new>
#include <string>

#include "util/json.hpp"
#include "util/json_wipe.hpp"

namespace {

thread_local const std::string* g_watched = nullptr;
thread_local int g_unwiped = 0;

[[maybe_unused]] void look(void* p) noexcept {
  if (g_watched == nullptr || p == nullptr) return;
  const std::size_t size = malloc_usable_size(p);
  if (memmem(p, size, g_watched->data(), g_watched->size()) != nullptr) ++g_unwiped;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own new and delete must stay, or its blocks would be freed behind its back:
// the watch is off in that build.
constexpr bool kWatching = false;
#else
constexpr bool kWatching = true;
// This program's own pair, so every block is malloc's and freeing it with free() matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  look(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  look(p);
  std::free(p);
}
#endif

namespace vesk::util {
namespace {

// How many freed blocks held `needle` while `body` ran.
template <class Body>
int unwiped_copies(const std::string& needle, Body body) {
  g_unwiped = 0;
  g_watched = &needle;
  body();
  g_watched = nullptr;
  return g_unwiped;
}

// A secret as a password manager makes one: long, so a doubling buffer grows several times.
const std::string kLong = "q7Z!vR2#mK9@wL4$xT6%nB8^pD3&" + std::string(180, 'h') + "-end";
// One short enough to sit inside a string object itself, where a move leaves its bytes but the
// first; looked for without that one.
const std::string kShort = "Pq7zW!m2Lk9";
const std::string kShortTail = kShort.substr(1);

TEST(ParseSecretJson, LeavesNoCopyOfAStringInFreedMemoryWhereTheLibraryReaderLeavesSome) {
  if (!kWatching) GTEST_SKIP() << "freed blocks can't be watched under AddressSanitizer";
  const std::string text = R"({"kind":"invoke","args":{"password":")" + kLong + R"(","pin":")" + kShort +
                           R"(","list":["a","b","c","d","e","f","g","h","i","j","k","l"]}})";
  const auto read_and_drop = [&](auto parse) {
    return [&, parse] {
      auto parsed = parse(text);
      ASSERT_TRUE(parsed.has_value());
      wipe_json_strings(*parsed);
    };
  };
  const auto library = [](std::string_view t) { return parse_json(t, true); };
  const auto secret = [](std::string_view t) { return parse_secret_json(t, true); };
  // The proof the watch sees them: the library's reader leaves copies of the long one.
  EXPECT_GT(unwiped_copies(kLong.substr(0, 24), read_and_drop(library)), 0);
  EXPECT_EQ(unwiped_copies(kLong.substr(0, 24), read_and_drop(secret)), 0);
  EXPECT_EQ(unwiped_copies(kShortTail, read_and_drop(secret)), 0);

  auto parsed = parse_secret_json(text, true);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)["args"]["password"], kLong);
  EXPECT_EQ((*parsed)["args"]["pin"], kShort);
}

TEST(ParseSecretJson, ARefusedTextLeavesNoCopyOfWhatWasReadBeforeTheFault) {
  if (!kWatching) GTEST_SKIP() << "freed blocks can't be watched under AddressSanitizer";
  // Faults after the secrets: in the reader's grammar, a duplicate key, a bad escape, an open string.
  for (const std::string& tail : {std::string(R"(,"x":tru})"), std::string(R"(,"password":"x"})"),
                                  std::string(R"(,"x":"\q"})"), std::string(R"(,"x":"open)")}) {
    for (const std::string& secret : {kLong, kShort}) {
      const std::string text = R"({"password":")" + secret + R"(","list":["a","b","c","d","e","f"])" + tail;
      const int copies = unwiped_copies(secret.size() > 24 ? secret.substr(0, 24) : kShortTail, [&] {
        auto parsed = parse_secret_json(text, true);
        EXPECT_FALSE(parsed.has_value()) << tail;
      });
      EXPECT_EQ(copies, 0) << tail << " " << secret.size();
    }
  }
}

TEST(ParseSecretJson, ReadsAsParseJsonDoes) {
  const char* texts[] = {
      R"({"a":[1,-2,3.5,1e3,18446744073709551615,true,false,null],"b":{"c":""}})",
      R"(["\u00fc\ud83d\ude42\n\t\"\\\/", "Grüße", {"":{}}])",
      R"("just a string")",
      R"(  42  )",
      R"({"a":1,"a":2})",
      R"({"a":1} x)",
      R"({"a":)",
      "[\"\x01\"]",
      "[\"\xff\"]",
      R"(["\ud800"])",
      "",
  };
  for (const char* text : texts) {
    for (const bool refuse : {false, true}) {
      auto library = parse_json(text, refuse);
      auto secret = parse_secret_json(text, refuse);
      ASSERT_EQ(library.has_value(), secret.has_value()) << text << " " << refuse;
      if (library) {
        EXPECT_EQ(*library, *secret) << text;
        EXPECT_EQ(library->dump(), secret->dump()) << text;  // the same number types too
      }
    }
  }
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "[";
  deep += "1";
  for (int i = 0; i < 600; ++i) deep += "]";
  EXPECT_EQ(parse_secret_json(deep).error(), "nesting deeper than 512 levels");
}

}  // namespace
}  // namespace vesk::util
