// The real transport against an HTTPS server on 127.0.0.1 whose certificate is made here; a
// test-only trust anchor and address policy let the fetch reach it.
#include <gtest/gtest.h>

#include <cstdio>

#include "desktop/favicon_cache.hpp"
#include "desktop/https_transport.hpp"
#include "testing/https_server.hpp"
#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kHost = "icons.vesk-loopback.example";
using testing::kLoopbackForTests;

class HttpsLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.error().empty()) GTEST_SKIP() << server_.error();
    testing::write_file(server_.www() / "favicon.ico", std::string("\0\0\1\0hello", 9));
  }

  testing::TempDir dir_;
  testing::LoopbackHttpsServer server_{dir_.path(), kHost};
};

TEST_F(HttpsLoopback, FetchesAnIconThroughTheRealTransport) {
  auto resolver_owner = server_.resolver();
  auto& resolver = *resolver_owner;
  auto transport = curl_transport(kLoopbackForTests, server_.cert_file());
  const FetchContext context{kLoopbackForTests, resolver, *transport};
  EXPECT_EQ(favicon_worker(dir_ / "favicons", kHost, context), "data:image/x-icon;base64,AAABAGhlbGxv");
  EXPECT_TRUE(fs::exists(dir_ / "favicons" / (host_key(kHost) + ".icon")));
}

TEST_F(HttpsLoopback, TheProductionRulesRefuseIt) {
  auto resolver_owner = server_.resolver();
  auto& resolver = *resolver_owner;
  auto url = parse_http_url(std::string("https://") + kHost + "/favicon.ico");
  // The public-address rule refuses the resolved address before any request.
  auto trusted = curl_transport(kLoopbackForTests, server_.cert_file());
  EXPECT_FALSE(fetch_capped(*url, FetchContext{kPublicOnly, resolver, *trusted}));
  // The transport checks each socket again, whatever the caller allowed.
  auto strict = curl_transport(kPublicOnly, server_.cert_file());
  EXPECT_FALSE(fetch_capped(*url, FetchContext{kLoopbackForTests, resolver, *strict}));
  // Without the test's trust anchor the certificate is refused.
  auto system_trust = curl_transport(kLoopbackForTests);
  EXPECT_FALSE(fetch_capped(*url, FetchContext{kLoopbackForTests, resolver, *system_trust}));
  // The anchor and the policy together reach it: the server itself is fine.
  EXPECT_TRUE(fetch_capped(*url, FetchContext{kLoopbackForTests, resolver, *trusted}));
}

}  // namespace
}  // namespace vesk::desktop
