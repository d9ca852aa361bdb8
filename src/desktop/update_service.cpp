/*
 * Runs update checks and installs on detached threads and answers with JSON text. `begin` claims
 * the one busy flag, `run` starts the worker, and the worker clears the flag under the mutex
 * before it answers. A check leaves its result in `offer_`, from which an install takes a copy.
 * Workers hold a plain `this`, so the service must live until they have answered.
 */
#include "desktop/update_service.hpp"

#include <unistd.h>

#include <system_error>
#include <thread>

#include "util/json.hpp"

namespace vesk::desktop {
namespace {

std::string error_body(const std::string& sentence) { return util::json_quote(sentence); }

}  // namespace

// True hands the busy flag to the caller, who must go on to `run`; otherwise later requests would
// be refused.
bool UpdateService::begin(const Done& done) {
  std::lock_guard<std::mutex> hold(mu_);
  if (busy_) {
    done(false, error_body("An update check is already running."));
    return false;
  }
  busy_ = true;
  return true;
}

// When no thread can be started, std::thread throws and no worker will clear the flag, so it is
// cleared here.
void UpdateService::run(std::function<void()> work, const Done& done) {
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error& e) {
    std::lock_guard<std::mutex> hold(mu_);
    busy_ = false;
    done(false, error_body(e.what()));
  }
}

void UpdateService::check(Done done) {
  if (!begin(done)) return;
  run(
      [this, done] {
        auto found = check_for_update(setup_, fetch_);
        {
          std::lock_guard<std::mutex> hold(mu_);
          busy_ = false;
          // A failed check keeps the earlier offer; one that finds nothing newer replaces it with
          // none.
          if (found) offer_ = *found;
        }
        // Answered with no lock held and nothing of the service touched after: the answer may be
        // the last thing its owner waits for before dropping the service.
        if (!found) return done(false, error_body(found.error().text()));
        if (!*found) return done(true, "null");
        std::string body = "{\"version\":" + util::json_quote((*found)->version) + ",\"notes\":" +
                           ((*found)->notes ? util::json_quote(*(*found)->notes) : std::string("null")) + "}";
        done(true, std::move(body));
      },
      done);
}

void UpdateService::install(Progress progress, Done done) {
  std::optional<UpdateOffer> offer;
  {
    std::lock_guard<std::mutex> hold(mu_);
    offer = offer_;
  }
  if (!offer) return done(false, error_body("There's no update to install."));
  if (!begin(done)) return;
  run(
      [this, offer = std::move(*offer), progress, done] {
        DownloadEvents events;
        // install_update calls these before it returns, so capturing `progress` by reference is
        // enough.
        events.started = [&](std::optional<std::uint64_t> length) {
          progress(std::string("{\"event\":\"Started\",\"contentLength\":") +
                   (length ? std::to_string(*length) : std::string("null")) + "}");
        };
        events.progress = [&](std::size_t chunk) {
          progress("{\"event\":\"Progress\",\"chunkLength\":" + std::to_string(chunk) + "}");
        };
        auto ok = install_update(setup_, offer, fetch_, events, [&] { progress(R"({"event":"Finished"})"); });
        {
          std::lock_guard<std::mutex> hold(mu_);
          busy_ = false;
          // A failed install keeps the offer, so it can be tried again without a new check.
          if (ok) offer_.reset();
        }
        if (!ok) return done(false, error_body(ok.error().text()));
        done(true, "null");
      },
      done);
}

UpdaterSetup running_program_setup(std::vector<std::string> endpoints, std::string public_key) {
  UpdaterSetup setup;
  setup.endpoints = std::move(endpoints);
  setup.public_key = std::move(public_key);
  setup.platform = update_platform();
  setup.current_version = VESK_VERSION;
  char self[4096];
  // readlink adds no terminating zero, so the length it returns bounds the text. If it fails the
  // path stays empty, and an install then stops at its stat.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) setup.program_path.assign(self, static_cast<std::size_t>(n));
  return setup;
}

}  // namespace vesk::desktop
