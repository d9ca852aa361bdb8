#pragma once
// The fixed phrases whose seals prove a key right. Only whether a seal opens is ever tested.

#include <string_view>

namespace vesk::lockbox {

inline constexpr std::string_view kLockboxCheckPhrase = "Vesk lockbox check 2024";  // under the KEK
inline constexpr std::string_view kDataKeyCheckPhrase = "Vesk data check!";         // under the ADK
static_assert(kLockboxCheckPhrase.size() == 23 && kDataKeyCheckPhrase.size() == 16);

// Associated data of the key records.
inline constexpr std::string_view kLockboxCheckAd = "vesk.lockbox.check";
inline constexpr std::string_view kLockboxKeyAd = "vesk.lockbox.dek";
inline constexpr std::string_view kDataKeyAd = "vesk.data.adk";
inline constexpr std::string_view kDataKeyCheckAd = "vesk.data.adk.check";

}  // namespace vesk::lockbox
