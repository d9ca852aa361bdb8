/*
 * Checks the http(s) address parser against Node's URL class. A JSON table of inputs, some with a
 * base, goes both to a node child process and to parse_http_url, and the results are compared
 * entry by entry. A result is the normalised address or nothing, so refusals are compared as well
 * as spellings. A second test pins single host, port and IP forms and needs no node.
 */
#include "desktop/url.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "testing/scoped_env.hpp"

namespace vesk::desktop {
namespace {

std::string cases_path() { return std::string(VESK_SOURCE_DIR) + "/src/desktop/url_cases.json"; }

// Node's WHATWG URL over the same table: href, or null when it throws or is not http(s).
const char* kNodeScript = R"(
const cases = JSON.parse(require('fs').readFileSync(process.argv[1], 'utf8'));
const out = cases.map(([input, base]) => {
  try {
    const u = base === undefined ? new URL(input) : new URL(input, base);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
  } catch { return null; }
});
process.stdout.write(JSON.stringify(out));
)";

// A base this parser refuses gives the text "bad base", which equals neither an address nor
// nullopt, so such an entry fails even where Node gives null.
std::optional<std::string> ours(const std::string& input, const std::optional<std::string>& base_text) {
  std::optional<HttpUrl> base;
  if (base_text) {
    base = parse_http_url(*base_text);
    if (!base) return "bad base";
  }
  auto url = parse_http_url(input, base ? &*base : nullptr);
  if (!url) return std::nullopt;
  return url->href();
}

TEST(UrlParser, AgreesWithNodeOverTheTable) {
  std::ifstream in(cases_path());
  std::stringstream text;
  text << in.rdbuf();
  const auto cases = nlohmann::json::parse(text.str());
  // The shell expands the variable inside double quotes, so the script's own quotes and line
  // breaks need no escaping. With -e there is no script name, which makes the cases path
  // process.argv[1].
  const std::string command = "node -e \"$VESK_NODE_SCRIPT\" " + cases_path();
  const testing::ScopedEnv script("VESK_NODE_SCRIPT", kNodeScript);
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int rc = ::pclose(pipe);
  if (rc != 0 && out.empty()) GTEST_SKIP() << "node is not available";
  const auto node = nlohmann::json::parse(out);
  // The two arrays are paired by index below, so their lengths must match first.
  ASSERT_EQ(node.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string input = cases[i][0];
    std::optional<std::string> base;
    if (cases[i].size() > 1) base = cases[i][1].get<std::string>();
    SCOPED_TRACE(input + (base ? " against " + *base : ""));
    const std::optional<std::string> expected =
        node[i].is_null() ? std::nullopt : std::optional<std::string>(node[i].get<std::string>());
    EXPECT_EQ(ours(input, base), expected);
  }
}

TEST(UrlParser, HostForms) {
  auto host = [](const char* text) { return parse_http_url(text)->host; };
  // 0x7f is 127, and the last part fills the three bytes that remain, so 1 becomes 0.0.1.
  EXPECT_EQ(host("https://0x7f.1/"), "127.0.0.1");
  EXPECT_EQ(host("https://[::ffff:127.0.0.1]/"), "[::ffff:7f00:1]");
  EXPECT_EQ(host("https://bücher.de/"), "xn--bcher-kva.de");
  EXPECT_EQ(parse_ipv4_host("10.1"), 0x0A000001u);
  EXPECT_FALSE(parse_ipv4_host("example.com"));
  EXPECT_FALSE(parse_ipv6_text("1:2:3"));
  // An empty optional also compares unequal to 8443, so this catches a missing port as well as a
  // wrong one.
  EXPECT_FALSE(parse_http_url("https://example.com:8443/")->port != 8443);
  EXPECT_FALSE(parse_http_url("https://example.com:443/")->port);
}

}  // namespace
}  // namespace vesk::desktop
