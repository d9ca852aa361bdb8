// git_info over repositories made with the real git, and over stub git programs on a temporary PATH.
#include "desktop/git_info.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <signal.h>

#include <cerrno>
#include <sstream>

#include "desktop/launch_fixture.hpp"
#include "invoke_session.hpp"
#include "platform/posix_processes.hpp"
#include "util/json.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;
using testing_stubs::ScopedEnv;
using namespace std::chrono_literals;

// Seconds since the epoch, used as both author and committer date of the commits sh() makes, so
// tests can expect 1700000000000 as the time in milliseconds.
constexpr const char* kWhen = "1700000000";

class GitInfoTest : public ::testing::Test {
 protected:
  // Declared before home_, so it is destroyed after the folder it points to. It is an optional
  // because home_ does not exist yet when this member is initialised; the constructor body fills
  // it.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  // PATH is saved before a test can replace it, which lets sh() reach the real git while a stub or
  // an empty PATH is in force.
  GitInfoTest() : real_path_(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") {
    isolated_.emplace(home_.path());
  }

  // Runs a shell command line in `dir` with the real git; returns its output (trailing newline cut).
  std::string sh(const fs::path& dir, const std::string& line) {
    // The saved PATH, the fixed identity and the dates hold for this one command line only; the
    // test process's own environment stays as it is. Error output is merged in so that a failure
    // message can show it.
    const std::string command = "cd " + quote(dir.string()) + " && PATH=" + quote(real_path_) +
                                " GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=T GIT_AUTHOR_EMAIL=t@example.org"
                                " GIT_COMMITTER_NAME=T GIT_COMMITTER_EMAIL=t@example.org"
                                " GIT_AUTHOR_DATE=@" +
                                std::string(kWhen) + " GIT_COMMITTER_DATE=@" + kWhen + " sh -c " +
                                quote(line) + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // A setup line that exits non-zero fails the test and prints its output, but the test goes on.
    EXPECT_EQ(::pclose(p), 0) << line << "\n" << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Wraps s in single quotes for the shell. A quote inside closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  static std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  // A repository on branch main with a.txt committed once under the subject "first". The name may
  // hold slashes, as missing parent folders are made too.
  fs::path make_repo(const std::string& name) {
    const fs::path dir = home_.path() / name;
    fs::create_directories(dir);
    sh(dir, "git init -q -b main . && echo a > a.txt && git add a.txt && git commit -qm first");
    return dir;
  }

  std::optional<GitInfo> info(const fs::path& dir) {
    // The space in front and the newline behind make each call check that the worker trims its
    // path.
    return git_info_worker(processes_, " " + dir.string() + "\n");
  }
  std::string json(const fs::path& dir) { return git_info_json(info(dir)); }

  // git_info through vesk-invoke's loop.
  std::string invoke(const fs::path& dir) {
    // One request on one line, the path escaped as JSON; run_invoke must return 0 once the input
    // ends.
    std::istringstream in(R"({"cmd":"git_info","args":{"path":)" + util::json_quote(dir.string()) + "}}\n");
    std::ostringstream out, err;
    EXPECT_EQ(invoke::run_invoke(in, out, err, invoke::InvokeOptions{(home_.path() / "data").string()}), 0)
        << err.str();
    std::string line = out.str();
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  // A PATH holding only `sh` and a git stub with this body.
  std::unique_ptr<ScopedEnv> stub_git(const std::string& body) {
    // A later stub in the same test reuses this folder and overwrites git, so the links below are
    // made only where they are missing. The caller must hold the returned object for as long as
    // the stub should be found.
    const fs::path bin = home_.path() / "stub-bin";
    fs::create_directories(bin);
    if (!fs::exists(bin / "sh")) fs::create_symlink("/bin/sh", bin / "sh");
    // The stub's PATH has nothing but this folder, so a program its body starts, such as sleep,
    // must be linked here. Tools that /bin lacks are left out.
    for (const char* tool : {"sleep", "printf", "echo", "touch"})
      if (!fs::exists(bin / tool) && fs::exists(fs::path("/bin") / tool))
        fs::create_symlink(fs::path("/bin") / tool, bin / tool);
    vesk::testing::write_file(bin / "git", "#!/bin/sh\n" + body);
    ::chmod((bin / "git").c_str(), 0755);
    return std::make_unique<ScopedEnv>("PATH", bin.string());
  }
  std::unique_ptr<ScopedEnv> no_git() {
    // An empty folder as PATH makes the start of git fail, which leaves only what the repository's
    // files tell.
    const fs::path empty = home_.path() / "empty-bin";
    fs::create_directories(empty);
    return std::make_unique<ScopedEnv>("PATH", empty.string());
  }

  vesk::testing::TempDir home_;
  std::string real_path_;
  platform::PosixProcesses processes_;
};

TEST_F(GitInfoTest, CleanCloneThreeAheadThroughInvoke) {
  const fs::path origin = home_.path() / "origin.git";
  // Cloning an empty repository prints a warning, which is dropped here. The bare origin gives the
  // clone both a remote URL and something to be ahead of.
  sh(home_.path(), "git init -q --bare -b main origin.git && git clone -q origin.git work 2>/dev/null");
  const fs::path work = home_.path() / "work";
  sh(work,
     "echo 1 > f && git add f && git commit -qm c0 && git push -q origin main && git branch -q -u "
     "origin/main");
  sh(work, "for i in 1 2 3; do echo $i >> f; git commit -qam c$i; done");
  // The short hash is asked of git, which chooses its length itself; the answer without git
  // further down is cut to 7 characters.
  const std::string hash = sh(work, "git log -1 --format=%h");
  EXPECT_EQ(invoke(work),
            R"({"ok":{"branch":"main","dirty":0,"ahead":3,"behind":0,"lastCommit":{"hashShort":")" + hash +
                R"(","subject":"c3","whenMs":1700000000000},"remoteUrl":)" +
                util::json_quote(origin.string()) + "}}");

  // Without git: what the files say.
  const std::string full = sh(work, "git rev-parse HEAD");
  // Held to the end of the test. The counts must now be null rather than 0, since nobody has
  // counted.
  auto hide = no_git();
  EXPECT_EQ(invoke(work),
            R"({"ok":{"branch":"main","dirty":null,"ahead":null,"behind":null,"lastCommit":{"hashShort":")" +
                full.substr(0, 7) + R"(","subject":null,"whenMs":null},"remoteUrl":)" +
                util::json_quote(origin.string()) + "}}");
}

