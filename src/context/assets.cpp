/*
 * Looks up, unpacks and serves the page files compiled into the program. serve_asset is the full
 * path: it normalizes the request, finds the record by binary search, unpacks its Brotli stream
 * and adds the content type and headers. Everything reads one generated table, which has to stay
 * sorted by path for the search to work.
 */
#include "context/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

#include "context/csp.hpp"

namespace vesk::context {

namespace generated {
extern const AssetRecord kAssetRecords[];
extern const std::size_t kAssetRecordCount;
}  // namespace generated

std::vector<const AssetRecord*> all_assets() {
  // The pointers refer to the table's own records, so they stay valid for the whole run and can be
  // compared with what find_asset returns.
  std::vector<const AssetRecord*> out;
  for (std::size_t i = 0; i < generated::kAssetRecordCount; ++i) out.push_back(&generated::kAssetRecords[i]);
  return out;
}

const AssetRecord* find_asset(std::string_view path) {
  const AssetRecord* begin = generated::kAssetRecords;
  const AssetRecord* end = begin + generated::kAssetRecordCount;
  const AssetRecord* it =
      std::lower_bound(begin, end, path, [](const AssetRecord& r, std::string_view p) { return std::string_view(r.path) < p; });
  // lower_bound gives the first record not less than path, which may be a later neighbour or the
  // end, so equality still has to be checked.
  if (it == end || std::string_view(it->path) != path) return nullptr;
  return it;
}

std::expected<std::string, std::string> unpack_asset(const AssetRecord& asset) {
  std::string out(asset.raw_size, '\0');
  // Goes in as the room available and comes out as the bytes written. With a raw_size of 10, a
  // stream that yields 12 bytes fails for lack of room, and one that yields 8 decodes but is
  // caught by the size comparison below.
  std::size_t decoded = out.size();
  const auto result = BrotliDecoderDecompress(asset.size, reinterpret_cast<const std::uint8_t*>(asset.data), &decoded,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.raw_size)
    return std::unexpected("the embedded asset " + std::string(asset.path) + " is damaged");
  return out;
}

std::vector<std::string> script_hash_sources() {
  std::vector<std::string> out;
  for (const AssetRecord* a : all_assets())
    if (a->script_hash != nullptr) out.emplace_back(a->script_hash);
  return out;
}

std::string content_type_for(std::string_view path) {
  struct Kind {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr std::array<Kind, 14> kinds{{
      {".html", "text/html"},        {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},          {".svg", "image/svg+xml"},    {".png", "image/png"},
      {".jpg", "image/jpeg"},        {".webp", "image/webp"},      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},      {".woff", "font/woff"},       {".json", "application/json"},
      {".txt", "text/plain"},        {".wasm", "application/wasm"},
  }};
  // The match is on the end of the path and is case-sensitive: "/a.json" doesn't match ".js", and
  // "/A.HTML" falls through to the default.
  for (const auto& k : kinds)
    if (path.ends_with(k.ext)) return std::string(k.type);
  return "application/octet-stream";
}

AssetResponse serve_asset(std::string_view path) {
  // Rewritten before the lookup so that content_type_for also sees ".html"; a bare "/" would get
  // the default type and so no policy header.
  if (path.empty() || path == "/") path = "/index.html";
  const AssetRecord* asset = find_asset(path);
  if (asset == nullptr) return AssetResponse{404, "text/plain", "Not found", {}};
  auto body = unpack_asset(*asset);
  if (!body) return AssetResponse{500, "text/plain", body.error(), {}};
  AssetResponse response{200, content_type_for(path), std::move(*body), {}};
  if (response.content_type == "text/html") response.headers.emplace_back("Content-Security-Policy", embedded_policy());
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return response;
}

}  // namespace vesk::context
