// A rename through the headless runner: one title save carries 500 links, and a process killed at
// any moment of it leaves either the old title with every old link or the new one with every new.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "invoke_session.hpp"
#include "testing/test_app.hpp"
#include "util/json.hpp"

namespace vesk::invoke {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Lines = std::vector<std::string>;

// Renames a note that 500 others link to, then counts how many of them carry its current title.
// Both tests start from seed(), which fills a folder in one session and returns the target's id,
// and end with state_of(), which opens the folder again and compares every linker's whole body.
// The first test renames inside the test process through run_invoke; the second starts the runner
// as a child, sends the rename down a pipe and kills it after a random wait.
constexpr int kLinkers = 500;

class RenameThroughInvoke : public ::testing::Test {
 protected:
  RenameThroughInvoke() { isolated_.emplace(home_.path()); }

  // The reply lines (events left out) of one session over `dir`.
  Lines run(const fs::path& dir, const Lines& requests, Lines* events = nullptr) {
    std::string input;
    for (const auto& r : requests) input += r + "\n";
    std::istringstream in(input);
    std::ostringstream out, err;
    EXPECT_EQ(run_invoke(in, out, err, InvokeOptions{dir.string(), false, 1'700'000'000'000}), 0)
        << err.str();
    Lines replies;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      // Events are told apart by their first key alone. With them out, reply i belongs to request
      // i, which callers rely on when they index.
      if (line.starts_with("{\"event\"")) {
        if (events) events->push_back(line);
      } else {
        replies.push_back(line);
      }
    }
    return replies;
  }
  static std::string request(const std::string& cmd, const json& args) {
    return json{{"cmd", cmd}, {"args", args}}.dump();
  }
  static std::string rename(const std::string& id, const std::string& title) {
    return request("item_update", {{"id", id}, {"patch", {{"title", title}}}});
  }

  // A data folder with the note "Target" and 500 notes linking it; the target's id.
  std::string seed(const fs::path& dir) {
    // The target goes first: its id is read from reply 0, and the linkers have a note to point at.
    Lines requests{request("item_create", {{"input", {{"title", "Target"}}}})};
    for (int i = 0; i < kLinkers; ++i)
      requests.push_back(
          request("item_create", {{"input",
                                   {{"title", "Linker " + std::to_string(i)},
                                    {"body", "Before [[Target]] after " + std::to_string(i)}}}}));
    const auto replies = run(dir, requests);
    return json::parse(replies.at(0))["ok"]["id"];
  }

  // The target's title and how many linkers link it by that title and by any other.
  struct State {
    std::string title;
    int on_title = 0;
    int elsewhere = 0;
  };
  State state_of(const fs::path& dir, const std::string& target) {
    const auto list = json::parse(run(dir, {request("items_list", json::object())}).at(0))["ok"];
    State state;
    for (const auto& item : list)
      if (item["id"] == target) state.title = item["title"];
    for (const auto& item : list) {
      const std::string title = item["title"];
      if (!title.starts_with("Linker ")) continue;
      const std::string body = item["body"];
      // For Linker 7, substr(7) drops the 7 characters of "Linker " and leaves "7", so after a
      // rename the body must be Before [[Target renamed]] after 7. Any other text, a damaged body
      // included, counts as elsewhere.
      if (body == "Before [[" + state.title + "]] after " + title.substr(7))
        ++state.on_title;
      else
        ++state.elsewhere;
    }
    return state;
  }

  vesk::testing::TempDir home_;
  std::optional<vesk::testing::IsolatedHome> isolated_;
};

TEST_F(RenameThroughInvoke, OneTitleSaveRewritesFiveHundredNotesInOneReply) {
  const fs::path dir = home_.path() / "data";
  const std::string target = seed(dir);
  Lines events;
  const auto replies =
      run(dir, {rename(target, "Target renamed"), rename(target, "Target renamed twice")}, &events);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(json::parse(replies[1])["ok"]["title"], "Target renamed twice");
  // Each rename announces the 500 linkers and the target itself: 2 * 501 = 1002 events.
  EXPECT_EQ(events.size(), 2u * (kLinkers + 1)) << "each rewritten note is announced";
  const auto state = state_of(dir, target);
  EXPECT_EQ(state.title, "Target renamed twice");
  EXPECT_EQ(state.on_title, kLinkers);
  EXPECT_EQ(state.elsewhere, 0);
}