TEST_F(GitInfoTest, WorkingStateAndBranchForms) {
  const fs::path repo = make_repo("repo");
  // The staged rename touches two paths but is one status entry, and the untracked file is the
  // second.
  sh(repo, "git mv a.txt b.txt && echo new > untracked.txt");
  auto got = info(repo);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->branch, "main");
  EXPECT_EQ(got->dirty, 2u);  // the rename and the untracked file
  EXPECT_FALSE(got->ahead);   // no upstream
  EXPECT_FALSE(got->behind);
  EXPECT_FALSE(got->remote_url);
  ASSERT_TRUE(got->last_commit);
  EXPECT_EQ(got->last_commit->subject, "first");

  // A linked worktree reads HEAD from its own git folder, the rest from the common one.
  sh(repo,
     "git config remote.origin.url https://example.org/r.git && git worktree add -q -b feature/x ../wt");
  const fs::path wt = home_.path() / "wt";
  got = info(wt);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->branch, "feature/x");
  // A worktree has its own index and files, so the rename still staged in the main one does not
  // count here.
  EXPECT_EQ(got->dirty, 0u);
  EXPECT_EQ(got->remote_url, "https://example.org/r.git");
  {
    auto hide = no_git();
    got = info(wt);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->branch, "feature/x");
    ASSERT_TRUE(got->last_commit);
    // HEAD in the worktree's own git folder names feature/x, while the file of that branch lies in
    // the common folder; the fallback has to join the two.
    EXPECT_EQ(got->last_commit->hash_short, sh(repo, "git rev-parse HEAD").substr(0, 7));
  }

  // Detached: no branch, the commit from git's log.
  sh(repo, "git commit -qm second && git checkout -q --detach");
  // This commits the rename staged above, then leaves HEAD holding a bare hash instead of a branch
  // name.
  got = info(repo);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->branch, std::nullopt);
  EXPECT_EQ(got->last_commit->subject, "second");
  EXPECT_EQ(got->last_commit->when_ms, 1'700'000'000'000);

  // Not repositories.
  fs::create_directories(home_.path() / "plain" / ".git");
  // An empty .git folder does not make a repository, and a path that does not exist gives the same
  // answer without an error.
  EXPECT_EQ(json(home_.path() / "plain"), "null");
  EXPECT_EQ(json(home_.path() / "nowhere"), "null");
}

