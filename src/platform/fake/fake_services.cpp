/*
 * Stands in for system services with plain containers, so tests can script results and inspect
 * what was asked. Each service guards its state with its own mutex, and getters return copies that
 * stay valid after the lock is gone. Tests arm failures by operation name; the matching operation
 * takes one and returns it as its error before changing the stored data. Child processes follow a
 * small life cycle: spawn assigns a status, kill may change it, and poll or wait hands out a final
 * status once.
 */
#include "platform/fake/fake_services.hpp"

namespace vesk::platform::fake {

void FailureQueue::fail_next(const std::string& op, std::string reason) { failures_[op].push_back(std::move(reason)); }

// Reasons come out in the order they were armed, one per call; an operation with none left gives
// nullopt and proceeds normally. There is no lock in here, so the owning service must hold its
// mutex.
std::optional<std::string> FailureQueue::take(const std::string& op) {
  auto it = failures_.find(op);
  if (it == failures_.end() || it->second.empty()) return std::nullopt;
  std::string reason = std::move(it->second.front());
  it->second.pop_front();
  return reason;
}

FakeClock::FakeClock(std::int64_t start_ms) { set_ms(start_ms); }

std::int64_t FakeClock::now_ms() {
  std::lock_guard<std::mutex> hold(mu_);
  return to_unix_ms(now_);
}

std::chrono::system_clock::time_point FakeClock::now() {
  std::lock_guard<std::mutex> hold(mu_);
  return now_;
}

// Takes no lock itself because set() does, and the mutex is not recursive.
void FakeClock::set_ms(std::int64_t ms) { set(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms))); }

void FakeClock::advance(std::chrono::milliseconds by) {
  std::lock_guard<std::mutex> hold(mu_);
  now_ += by;
}

void FakeClock::set(std::chrono::system_clock::time_point t) {
  std::lock_guard<std::mutex> hold(mu_);
  now_ = t;
}

PResult<util::SecureString> FakeCredentialStore::get(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> hold(mu_);
  // An armed failure wins over the lookup, so it is reported even for an entry that does not
  // exist.
  if (auto reason = failures_.take("get")) return std::unexpected(*reason);
  auto it = entries_.find({service, account});
  if (it == entries_.end()) return std::unexpected(std::string(kNoEntry));
  return util::SecureString(it->second);
}

PStatus FakeCredentialStore::set(const std::string& service, const std::string& account,
                                 const util::SecureString& secret) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = failures_.take("set")) return std::unexpected(*reason);
  entries_[{service, account}] = secret.str();
  return {};
}

PStatus FakeCredentialStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = failures_.take("remove")) return std::unexpected(*reason);
  // erase returns the number of entries removed, which tells a real deletion from a missing entry
  // without a second lookup.
  if (entries_.erase({service, account}) == 0) return std::unexpected(std::string(kNoEntry));
  return {};
}

void FakeCredentialStore::fail_next(const std::string& op, std::string reason) {
  std::lock_guard<std::mutex> hold(mu_);
  failures_.fail_next(op, std::move(reason));
}

// Looks at the stored text without using up an armed "get" failure, and reports a missing entry as
// nullopt instead of an error.
std::optional<std::string> FakeCredentialStore::peek(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> hold(mu_);
  auto it = entries_.find({service, account});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

PStatus FakeClipboard::write_text(const std::string& text, bool secret) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = failures_.take("write")) return std::unexpected(*reason);
  // Reached only when no failure was armed, so a failed write keeps the previous text and its
  // secret flag.
  text_ = text;
  secret_ = secret;
  return {};
}

PResult<std::string> FakeClipboard::read_text() {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = failures_.take("read")) return std::unexpected(*reason);
  // Without a zero, find returns npos and substr keeps the whole text; a stored "ab", zero, "cd"
  // reads as "ab".
  return text_.substr(0, text_.find('\0'));  // as the native clipboard: text ends at a zero
}

PStatus FakeClipboard::clear() {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = failures_.take("clear")) return std::unexpected(*reason);
  text_.clear();
  secret_ = false;
  // Counts successful clears only; an injected failure has returned above.
  ++clears_;
  return {};
}

void FakeClipboard::fail_next(const std::string& op, std::string reason) {
  std::lock_guard<std::mutex> hold(mu_);
  failures_.fail_next(op, std::move(reason));
}

