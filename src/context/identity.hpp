#pragma once
// Who the program is. The identifier also names the data folder and the credential-store service.

namespace vesk::context {

inline constexpr const char* kProductName = "Vesk";
inline constexpr const char* kVersion = "0.5.0";
inline constexpr const char* kIdentifier = "app.vesk.desktop";

// The page's origin: our own URI scheme with one host. Every window loads its page from here.
inline constexpr const char* kScheme = "vesk";
inline constexpr const char* kOrigin = "vesk://app";

}  // namespace vesk::context
