#pragma once
// The platform services handed to the application.

namespace vesk::platform {

class Shell;
class Clock;
class CredentialStore;
class Clipboard;
class Opener;
class Processes;

struct Platform {
  Shell& shell;
  Clock& clock;
  CredentialStore& credentials;
  Clipboard& clipboard;
  Opener& opener;
  Processes& processes;
};

}  // namespace vesk::platform
