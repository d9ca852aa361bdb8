#pragma once
// Every fake service in one place, handing out the Platform bundle.

#include "platform/fake/fake_services.hpp"
#include "platform/fake/fake_shell.hpp"
#include "platform/platform.hpp"

namespace vesk::platform::fake {

struct FakePlatform {
  FakeShell shell;
  FakeClock clock;
  FakeCredentialStore credentials;
  FakeClipboard clipboard;
  FakeOpener opener;
  FakeProcesses processes;

  Platform platform() { return Platform{shell, clock, credentials, clipboard, opener, processes}; }
};

}  // namespace vesk::platform::fake