// A project in a subfolder of a repository (a package of a monorepo) shows the repository's state;
// the search upwards never looks into the home folder's parent.
TEST_F(GitInfoTest, ASubfolderFindsItsRepositoryUpwards) {
  const fs::path mono = make_repo("home/code/mono");
  const fs::path package = mono / "packages" / "app";
  fs::create_directories(package);
  // Git reports the wholly untracked packages folder as one entry, hence the dirty count of 1.
  sh(package, "echo x > new.txt");
  const std::string hash = sh(mono, "git log -1 --format=%h");
  EXPECT_EQ(invoke(package), R"({"ok":{"branch":"main","dirty":1,"ahead":null,"behind":null,"lastCommit":{"hashShort":")" +
                                 hash + R"(","subject":"first","whenMs":1700000000000},"remoteUrl":null}})");
  // Through a link to the subfolder too: the search walks the physical path.
  fs::create_directory_symlink(package, home_.path() / "home" / "linked-app");
  // The link's own parent folders hold no repository; mono is found only after the link is
  // resolved.
  EXPECT_EQ(info(home_.path() / "home" / "linked-app")->branch, "main");

  // HOME is <tmp>/home: a repository in <tmp> is beyond the search.
  sh(home_.path(), "git init -q -b main .");
  fs::create_directories(home_.path() / "home" / "loose" / "deep");
  EXPECT_EQ(json(home_.path() / "home" / "loose" / "deep"), "null");
  // The same folder is asked twice. With the home folder given, the search stops before <tmp>;
  // without it, the repository there is found, so it is the home limit that made the first answer
  // empty. The expected root is canonical because the search returns the physical path.
  EXPECT_EQ(repository_root((home_.path() / "home" / "loose").string(), (home_.path() / "home").string()), std::nullopt);
  EXPECT_EQ(repository_root((home_.path() / "home" / "loose").string(), std::nullopt), fs::canonical(home_.path()).string());
}

TEST_F(GitInfoTest, PackedRefsWithoutGit) {
  const fs::path repo = make_repo("packed");
  // Packing moves the branch into packed-refs, and the loose file is removed in case it is still
  // there. The annotated tag adds a line starting with "^", which holds the tagged commit and
  // names no ref.
  sh(repo, "git tag -a v1 -m tag && git pack-refs --all && rm -f .git/refs/heads/main");
  // Checks the fixture: without such a line the reader would not be tested against it.
  ASSERT_NE(vesk::testing::read_file(repo / ".git" / "packed-refs").find("\n^"), std::string::npos);
  const std::string full = sh(repo, "git rev-parse HEAD");
  auto hide = no_git();
  auto got = info(repo);
  ASSERT_TRUE(got);
  ASSERT_TRUE(got->last_commit);
  EXPECT_EQ(got->last_commit->hash_short, full.substr(0, 7));
}

TEST_F(GitInfoTest, HeadsThatLeaveTheRepositoryOrLoopGiveNoFallback) {
  const fs::path repo = make_repo("tricky");
  // A well-formed hash outside the repository. From tricky/.git, ../../x leads exactly here, so a
  // reader that followed either of the first two heads would report 1234567.
  vesk::testing::write_file(home_.path() / "x", "1234567890abcdef1234567890abcdef12345678\n");
  auto hide = no_git();
  for (const std::string& head : std::vector<std::string>{
           "ref: ../../x", "ref: " + (home_.path() / "x").string(), "ref: refs/heads/loop"}) {
    SCOPED_TRACE(head);
    // The two refs name each other, so following them without a bound would never end. Only the
    // third head uses them.
    vesk::testing::write_file(repo / ".git" / "refs/heads/loop", "ref: refs/heads/loop2");
    vesk::testing::write_file(repo / ".git" / "refs/heads/loop2", "ref: refs/heads/loop");
    vesk::testing::write_file(repo / ".git" / "HEAD", head + "\n");
    auto got = info(repo);
    // The folder still counts as a repository; only the commit is missing.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->last_commit, std::nullopt);
  }
}