void FakeClipboard::set_text_externally(const std::string& text) {
  std::lock_guard<std::mutex> hold(mu_);
  text_ = text;
  secret_ = false;
}

bool FakeClipboard::last_write_secret() {
  std::lock_guard<std::mutex> hold(mu_);
  return secret_;
}

int FakeClipboard::clears() {
  std::lock_guard<std::mutex> hold(mu_);
  return clears_;
}

PStatus FakeOpener::open(const std::string& path_or_url) {
  std::lock_guard<std::mutex> hold(mu_);
  // Logged before the failure check, so calls() also lists attempts that failed.
  calls_.push_back("open " + path_or_url);
  if (auto reason = failures_.take("open")) return std::unexpected(*reason);
  return {};
}

PStatus FakeOpener::reveal(const std::string& path) {
  std::lock_guard<std::mutex> hold(mu_);
  calls_.push_back("reveal " + path);
  if (auto reason = failures_.take("reveal")) return std::unexpected(*reason);
  return {};
}

void FakeOpener::fail_next(const std::string& op, std::string reason) {
  std::lock_guard<std::mutex> hold(mu_);
  failures_.fail_next(op, std::move(reason));
}

std::vector<std::string> FakeOpener::calls() {
  std::lock_guard<std::mutex> hold(mu_);
  return calls_;
}

PResult<std::int64_t> FakeProcesses::spawn(const SpawnOptions& options) {
  std::lock_guard<std::mutex> hold(mu_);
  // A failed start leaves no trace: it is not recorded, uses no pid and keeps the scripted answer
  // for the next spawn.
  if (auto reason = failures_.take("spawn")) return std::unexpected(*reason);
  spawned_.push_back(options);
  const std::int64_t pid = next_pid_++;
  std::optional<ExitStatus> status = ExitStatus{0, std::nullopt};
  // An empty queue means the default exit code 0, while a queued nullopt means a running child, so
  // the two cases must stay distinct.
  if (!answers_.empty()) {
    status = answers_.front();
    answers_.pop_front();
  }
  children_[pid] = status;
  return pid;
}

// A final status is handed out once and the child is then forgotten, so asking again gives "No
// child processes". A running child yields an empty status and stays known. The caller must hold
// mu_.
PResult<std::optional<ExitStatus>> FakeProcesses::report(std::int64_t pid) {
  auto it = children_.find(pid);
  if (it == children_.end()) return std::unexpected(std::string("No child processes"));
  std::optional<ExitStatus> status = it->second;
  if (status) children_.erase(it);
  return status;
}

PResult<std::optional<ExitStatus>> FakeProcesses::poll(std::int64_t pid) {
  std::lock_guard<std::mutex> hold(mu_);
  return report(pid);
}

// The timeout is ignored: a running child gives an empty status at once, so tests never sleep
// here.
PResult<std::optional<ExitStatus>> FakeProcesses::wait(std::int64_t pid, std::chrono::milliseconds) {
  std::lock_guard<std::mutex> hold(mu_);
  return report(pid);
}

PStatus FakeProcesses::kill(std::int64_t pid) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = failures_.take("kill")) return std::unexpected(*reason);
  auto it = children_.find(pid);
  if (it == children_.end()) return std::unexpected(std::string("No child processes"));
  // Only a running child is marked killed. One that has ended but was not yet reported keeps its
  // own status, and the call still succeeds.
  if (!it->second) {
    killed_.push_back(pid);
    // The child stays in the map so that the next poll or wait can report this status.
    it->second = ExitStatus{std::nullopt, 9};
  }
  return {};
}

void FakeProcesses::fail_next(const std::string& op, std::string reason) {
  std::lock_guard<std::mutex> hold(mu_);
  failures_.fail_next(op, std::move(reason));
}

void FakeProcesses::answer_next(std::optional<ExitStatus> status) {
  std::lock_guard<std::mutex> hold(mu_);
  answers_.push_back(std::move(status));
}

std::vector<SpawnOptions> FakeProcesses::spawned() {
  std::lock_guard<std::mutex> hold(mu_);
  return spawned_;
}

std::vector<std::int64_t> FakeProcesses::killed() {
  std::lock_guard<std::mutex> hold(mu_);
  return killed_;
}

}  // namespace vesk::platform::fake
