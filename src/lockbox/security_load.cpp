#include "lockbox/security_load.hpp"

#include "platform/clock.hpp"

namespace vesk::lockbox {

SecurityState load_security_state(platform::Platform& platform, store::Db&) {
  SecurityState state;
  state.last_activity = platform.clock.now();
  return state;
}

}  // namespace vesk::lockbox
