/*
 * Runs git as a child process whose output a second thread drains while the calling thread polls
 * for its end. The two threads share a stop flag and a promise that carries the bytes. Once the
 * reader runs, each return goes through one helper that sets the flag and joins the thread, so the
 * thread never outlives the call. A failure of any kind gives none, not partial output.
 */
#include "desktop/git_run.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/processes.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

using namespace std::chrono_literals;

constexpr auto kRunLimit = 3s;
constexpr auto kPollEvery = 15ms;
constexpr auto kOutputWait = 1s;
// Output beyond this is refused as a whole, not cut short.
constexpr std::size_t kOutputCap = 32 * 1024 * 1024;

// git_stdout_reader: reads the pipe to its end and hands the bytes over; none when the output
// went past the cap. Checks `stop` between reads so that a pipe held open by a stray grandchild
// cannot keep it alive.
void git_stdout_reader(std::unique_ptr<platform::ChildOutput> output,
                       std::promise<std::optional<std::string>> sent,
                       std::shared_ptr<std::atomic<bool>> stop) {
  std::string bytes;
  bool over = false;
  char buf[16384];
  while (!stop->load()) {
    // The 100 ms limit is also about how long a caller waits for this thread after setting stop.
    auto n = output->read(buf, sizeof buf, 100ms);
    if (!n) break;        // a read error keeps what was read
    if (!*n) continue;    // nothing yet
    if (**n == 0) break;  // the end
    // Past the cap the loop keeps reading and throws the bytes away; otherwise git would block on
    // a full pipe and run into the time limit.
    if (bytes.size() + **n > kOutputCap) over = true;
    if (!over) bytes.append(buf, **n);
  }
  if (stop->load()) return;  // abandoned: the promise breaks
  sent.set_value(over ? std::nullopt : std::optional<std::string>(std::move(bytes)));
}

// The kill comes first so that the wait, which collects the child, has an end to see. Both results
// are ignored, as the caller gives up either way.
void end_child(platform::Processes& processes, std::int64_t pid) {
  (void)processes.kill_group(pid);
  (void)processes.wait(pid, 2s);
}

}  // namespace

std::optional<std::string> run_git(platform::Processes& processes, const std::string& folder,
                                   const std::vector<std::string>& args) {
  platform::SpawnOptions options;
  options.argv = {"git",
                  "-c",
                  "core.fsmonitor=false",
                  "-c",
                  "log.showSignature=false",
                  "--no-optional-locks",
                  "-C",
                  folder};
  // Appended after the fixed options, so args may begin with further "-c" pairs before the
  // subcommand.
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env_removed = {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE"};
  options.env_overrides = {{"GIT_NO_LAZY_FETCH", "1"}};
  auto child = processes.spawn_piped(options);
  if (!child) return std::nullopt;

  std::promise<std::optional<std::string>> promise;
  auto bytes = promise.get_future();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::thread reader;
  try {
    reader = std::thread(git_stdout_reader, std::move(child->output), std::move(promise), stop);
  } catch (const std::system_error&) {
    // With no reader there is nothing to join, so this path ends the child itself and skips
    // finish.
    end_child(processes, child->pid);
    return std::nullopt;
  }
  auto finish = [&](std::optional<std::string> result) {
    stop->store(true);
    reader.join();
    return result;
  };

  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  std::optional<platform::ExitStatus> status;
  for (;;) {
    auto polled = processes.poll(child->pid);
    if (!polled) {
      end_child(processes, child->pid);
      return finish(std::nullopt);
    }
    if (*polled) {
      status = *polled;
      break;
    }
    // Checked after the poll, so a git that has just ended at the limit still counts.
    if (std::chrono::steady_clock::now() >= deadline) {
      end_child(processes, child->pid);
      return finish(std::nullopt);
    }
    std::this_thread::sleep_for(kPollEvery);
  }
  if (status->code != 0) return finish(std::nullopt);
  // The child can end before the reader has taken its last bytes, and a grandchild may still hold
  // the pipe open.
  if (bytes.wait_for(kOutputWait) != std::future_status::ready) return finish(std::nullopt);
  std::optional<std::string> out;
  try {
    out = bytes.get();
  } catch (const std::future_error&) {
  }
  if (!out) return finish(std::nullopt);
  return finish(util::to_valid_utf8(*out));
}

}  // namespace vesk::desktop
