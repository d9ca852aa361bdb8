/*
 * Runs the address rules over tables of inputs, then through the favicon_get command. The two
 * tables call favicon_host and is_public_ip directly, with SCOPED_TRACE naming the address when a
 * case fails. The last test checks that a refusal shows up to the command's caller as a plain null
 * and leaves no cache folder behind.
 */
#include "desktop/address_policy.hpp"

#include <gtest/gtest.h>

#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

// Accepted hosts come back in lower case and in punycode. The refusals cover credentials, ports,
// schemes, names without a dot, reserved suffixes, IP literals, empty labels and an underscore.
// The host 0x7f.1 holds only permitted characters and is no dotted quad, so its refusal depends on
// the URL parser turning it into an address or rejecting it.
TEST(FaviconHost, HostCheckTable) {
  struct Case {
    const char* address;
    // Unset when the address must be refused.
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"example.com", "example.com"},
      {"https://Example.COM/Path?q=1#frag", "example.com"},
      {"HTTP://www.example.com", "www.example.com"},
      {"http://example.com:443/", "example.com"},
      {"https://example.com:443/", "example.com"},
      {"https://bücher.de/", "xn--bcher-kva.de"},
      {"https://my-site-.example.org", "my-site-.example.org"},
      {"https://user@example.com/", std::nullopt},
      {"https://:pw@example.com/", std::nullopt},
      {"https://example.com:8443/", std::nullopt},
      {"http://example.com:80/", "example.com"},
      {"http://example.com:8080/", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"localhost", std::nullopt},
      {"https://localhost/", std::nullopt},
      {"printer.local", std::nullopt},
      {"app.test", std::nullopt},
      {"db.internal", std::nullopt},
      {"x.localhost", std::nullopt},
      {"x.invalid", std::nullopt},
      {"https://10.0.0.1/", std::nullopt},
      {"https://0x7f.1/", std::nullopt},
      {"https://8.8.8.8/", std::nullopt},
      {"https://[2606:4700::1]/", std::nullopt},
      {"intranet", std::nullopt},
      {"https://a..example.com/", std::nullopt},
      {"https://example.com./", std::nullopt},
      {"https://.example.com/", std::nullopt},
      {"https://a_b.example.com/", std::nullopt},
      {"", std::nullopt},
      {"https://", std::nullopt},
      {" example.com", std::nullopt},  // untrimmed: a space inside the address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(favicon_host(c.address), c.host);
  }
}

TEST(IsPublicIp, AddressTable) {
  struct Case {
    const char* address;
    bool is_public;
  };
  const Case cases[] = {
      {"93.184.216.34", true},
      {"8.8.8.8", true},
      {"0.1.2.3", false},
      {"10.9.8.7", false},
      {"100.63.255.255", true},
      {"100.64.0.1", false},
      {"100.127.255.255", false},
      {"100.128.0.0", true},
      {"127.0.0.1", false},
      {"169.254.1.1", false},
      {"169.253.1.1", true},
      {"172.15.0.1", true},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"172.32.0.1", true},
      {"192.0.0.8", false},
      {"192.0.1.1", true},
      {"192.0.2.1", false},
      {"192.168.1.1", false},
      {"198.17.0.1", true},
      {"198.18.0.1", false},
      {"198.19.255.1", false},
      {"198.20.0.1", true},
      {"198.51.100.7", false},
      {"203.0.113.9", false},
      {"203.0.114.9", true},
      {"223.255.255.255", true},
      {"224.0.0.1", false},
      {"255.255.255.255", false},
      {"::", false},
      {"::1", false},
      {"::ffff:10.0.0.1", false},
      {"::ffff:8.8.8.8", true},
      {"::8.8.8.8", true},
      {"::10.0.0.1", false},
      {"fe80::1", false},
      {"fc00::1", false},
      {"fd12:3456::1", false},
      {"ff02::1", false},
      {"64:ff9b::808:808", false},
      {"2606:4700::1111", true},
      {"2001:4860::8888", true},
      {"2001:0:1::1", false},
      {"2001:1ff::1", false},
      {"2001:200::1", true},
      {"2001:db8::1", false},
      {"3fff::1", true},
      {"4000::1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto ip = parse_ip(c.address);
    // Stops here on a typing error in the table, since the next line dereferences the result.
    ASSERT_TRUE(ip);
    EXPECT_EQ(is_public_ip(*ip), c.is_public);
  }
}

// A refused address answers null before any cache folder or request exists.
TEST(FaviconGet, RefusedAddressesAnswerNullWithoutTouchingTheDisk) {
  testing::TestApp app;
  for (const char* address : {"https://user@example.com/", "localhost", "https://10.0.0.1/", "printer.local",
                              "https://example.com:8443/", "ftp://example.com/", "intranet"}) {
    SCOPED_TRACE(address);
    auto reply = app.call("favicon_get", {{"url", address}});
    // A refused address is an ordinary answer, not an error: the call succeeds and its body is
    // null.
    ASSERT_TRUE(reply.ok) << reply.body;
    EXPECT_EQ(reply.body, "null");
  }
  // Checked after the whole loop, so a folder made by any of the calls would fail the test.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(app.data_dir()) / "favicons"));
  // Leaving the url argument out is an error, unlike giving an address that is refused.
  EXPECT_FALSE(app.call("favicon_get", nlohmann::json::object()).ok);
}

}  // namespace
}  // namespace vesk::desktop