TEST_F(GitInfoTest, ReadingNeverRunsTheFoldersFsmonitor) {
  const fs::path repo = make_repo("monitored");
  const fs::path marker = home_.path() / "marker";
  const fs::path hook = home_.path() / "hook.sh";
  vesk::testing::write_file(hook, "#!/bin/sh\ntouch " + marker.string() + "\n");
  ::chmod(hook.c_str(), 0755);
  sh(repo, "git config core.fsmonitor " + quote(hook.string()));
  sh(repo, "git status >/dev/null");
  // Without this check, a hook that never works would let the test pass for the wrong reason.
  ASSERT_TRUE(fs::exists(marker));  // plain git runs it
  fs::remove(marker);
  auto got = info(repo);
  ASSERT_TRUE(got);
  // A count of 0 rather than none shows that status did run, with the monitor switched off.
  EXPECT_EQ(got->dirty, 0u);
  EXPECT_FALSE(fs::exists(marker));
}

// Repositories whose own configuration names a program that a plain `git status` runs: a clean
// filter, a long-running filter process, a filter inside a submodule, and a partial clone whose
// missing HEAD commit starts a fetch through the configured ssh command. Plain git runs each (the
// fixture is real); reading the folder never does.
TEST_F(GitInfoTest, HostileRepositoriesNeverRunTheirPrograms) {
  const fs::path marker = home_.path() / "marker";
  // The cat passes the content through unchanged, so a clean filter leaves its mark without making
  // the file differ.
  const std::string touch = quote("touch " + marker.string() + "; cat");
  // Assigns filter x to every path. The cases commit this before they configure the driver, so the
  // setup itself runs no filter.
  const std::string attrs = "printf '* filter=x\\n' > .gitattributes && git add .gitattributes && git commit -qm attrs";
  struct Case {
    const char* what;
    std::string setup;
    std::string touched;  // a tracked file whose time changes, so that status compares its content
    bool counted;         // a dirty count is still given
  };
  const std::vector<Case> cases = {
      {"clean filter", attrs + " && git config filter.x.clean " + touch, "a.txt", true},
      {"filter process", attrs + " && git config filter.x.process " + touch + " && git config filter.x.required true",
       "a.txt", true},
      {"filter in a submodule",
       "git init -q -b main ../sub-src && cd ../sub-src && echo s > s.txt && " + attrs +
           " && git add s.txt && git commit -qm s && cd - >/dev/null && "
           "git -c protocol.file.allow=always submodule add -q ../sub-src sub && git commit -qm sub && "
           "git -C sub config filter.x.clean " +
           touch,
       "sub/s.txt", true},
      {"lazy fetch of a partial clone",
       "git config core.repositoryformatversion 1 && git config extensions.partialClone origin && "
       "git config remote.origin.url ssh://git.example/r && git config remote.origin.promisor true && "
       "git config core.sshCommand " +
           quote("touch " + marker.string() + "; false") +
           " && echo 0123456789abcdef0123456789abcdef01234567 > .git/refs/heads/main",
       "", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path repo = make_repo("hostile" + std::to_string(++n));
    sh(repo, c.setup);
    // A new modification time no longer matches the index, so git has to compare the content, and
    // that is what starts a clean filter. The partial clone needs no such file.
    const auto touch_file = [&](const char* when) {
      if (!c.touched.empty()) sh(repo, "touch -d " + std::string(when) + " " + c.touched);
    };
    touch_file("@1");
    // Status fails in the partial clone, whose HEAD commit is missing; the closing true keeps sh()
    // from reporting that as a broken setup.
    sh(repo, "git status >/dev/null 2>&1; true");
    ASSERT_TRUE(fs::exists(marker));  // plain git runs it
    fs::remove(marker);
    // The first status may have stored time 1 in the index, after which the file would look
    // unchanged and no filter would be tried. Time 2 forces the comparison again.
    touch_file("@2");  // that status wrote the index anew
    auto got = info(repo);
    ASSERT_TRUE(got);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(got->branch, "main");
    ASSERT_TRUE(got->last_commit);
    if (c.counted) {
      EXPECT_EQ(got->dirty, 0u);
      // Case 3, the submodule, ends with a commit called "sub"; the other counted cases end with
      // "attrs".
      EXPECT_EQ(got->last_commit->subject, std::optional<std::string>(n == 3 ? "sub" : "attrs"));
    } else {
      EXPECT_EQ(got->dirty, std::nullopt);
      // No git ran, so the hash is the first 7 characters of what the setup wrote into
      // refs/heads/main.
      EXPECT_EQ(got->last_commit->hash_short, "0123456");
    }
  }
}

TEST(GitReadPlan, SwitchesEveryDefinedFilterOffAndSkipsPartialClones) {
  using namespace std::string_literals;
  // Each entry is a key, a newline, the value and a zero byte, so the literal needs the s suffix
  // to keep its zeros. A driver's name runs from the first dot to the last, which makes My.Driver
  // one name, while filter.clean has none. A promisor set to false does not mark a partial clone.
  const auto plan = plan_git_reads(
      "core.bare\nfalse\0filter.lfs.clean\ngit-lfs clean -- %f\0filter.lfs.process\ngit-lfs filter-process\0"
      "filter.My.Driver.smudge\nx\0filter.lfs.required\ntrue\0filter.clean\nnot a driver\0"
      "remote.origin.promisor\nfalse\0"s);
  EXPECT_TRUE(plan.run_status);
  EXPECT_TRUE(plan.run_log);
  // Each driver gets one group of four settings, however many of its keys are listed: lfs appears
  // three times and is switched off once. Required must become false as well, because git treats a
  // required filter without a command as an error.
  EXPECT_EQ(plan.status_config,
            (std::vector<std::string>{"-c", "filter.lfs.clean=", "-c", "filter.lfs.smudge=", "-c",
                                      "filter.lfs.process=", "-c", "filter.lfs.required=false", "-c",
                                      "filter.My.Driver.clean=", "-c", "filter.My.Driver.smudge=", "-c",
                                      "filter.My.Driver.process=", "-c", "filter.My.Driver.required=false"}));

  // A name that "-c" can't carry, or more drivers than any repository has: no status, the log still.
  std::string many;
  for (int i = 0; i < 65; ++i) many += "filter.f" + std::to_string(i) + ".clean\nx"s + '\0';
  // Git splits a "-c" argument at its first equals sign, so filter.a=b.clean= would set filter.a
  // and leave the driver on.
  for (const std::string& listing : {"filter.a=b.clean\nx"s, many}) {
    const auto refused = plan_git_reads(listing);
    EXPECT_FALSE(refused.run_status);
    EXPECT_TRUE(refused.run_log);
  }
  // A partial clone reads missing objects by fetching: no git run at all.
  for (const std::string& listing : {"extensions.partialclone\norigin"s, "remote.up.promisor\ntrue"s,
                                     "remote.up.promisor"s, "remote.up.promisor\nYes"s}) {
    SCOPED_TRACE(listing);
    // A key with no value counts as true, and so does "Yes" whatever its case.
    const auto refused = plan_git_reads(listing);
    EXPECT_FALSE(refused.run_status);
    EXPECT_FALSE(refused.run_log);
  }
}

TEST_F(GitInfoTest, RecordingStubSeesTheOptionsOnEveryRun) {
  const fs::path repo = make_repo("recorded");
  const fs::path log = home_.path() / "runs.log";
  // These three would lead git to another repository if they reached it.
  ScopedEnv git_dir("GIT_DIR", "/elsewhere/.git");
  ScopedEnv work_tree("GIT_WORK_TREE", "/elsewhere");
  ScopedEnv index("GIT_INDEX_FILE", "/elsewhere/index");
  // Writes one line per run with its arguments and environment. An unset variable prints as
  // nothing, so "env= " means all three are gone. Nothing goes to standard output, so the
  // configuration reads as empty and both later runs are allowed.
  auto stub = stub_git("echo \"$* env=${GIT_DIR-}${GIT_WORK_TREE-}${GIT_INDEX_FILE-} lazy=${GIT_NO_LAZY_FETCH-}\" >> " +
                       log.string() + "\n");
  ASSERT_TRUE(info(repo));
  const std::string prefix = "-c core.fsmonitor=false -c log.showSignature=false --no-optional-locks -C " + repo.string();
  // The order matters: the configuration is read first because it decides whether status and log
  // may run.
  EXPECT_EQ(vesk::testing::read_file(log), prefix + " config -z --list env= lazy=1\n" + prefix +
                                               " status --porcelain=v2 --branch --ignore-submodules=all env= lazy=1\n" +
                                               prefix + " log -1 --format=%h%x00%s%x00%ct env= lazy=1\n");
}

TEST_F(GitInfoTest, FailingAndOddStubs) {
  const fs::path repo = make_repo("stubbed");
  const std::string full = sh(repo, "git rev-parse HEAD");
  {
    // The printed line is valid, but the exit code of 1 discards it, and the hash comes from the
    // files.
    auto stub = stub_git("echo '# branch.head main'; exit 1\n");
    auto got = info(repo);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->dirty);
    EXPECT_EQ(got->last_commit->hash_short, full.substr(0, 7));
    EXPECT_EQ(got->last_commit->subject, std::nullopt);
  }
  {
    // Seven arguments come before the subcommand: two "-c" pairs, --no-optional-locks, -C and the
    // folder. That makes it $8, as long as no filter settings are put in front. The config run
    // matches no branch and answers with nothing.
    auto stub = stub_git(
        "case \"$8\" in status) printf '# branch.head topic\\n# branch.ab +1 -2\\n1 .M x\\n';;"
        " log) printf 'abc1234\\000subject\\000noon\\n';; esac\n");
    auto got = info(repo);
    ASSERT_TRUE(got);
    // HEAD on disk says main; the branch that status reports wins.
    EXPECT_EQ(got->branch, "topic");
    EXPECT_EQ(got->dirty, 1u);
    EXPECT_EQ(got->ahead, 1u);
    EXPECT_EQ(got->behind, 2u);
    EXPECT_EQ(got->last_commit->hash_short, "abc1234");
    EXPECT_EQ(got->last_commit->subject, "subject");
    // "noon" is not a number, so only the time is dropped and the hash and subject stay.
    EXPECT_EQ(got->last_commit->when_ms, std::nullopt);
  }
}

