/*
 * Exercises fetch_capped alone, with scripted answers keyed by URL. Refusals are mostly proved by
 * counting: the forbidden target is given a good answer, so a result of none together with an
 * unchanged request count shows that it was never asked for.
 */
#include "desktop/favicon_fetch.hpp"

#include <gtest/gtest.h>

#include "testing/fake_https.hpp"

namespace vesk::desktop {
namespace {

class CappedFetch : public ::testing::Test {
 protected:
  std::optional<FetchResult> fetch(const std::string& url) {
    // Dereferences the parsed address unchecked, so tests may pass only start addresses that
    // parse. Redirect targets have no such limit.
    return fetch_capped(*parse_http_url(url), fake_.context);
  }
  void answer(const std::string& url, testing::ScriptedResponse r) {
    fake_.transport.responses[url] = std::move(r);
  }
  void redirect(const std::string& from, const std::string& to) { answer(from, {302, to}); }
  std::size_t requests() { return fake_.transport.seen().size(); }
  testing::FakeFetch fake_;
};

TEST_F(CappedFetch, FollowsThreeRedirectsAndNoFourth) {
  redirect("https://a.example/1", "/2");
  redirect("https://a.example/2", "https://b.example/3");
  redirect("https://b.example/3", "4?x=1");
  answer("https://b.example/4?x=1", {200, {}, {}, "body"});
  auto got = fetch("https://a.example/1");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->final_url.href(), "https://b.example/4?x=1");
  EXPECT_EQ(got->body, "body");
  EXPECT_EQ(fake_.transport.user_agents.front(), "Vesk favicon cache");

  // Turns the former end of the chain into one more redirect, so the same start now fails at its
  // fourth answer.
  redirect("https://b.example/4?x=1", "/5");
  answer("https://b.example/5", {200, {}, {}, "never"});
  EXPECT_FALSE(fetch("https://a.example/1"));
  EXPECT_EQ(requests(), 4u + 4u);  // the fifth address is never asked for
}

TEST_F(CappedFetch, RedirectTargetsAreCheckedAgain) {
  // Each target breaks one rule: plain http, an IPv4 literal, another port, a local name, user
  // information, another scheme and an IPv6 literal.
  for (const char* target :
       {"http://a.example/x", "https://93.184.216.34/x", "https://a.example:8443/x",
        "https://printer.local/x", "https://user@a.example/x", "ftp://a.example/x", "https://[::1]/x"}) {
    SCOPED_TRACE(target);
    // Clears the log so that the count below covers this target alone: one request, for the
    // redirecting page.
    fake_.transport.requests.clear();
    redirect("https://a.example/", target);
    answer(target, {200, {}, {}, "reached"});
    EXPECT_FALSE(fetch("https://a.example/"));
    EXPECT_EQ(requests(), 1u);
  }
}

TEST_F(CappedFetch, LocationBytesMustBePrintable) {
  answer("https://a.example/ok", {200, {}, {}, "ok"});
  // A tab is the one control character let through, and the address still reaches /ok.
  redirect("https://a.example/", "/ok\t");
  EXPECT_TRUE(fetch("https://a.example/"));
  // Covers a byte above ASCII, a low control character and DEL, the first value past the printable
  // range.
  for (const std::string bad : {std::string("/caf\xC3\xA9"), std::string("/a\x01"), std::string("/\x7F")}) {
    redirect("https://a.example/", bad);
    EXPECT_FALSE(fetch("https://a.example/"));
  }
  answer("https://a.example/", {301});  // no Location at all
  EXPECT_FALSE(fetch("https://a.example/"));
}

TEST_F(CappedFetch, BodySizeCaps) {
  answer("https://a.example/announced", {200, {}, 300'000, std::string(300'000, 'x')});
  EXPECT_FALSE(fetch("https://a.example/announced"));
  EXPECT_EQ(fake_.transport.body_bytes_read, 0u);  // refused on the announced length alone

  answer("https://a.example/exact", {200, {}, {}, std::string(kMaxIconBytes, 'x')});
  auto got = fetch("https://a.example/exact");
  ASSERT_TRUE(got);
  // The cap is inclusive: 262,144 bytes are accepted and one more is refused.
  EXPECT_EQ(got->body.size(), kMaxIconBytes);

  // The exact-size fetch added to this counter, so it starts again from zero.
  fake_.transport.body_bytes_read = 0;
  answer("https://a.example/over", {200, {}, {}, std::string(kMaxIconBytes + 10, 'x')});
  EXPECT_FALSE(fetch("https://a.example/over"));
  EXPECT_EQ(fake_.transport.body_bytes_read, kMaxIconBytes + 1);  // read stops one byte past the cap
  answer("https://a.example/one-over", {200, {}, kMaxIconBytes + 1, std::string(kMaxIconBytes + 1, 'x')});
  EXPECT_FALSE(fetch("https://a.example/one-over"));
}

TEST_F(CappedFetch, OtherStatusesAndNonPublicNamesGiveNone) {
  answer("https://a.example/gone", {404, {}, {}, "nope"});
  EXPECT_FALSE(fetch("https://a.example/gone"));
  answer("https://a.example/err", {500});
  EXPECT_FALSE(fetch("https://a.example/err"));
  EXPECT_FALSE(fetch("http://a.example/"));  // plain http is never requested
  // Private, shared, IPv4-mapped private, unique local and loopback addresses are each refused.
  // The mixed list shows that one bad address is enough, and the last case that a name with no
  // addresses fails too.
  for (const auto& addresses : std::vector<std::vector<std::string>>{{"10.1.2.3"},
                                                                     {"100.64.0.9"},
                                                                     {"::ffff:192.168.0.1"},
                                                                     {"fd00::1"},
                                                                     {"93.184.216.34", "127.0.0.1"},
                                                                     {}}) {
    fake_.resolver.addresses["inside.example"] = addresses;
    answer("https://inside.example/", {200, {}, {}, "secret"});
    EXPECT_FALSE(fetch("https://inside.example/"));
  }
  // Only the 404 and the 500 were requested; plain http and all the non-public names stopped
  // earlier.
  EXPECT_EQ(requests(), 2u);
}

}  // namespace
}  // namespace vesk::desktop
