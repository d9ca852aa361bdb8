#pragma once
// Images for the page, which may not load local files itself: as data addresses, and copied into the
// data folder as wallpapers that keep working when the picked file moves.

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace vesk::desktop {

inline constexpr std::size_t kImageCap = 25u << 20;  // 25 MiB

// The MIME type of an image path by its extension (ASCII case ignored); none for other files. The
// content is never looked at.
std::optional<std::string_view> image_mime_for_extension(std::string_view path);

// "data:{mime};base64,{bytes}". Fails with "That isn't an image Vesk can show.", "That image is over
// 25 MB.", "{path} isn't a file." or an Io error.
[[nodiscard]] Result<std::string> image_data_url(const std::string& path);

// Copies the image to "<data_dir>/wallpapers/{32 hex digits}.{lower-case extension}" and returns that
// path. Fails with "Pick a PNG, JPEG, WebP, GIF, BMP, AVIF or SVG image.", "That image is over 25
// MB.", "No data folder." or an Io error; a partial copy is removed.
[[nodiscard]] Result<std::string> wallpaper_import(const std::string& path, const std::string& db_path);

}  // namespace vesk::desktop
