/*
 * Checks the asset lookup and the responses built from it against the real embedded table, so the
 * tests hold for whatever page was built in. Only the damaged-stream test makes up a record of its
 * own.
 */
#include <gtest/gtest.h>

#include "context/assets.hpp"
#include "context/csp.hpp"

namespace vesk::context {
namespace {

// Gives the first header with exactly this name. A missing header and an empty one both come back
// as an empty string, which the tests read as absent.
std::string header(const AssetResponse& r, const std::string& name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return {};
}

TEST(AssetServer, EntryPageCarriesThePolicy) {
  for (const char* path : {"/", "/index.html"}) {
    SCOPED_TRACE(path);
    const auto r = serve_asset(path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "text/html");
    EXPECT_NE(r.body.find("<html"), std::string::npos);
    EXPECT_EQ(header(r, "Content-Security-Policy"), embedded_policy());
  }
}

TEST(AssetServer, EveryAssetUnpacksAndOnlyHtmlCarriesThePolicy) {
  const auto assets = all_assets();
  // Without this an empty table would pass, since the loop would have nothing to check.
  ASSERT_FALSE(assets.empty());
  for (std::size_t i = 0; i < assets.size(); ++i) {
    SCOPED_TRACE(assets[i]->path);
    // Strict order also rules out duplicate paths. The binary search in find_asset relies on it.
    if (i > 0) EXPECT_LT(std::string(assets[i - 1]->path), std::string(assets[i]->path)) << "table not sorted";
    EXPECT_EQ(find_asset(assets[i]->path), assets[i]);
    const auto r = serve_asset(assets[i]->path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), assets[i]->raw_size);
    // Compares two booleans: the policy must be missing exactly when the type isn't HTML, so a
    // script with a policy fails just as a page without one does.
    EXPECT_EQ(header(r, "Content-Security-Policy").empty(), r.content_type != "text/html");
  }
}

// Just "" and "/" are rewritten to the entry page. Other paths must equal a stored one byte for
// byte, so a trailing slash, other letter case, a missing leading slash or percent-encoded dots
// all give a 404.
TEST(AssetServer, UnknownPathsAreNotFoundAndNeverReadFromDisk) {
  // Real files next to the program and in the source tree must not leak through.
  for (const char* path : {"/etc/passwd", "/../CMakeLists.txt", "/index.html/", "/INDEX.HTML", "index.html",
                           "/assets/missing.js", "/context/placeholder/index.html", "/%2e%2e/CMakeLists.txt"}) {
    SCOPED_TRACE(path);
    const auto r = serve_asset(path);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(header(r, "Content-Security-Policy").empty());
  }
}

TEST(AssetServer, ContentTypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a.js", "text/javascript"}, {"/a.mjs", "text/javascript"}, {"/a.css", "text/css"},
      {"/a.svg", "image/svg+xml"},  {"/a.woff2", "font/woff2"},     {"/a.woff", "font/woff"},
      {"/a.png", "image/png"},      {"/a.bin", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(AssetServer, DamagedStreamIsAnErrorNotGarbage) {
  // Three bytes that claim to unpack to ten; the decoder has to report failure rather than hand
  // back a partly filled buffer.
  const AssetRecord broken{"/x.js", "\x01\x02\x03", 3, 10, nullptr};
  EXPECT_FALSE(unpack_asset(broken).has_value());
}

}  // namespace
}  // namespace vesk::context
