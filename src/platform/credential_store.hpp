#pragma once
// The system's secret store: entries by service and account. A missing entry reads as
// kNoEntry; any other failure carries the store's own cause text.

#include <optional>
#include <string>

#include "platform/result.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform {

inline constexpr const char* kNoEntry = "No matching entry found in secure storage";

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The entry's secret text; the error kNoEntry when it does not exist.
  virtual PResult<util::SecureString> get(const std::string& service, const std::string& account) = 0;
  virtual PStatus set(const std::string& service, const std::string& account, const util::SecureString& secret) = 0;
  // kNoEntry when there was nothing to delete.
  virtual PStatus remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace vesk::platform
