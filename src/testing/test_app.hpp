#pragma once
// Test fixtures: a temporary folder, and an App on the fake platform over a fresh data folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/command.hpp"
#include "core/runtime.hpp"
#include "platform/fake/fake_platform.hpp"
#include "testing/isolated_home.hpp"
#include "testing/items_state.hpp"
#include "testing/state_pass.hpp"

namespace vesk::store {
class Items;
}

namespace vesk::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Reads a whole file as bytes.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

struct CallResult {
  bool ok = false;
  std::string body;  // the result JSON, or the error's JSON string
  nlohmann::json json() const;
  std::string error() const;  // the error sentence (empty when ok)
};

class TestApp {
 public:
  // Creates the hidden main window and runs setup over `data_dir` (a fresh temp folder when empty).
  explicit TestApp(std::string data_dir = {});
  ~TestApp();

  platform::fake::FakePlatform fake;
  std::unique_ptr<core::Runtime> runtime;
  std::unique_ptr<core::App> app;
  core::AppState& state() { return *app->state(); }
  // The item database, to set rows up or look at them.
  GuardedMember<core::Db> db() { return items_db(*app->state()); }
  const std::string& data_dir() const { return data_dir_; }

  // Dispatches and pumps the main queue until the reply arrives.
  CallResult call(const std::string& name, const nlohmann::json& args = nlohmann::json::object(),
                  const std::string& window = "main");

 private:
  std::optional<TempDir> home_dir_;
  std::optional<IsolatedHome> isolated_home_;
  std::optional<TempDir> owned_dir_;
  std::string data_dir_;
};

}  // namespace vesk::testing
