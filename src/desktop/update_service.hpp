#pragma once
// The program's updater as the page's framework operations reach it: one check or install at a
// time, each on a thread of its own, the last offer kept for the install.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/updater.hpp"
#include "platform/updates.hpp"

namespace vesk::desktop {

class UpdateService final : public platform::Updates {
 public:
  UpdateService(UpdaterSetup setup, UpdateFetch fetch) : setup_(std::move(setup)), fetch_(std::move(fetch)) {}

  // Answers {version, notes} for a newer version, else null. Fails with "An update check is
  // already running." and the updater's sentences.
  void check(Done done) override;
  // Installs the last offer, sending {event: "Started", contentLength}, {event: "Progress",
  // chunkLength} and {event: "Finished"}; answers null. Fails with "There's no update to install."
  // and the updater's sentences.
  void install(Progress progress, Done done) override;

 private:
  bool begin(const Done& done);
  void run(std::function<void()> work, const Done& done);

  UpdaterSetup setup_;
  UpdateFetch fetch_;
  std::mutex mu_;
  bool busy_ = false;
  std::optional<UpdateOffer> offer_;
};

// The setup for the running program: its own path (read now, before any update replaces it),
// this computer's platform and the build's version.
UpdaterSetup running_program_setup(std::vector<std::string> endpoints, std::string public_key);

}  // namespace vesk::desktop
