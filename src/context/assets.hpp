#pragma once
// The embedded page assets: each stored under its absolute path, Brotli-compressed. The table is
// generated at build time from ui/dist/ (or the placeholder page when the page isn't built).

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page_source.hpp"

namespace vesk::context {

struct AssetRecord {
  const char* path;        // "/index.html", "/assets/index-....js"
  const char* data;        // Brotli stream
  std::size_t size;        // bytes of `data`
  std::size_t raw_size;    // bytes once unpacked
  const char* script_hash; // 'sha256-...' for scripts, else null
};

// Records sorted by path (byte order).
std::vector<const AssetRecord*> all_assets();

// The record stored under exactly `path`; null when none. Never looks at the disk.
const AssetRecord* find_asset(std::string_view path);

// The unpacked bytes; an error text when the stream is damaged.
std::expected<std::string, std::string> unpack_asset(const AssetRecord& asset);

// The hash sources of every embedded script, in path order.
std::vector<std::string> script_hash_sources();

// Content type from the file extension; "application/octet-stream" when unknown.
std::string content_type_for(std::string_view path);

// What the scheme handler answers for a request path.
using AssetResponse = platform::PageResponse;

// "/" serves "/index.html"; HTML responses carry the content security policy; an unknown path is
// a 404 with a short text.
AssetResponse serve_asset(std::string_view path);

}  // namespace vesk::context