// The runner started as its own process, stdin a pipe, stdout read for the reply.
struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
};

Child start_invoke(const fs::path& dir) {
  int to_child[2], from_child[2];
  EXPECT_EQ(pipe(to_child), 0);
  EXPECT_EQ(pipe(from_child), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    // A copy of the write end left open here would keep the child from seeing end of input once
    // the test closes its own.
    close(to_child[1]);
    close(from_child[0]);
    const std::string data = dir.string();
    execl(VESK_INVOKE_BIN, VESK_INVOKE_BIN, "--data", data.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  close(to_child[0]);
  // Without this the test would hold the output pipe's write end itself, and read would not report
  // the end when the child is gone.
  close(from_child[1]);
  return {pid, to_child[1], from_child[0]};
}

// Waits up to `limit` for a whole reply line on the child's output.
bool reply_within(const Child& child, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  std::string got;
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{child.out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    const auto n = read(child.out, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
    // Only lines ended by a newline count; events are stepped over and a half-received reply waits
    // for the next read.
    for (std::size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1)
      if (got.compare(at, 5, "{\"ok\"") == 0 || got.compare(at, 6, "{\"err\"") == 0) return true;
  }
}

TEST_F(RenameThroughInvoke, KilledAtAnyMomentLeavesNoMix) {
  const fs::path seeded = home_.path() / "seeded";
  const std::string target = seed(seeded);
  const std::string line = rename(target, "Target renamed") + "\n";

  // One whole run first, to know how long start-up and the rename take here.
  const fs::path whole = home_.path() / "whole";
  fs::copy(seeded, whole, fs::copy_options::recursive);
  const auto started = std::chrono::steady_clock::now();
  Child child = start_invoke(whole);
  ASSERT_EQ(write(child.in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ASSERT_TRUE(reply_within(child, std::chrono::seconds(60)));
  const auto took =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  // Ends the child's input so that it can finish; waitpid would otherwise block.
  close(child.in);
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  EXPECT_EQ(state_of(whole, target).on_title, kLinkers);

  std::mt19937 random(63);
  // The range runs a fifth past the measured time: 500000 µs gives draws from 0 to 600000, so a
  // kill may also fall after the rename is done.
  std::uniform_int_distribution<std::int64_t> moment(0, took.count() * 6 / 5);
  int old_kept = 0, new_kept = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const fs::path dir = home_.path() / ("trial-" + std::to_string(trial));
    fs::copy(seeded, dir, fs::copy_options::recursive);
    Child c = start_invoke(dir);
    ASSERT_EQ(write(c.in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // A draw of 2700 µs waits 2 ms, and one under 1000 waits not at all; a reply that comes sooner
    // ends the wait early.
    const auto wait = std::chrono::microseconds(moment(random));
    (void)reply_within(c, std::chrono::duration_cast<std::chrono::milliseconds>(wait));
    kill(c.pid, SIGKILL);
    // The child must be gone before state_of opens the same folder.
    waitpid(c.pid, &status, 0);
    close(c.in);
    close(c.out);
    const auto state = state_of(dir, target);
    EXPECT_EQ(state.elsewhere, 0);
    EXPECT_EQ(state.on_title, kLinkers);
    EXPECT_TRUE(state.title == "Target" || state.title == "Target renamed") << state.title;
    (state.title == "Target" ? old_kept : new_kept) += 1;
  }
  // The split depends on timing, so it is recorded, not asserted.
  RecordProperty("old_kept", old_kept);
  RecordProperty("new_kept", new_kept);
}

}  // namespace
}  // namespace vesk::invoke
