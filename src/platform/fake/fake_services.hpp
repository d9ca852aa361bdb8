#pragma once
// In-memory clock, credential store, clipboard, opener and process starter for tests.

#include <deque>
#include <map>
#include <mutex>

#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/opener.hpp"
#include "platform/processes.hpp"

namespace vesk::platform::fake {

// Fails the next calls of an operation with the given reasons, one each.
class FailureQueue {
 public:
  void fail_next(const std::string& op, std::string reason);
  std::optional<std::string> take(const std::string& op);

 private:
  std::map<std::string, std::deque<std::string>> failures_;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t start_ms = 1'750'000'000'000);
  std::int64_t now_ms() override;
  std::chrono::system_clock::time_point now() override;
  void set_ms(std::int64_t ms);
  void advance(std::chrono::milliseconds by);
  void set(std::chrono::system_clock::time_point t);

 private:
  std::mutex mu_;
  std::chrono::system_clock::time_point now_;
};

class FakeCredentialStore final : public CredentialStore {
 public:
  PResult<util::SecureString> get(const std::string& service, const std::string& account) override;
  PStatus set(const std::string& service, const std::string& account, const util::SecureString& secret) override;
  PStatus remove(const std::string& service, const std::string& account) override;
  // ops: "get", "set", "remove"
  void fail_next(const std::string& op, std::string reason = "Platform secure storage failure: injected");
  std::optional<std::string> peek(const std::string& service, const std::string& account);

 private:
  std::mutex mu_;
  FailureQueue failures_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

class FakeClipboard final : public Clipboard {
 public:
  PStatus write_text(const std::string& text, bool secret) override;
  PResult<std::string> read_text() override;
  PStatus clear() override;
  void fail_next(const std::string& op, std::string reason = "injected failure");  // "write", "read", "clear"
  void set_text_externally(const std::string& text);  // another program copies something
  bool last_write_secret();
  int clears();

 private:
  std::mutex mu_;
  FailureQueue failures_;
  std::string text_;
  bool secret_ = false;
  int clears_ = 0;
};

class FakeOpener final : public Opener {
 public:
  PStatus open(const std::string& path_or_url) override;
  PStatus reveal(const std::string& path) override;
  void fail_next(const std::string& op, std::string reason = "injected failure");  // "open", "reveal"
  std::vector<std::string> calls();

 private:
  std::mutex mu_;
  FailureQueue failures_;
  std::vector<std::string> calls_;
};

// Records every start; a child ends at once with exit code 0 unless the test scripts otherwise.
class FakeProcesses final : public Processes {
 public:
  PResult<std::int64_t> spawn(const SpawnOptions& options) override;
  PResult<std::optional<ExitStatus>> poll(std::int64_t pid) override;
  PResult<std::optional<ExitStatus>> wait(std::int64_t pid, std::chrono::milliseconds timeout) override;
  PStatus kill(std::int64_t pid) override;
  void fail_next(const std::string& op, std::string reason = "injected failure");  // "spawn", "kill"
  // How the next spawned child stands: none keeps it running until killed.
  void answer_next(std::optional<ExitStatus> status);
  std::vector<SpawnOptions> spawned();
  std::vector<std::int64_t> killed();

 private:
  PResult<std::optional<ExitStatus>> report(std::int64_t pid);

  std::mutex mu_;
  FailureQueue failures_;
  std::vector<SpawnOptions> spawned_;
  std::deque<std::optional<ExitStatus>> answers_;
  std::map<std::int64_t, std::optional<ExitStatus>> children_;
  std::vector<std::int64_t> killed_;
  std::int64_t next_pid_ = 1000;
};

}  // namespace vesk::platform::fake
