// The real transport against an HTTPS server on 127.0.0.1 whose certificate is made here; a
// test-only trust anchor and address policy let the fetch reach it.
#include <gtest/gtest.h>

#include <cstdio>

#include "desktop/favicon_cache.hpp"
#include "desktop/https_transport.hpp"
#include "platform/posix_processes.hpp"
#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kHost = "icons.vesk-loopback.example";

// The policy compares the printed address, so any other loopback address, ::1 included, is refused
// as well.
bool loopback_only(const IpAddress& a) { return !a.v6 && a.text() == "127.0.0.1"; }
constexpr AddressPolicy kLoopbackForTests{&loopback_only};

// It answers for kHost alone and hands out the server's own port, so the port found in SetUp
// reaches the transport inside the pinned endpoint.
class LoopbackResolver final : public Resolver {
 public:
  explicit LoopbackResolver(std::uint16_t port) : port_(port) {}
  std::optional<std::vector<Endpoint>> resolve(const std::string& host) override {
    if (host != kHost) return std::nullopt;
    return std::vector<Endpoint>{Endpoint{*parse_ip("127.0.0.1"), port_}};
  }

 private:
  std::uint16_t port_;
};

class HttpsLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path www = dir_ / "www";
    fs::create_directories(www);
    const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
    // The certificate is self-signed, so the same cert.pem serves as the server's certificate and
    // as the trust anchor. The host goes into subjectAltName because that is what name
    // verification reads.
    const std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -keyout " + key +
        " -out " + cert + " -subj /CN=" + kHost + " -addext subjectAltName=DNS:" + kHost + " >/dev/null 2>&1";
    // The skip returns from SetUp before pid_ is set, so TearDown then has no process to stop.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl is not available";
    // The explicit length keeps the embedded NULs: 4 header bytes plus the 5 of "hello" make 9.
    // Without it the string would end at the first byte.
    testing::write_file(www / "favicon.ico", std::string("\0\0\1\0hello", 9));

    platform::SpawnOptions server;
    server.argv = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-WWW"};
    server.cwd = www.string();
    auto child = processes_.spawn_piped(server);
    ASSERT_TRUE(child) << child.error();
    pid_ = child->pid;
    // It announces "ACCEPT 127.0.0.1:PORT" once listening.
    std::string said;
    char buf[256];
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Until "ACCEPT" appears the inner find gives npos, and a search from npos finds no newline,
    // so earlier lines do not end the loop. Waiting for the newline keeps the port from being read
    // half-written.
    while (said.find('\n', said.find("ACCEPT")) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      auto n = child->output->read(buf, sizeof buf, 100ms);
      ASSERT_TRUE(n);
      if (*n && **n == 0) break;
      if (*n) said.append(buf, **n);
    }
    const auto at = said.find("ACCEPT 127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << said;
    port_ = static_cast<std::uint16_t>(std::stoi(said.substr(at + 17)));
    // The output handle moves into the fixture so that it outlives SetUp while the server is still
    // running.
    output_ = std::move(child->output);
  }
  void TearDown() override {
    if (pid_) {
      (void)processes_.kill_group(*pid_);
      (void)processes_.wait(*pid_, 5s);
    }
  }

  testing::TempDir dir_;
  platform::PosixProcesses processes_;
  std::optional<std::int64_t> pid_;
  std::unique_ptr<platform::ChildOutput> output_;
  std::uint16_t port_ = 0;
};

TEST_F(HttpsLoopback, FetchesAnIconThroughTheRealTransport) {
  LoopbackResolver resolver(port_);
  auto transport = curl_transport(kLoopbackForTests, (dir_ / "cert.pem").string());
  const FetchContext context{kLoopbackForTests, resolver, *transport};
  // The 9 bytes served encode to exactly 12 base64 characters, so no padding appears.
  EXPECT_EQ(favicon_worker(dir_ / "favicons", kHost, context), "data:image/x-icon;base64,AAABAGhlbGxv");
  EXPECT_TRUE(fs::exists(dir_ / "favicons" / (host_key(kHost) + ".icon")));
}

// Each refusal changes one ingredient of the working setup, and the last fetch repeats it
// unchanged as the control.
TEST_F(HttpsLoopback, TheProductionRulesRefuseIt) {
  LoopbackResolver resolver(port_);
  auto url = parse_http_url(std::string("https://") + kHost + "/favicon.ico");
  // The public-address rule refuses the resolved address before any request.
  auto trusted = curl_transport(kLoopbackForTests, (dir_ / "cert.pem").string());
  EXPECT_FALSE(fetch_capped(*url, FetchContext{kPublicOnly, resolver, *trusted}));
  // The transport checks each socket again, whatever the caller allowed.
  auto strict = curl_transport(kPublicOnly, (dir_ / "cert.pem").string());
  EXPECT_FALSE(fetch_capped(*url, FetchContext{kLoopbackForTests, resolver, *strict}));
  // Without the test's trust anchor the certificate is refused.
  auto system_trust = curl_transport(kLoopbackForTests);
  EXPECT_FALSE(fetch_capped(*url, FetchContext{kLoopbackForTests, resolver, *system_trust}));
  // The anchor and the policy together reach it: the server itself is fine.
  EXPECT_TRUE(fetch_capped(*url, FetchContext{kLoopbackForTests, resolver, *trusted}));
}

}  // namespace
}  // namespace vesk::desktop
