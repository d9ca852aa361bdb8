// The test program's entry. Every test must leave the environment and the current folder as it
// found them: all cases share one process when run together, and a leftover PATH or HOME makes a
// later case fail for no fault of its own. A case that leaves either changed fails here, and the
// old state is put back so the fault stays with that case.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

extern char** environ;

namespace {

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> vars;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars.emplace(entry.substr(0, eq), entry.substr(eq + 1));
  }
  return vars;
}

class LeftStateCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    vars_ = environment();
    std::error_code ec;
    cwd_ = std::filesystem::current_path(ec);
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    const auto now = environment();
    std::string changed;
    for (const auto& [name, value] : now) {
      auto before = vars_.find(name);
      if (before != vars_.end() && before->second == value) continue;
      changed += " " + name;
      if (before == vars_.end()) ::unsetenv(name.c_str());
    }
    for (const auto& [name, value] : vars_) {
      auto after = now.find(name);
      if (after == now.end()) changed += " " + name;
      if (after == now.end() || after->second != value) ::setenv(name.c_str(), value.c_str(), 1);
    }
    if (!changed.empty()) ADD_FAILURE() << "the test left environment variables changed:" << changed;
    std::error_code ec;
    if (std::filesystem::current_path(ec) != cwd_) {
      ADD_FAILURE() << "the test left the current folder at " << std::filesystem::current_path(ec);
      std::filesystem::current_path(cwd_, ec);
    }
  }

  std::map<std::string, std::string> vars_;
  std::filesystem::path cwd_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
  // Ahead of the printer, so a case found leaving state is reported as failed.
  auto* printer = listeners.Release(listeners.default_result_printer());
  listeners.Append(new LeftStateCheck);
  if (printer != nullptr) listeners.Append(printer);
  return RUN_ALL_TESTS();
}
