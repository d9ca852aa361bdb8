/*
 * Builds an App on the fake platform and drives it for tests. The constructor settles the home and
 * data folders before setup runs, call() sends one command and pumps the fake shell until the
 * reply is stored, and the destructor joins the runtime before dropping the App. The temporary
 * folders are members, so they are removed only after the App is gone.
 */
#include "testing/test_app.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "app/startup.hpp"
#include "testing/fake_app_setup.hpp"

namespace vesk::testing {

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the six X's, so it needs a buffer it may change.
  std::string pattern = (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  path_ = made;
}

TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of thrown from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

nlohmann::json CallResult::json() const { return nlohmann::json::parse(body); }

std::string CallResult::error() const { return ok ? std::string() : nlohmann::json::parse(body).get<std::string>(); }

TestApp::TestApp(std::string data_dir) : runtime(std::make_unique<core::Runtime>(4, 2)) {
  // Never read the real home: a test that set up its own fixture home keeps it.
  const char* home = std::getenv("HOME");
  // The marker is part of the name TempDir gives its folders, so the two strings must change
  // together.
  if (home == nullptr || std::string(home).find("vesk-test-") == std::string::npos) {
    home_dir_.emplace();
    isolated_home_.emplace(home_dir_->path());
  }
  if (data_dir.empty()) {
    owned_dir_.emplace();
    data_dir = (owned_dir_->path() / "data").string();
  }
  data_dir_ = data_dir;
  app = std::make_unique<core::App>(fake.platform(), *runtime);
  auto ok = set_up_fake_app(fake, *app, data_dir_);
  // Records the failure without leaving the constructor, so the test body still runs.
  if (!ok) ADD_FAILURE() << "setup failed: " << ok.error().text();
}

TestApp::~TestApp() {
  runtime->join();
  app.reset();
}

CallResult TestApp::call(const std::string& name, const nlohmann::json& args, const std::string& window) {
  std::mutex mu;
  std::optional<core::Reply> reply;
  const bool handled = app::dispatch(*app, name, args, window, [&](core::Reply r) {
    std::lock_guard<std::mutex> hold(mu);
    reply = std::move(r);
  });
  // Returned without pumping, as a JSON string, which is the form error() parses.
  if (!handled) return CallResult{false, nlohmann::json("Command " + name + " not found").dump()};
  // Waits for the reply however slow a loaded machine is: returning before it would leave the
  // command writing into this frame. Only a command that never answers ends the test run.
  const auto answered = [&] {
    std::lock_guard<std::mutex> hold(mu);
    return reply.has_value();
  };
  for (int round = 0; !fake.shell.pump_until(answered); ++round) {
    // Rounds count from 0, so the 21st pump without a reply aborts.
    if (round == 20) {
      std::fprintf(stderr, "%s: no reply after 10 minutes\n", name.c_str());
      std::abort();
    }
  }
  std::lock_guard<std::mutex> hold(mu);
  return CallResult{reply->ok, reply->body};
}

}  // namespace vesk::testing