// Signal 0 only asks whether the process exists. A killed process still exists until its parent
// collects it, and an orphan's new parent may take a moment, hence the polling.
bool gone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;  // only a failure waits it out
  while (std::chrono::steady_clock::now() < deadline) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST_F(GitInfoTest, SleepingGitIsKilledWithItsChildrenAfterThreeSeconds) {
  const fs::path repo = make_repo("slow");
  const fs::path pids = home_.path() / "pids";
  // The config run ends at once, so exactly the status and log runs hang. Each starts a sleep in
  // the background and notes both process ids; wait keeps the shell alive, so killing the shell
  // alone would leave the sleep behind.
  auto stub = stub_git("case \"$8\" in config) exit 0;; esac\nsleep 30 & echo $! >> " + pids.string() +
                       "\necho $$ >> " + pids.string() + "\nwait\n");
  const auto start = std::chrono::steady_clock::now();
  auto got = info(repo);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(got);
  // Two runs of 3 s each make 6 s, with a little slack for the clock.
  EXPECT_GE(took, 5900ms);
  EXPECT_LT(took, 25s) << "a git that was never killed sleeps 30 s";
  EXPECT_FALSE(got->dirty);
  EXPECT_FALSE(got->ahead);
  EXPECT_EQ(got->branch, "main");
  ASSERT_TRUE(got->last_commit);
  EXPECT_EQ(got->last_commit->subject, std::nullopt);  // the fallback
  std::istringstream list(vesk::testing::read_file(pids));
  int count = 0;
  for (pid_t pid; list >> pid; ++count) EXPECT_TRUE(gone(pid)) << pid;
  EXPECT_EQ(count, 4);  // two runs, each a shell and its sleep
  EXPECT_TRUE(testing_stubs::no_zombie_left());
}

}  // namespace
}  // namespace vesk::desktop
