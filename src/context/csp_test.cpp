/*
 * Checks the hash sources and the policy text against fixed values, then recomputes each embedded
 * script's hash from its unpacked bytes and compares the embedded policy with one built from
 * those. Two further tests look at what build_app_context returns: the main window's starting
 * options and the version.
 */
#include <gtest/gtest.h>

#include "context/app_context.hpp"
#include "context/assets.hpp"
#include "context/csp.hpp"

namespace vesk::context {
namespace {

TEST(ContentSecurityPolicy, HashSourceIsSha256Base64InQuotes) {
  // SHA-256 of "abc" (FIPS 180-2 test vector), in standard Base64.
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // 44 Base64 characters, 7 for sha256- and 2 quotes make 53, even for empty input.
  EXPECT_EQ(sha256_source("").size(), 53u);
}

TEST(ContentSecurityPolicy, ListsOneHashPerScriptOnlySelfForConnectAndNoFormTarget) {
  const std::string policy = content_security_policy({"'sha256-a'", "'sha256-b'"});
  EXPECT_EQ(policy,
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
            "script-src 'self' 'sha256-a' 'sha256-b'; connect-src 'self'; form-action 'none'; base-uri 'none'");
}

TEST(ContentSecurityPolicy, EmbeddedPolicyHashesEveryEmbeddedScriptExactly) {
  std::vector<std::string> expected;
  for (const AssetRecord* asset : all_assets()) {
    const std::string path = asset->path;
    const bool script = path.ends_with(".js") || path.ends_with(".mjs");
    SCOPED_TRACE(path);
    // Fails both for a script without a hash and for another asset that has one. Stopping here
    // also keeps a null script_hash out of the comparison below.
    ASSERT_EQ(script, asset->script_hash != nullptr);
    if (!script) continue;
    auto bytes = unpack_asset(*asset);
    ASSERT_TRUE(bytes.has_value());
    const std::string hash = sha256_source(*bytes);
    EXPECT_EQ(hash, asset->script_hash);
    expected.push_back(hash);
  }
  // With no scripts found, the loop below would check nothing and still pass.
  ASSERT_FALSE(expected.empty());
  // Whole strings are compared, so the hashes must also stand in the order of all_assets().
  EXPECT_EQ(embedded_policy(), content_security_policy(expected));
  for (const auto& hash : expected) {
    const auto first = embedded_policy().find(hash);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(embedded_policy().find(hash, first + 1), std::string::npos) << "hash listed twice";
  }
}

// The page shows `main` itself once it has drawn, and draws its own title bar.
TEST(AppContext, MainStartsHiddenUndecoratedAndNoSmallerThanItsMinimum) {
  auto context = build_app_context();
  ASSERT_TRUE(context.has_value()) << context.error();
  const auto& w = context->main_window;
  EXPECT_EQ(w.label, "main");
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.decorations);
  // Both minimums must hold a value before they are dereferenced below.
  ASSERT_TRUE(w.min_width && w.min_height);
  EXPECT_GE(w.width, *w.min_width);
  EXPECT_GE(w.height, *w.min_height);
}

// app_info and the update check read the context's version; the build names the release.
TEST(AppContext, ItsVersionIsTheBuildsVersion) {
  auto context = build_app_context();
  ASSERT_TRUE(context.has_value()) << context.error();
  EXPECT_EQ(context->version, VESK_VERSION);
}

}  // namespace
}  // namespace vesk::context
