/*
 * Passes on what Keys::data_key returns, errors and absent key included.
 */
#include "crypto/data_key.hpp"

#include "core/keys.hpp"

namespace vesk::lockbox {

Result<std::optional<util::SecureBytes>> item_data_key(core::App& app) { return Keys::data_key(app); }

}  // namespace vesk::lockbox
