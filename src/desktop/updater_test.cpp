/*
 * Tests the desktop updater from the minisign signature check up to the service that answers in
 * JSON. The Install fixture holds a small program file, a fresh signing key and an in-memory feed,
 * so a manifest and a package can pass through check_for_update and install_update without a
 * network. One test repeats that path over a loopback HTTPS server, and the last drives
 * UpdateService, whose answers come from another thread. Refusals are matched by their exact
 * sentence, since that text is what tells one reason from another. An offer's address must be a
 * key in the feed's map, or the feed answers 404.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/minisign.hpp"
#include "desktop/update_manifest.hpp"
#include "desktop/updater.hpp"
#include <nlohmann/json.hpp>

#include "testing/test_app.hpp"
#include "testing/update_feed.hpp"

namespace vesk::desktop {
namespace {

using testing::base64;
using testing::read_file;
using testing::Signer;
using testing::TempDir;
using testing::write_file;

// Cuts the text at each newline, swaps one line by its zero-based index and joins the lines again.
// The index must name an existing line, and text after the last newline is dropped. In a minisign
// signature, index 1 is the Base64 signature and index 2 the trusted comment.
std::string replace_line(const std::string& text, int index, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines[index] = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// A successful check returns the trusted comment instead of a plain yes, which is why the accepted
// cases compare against comment text.
TEST(Minisign, AcceptsBothFormsAndRefusesEveryChange) {
  TempDir dir;
  Signer signer(dir.path());
  Signer other(dir.path(), "other");
  const auto key = read_minisign_key(signer.public_file());
  ASSERT_TRUE(key) << key.error().text();
  const std::string package = "#!/bin/sh\necho new program\n";
  const std::string hashed = signer.sign(package);
  // The third argument asks for the older signature form, made over the package itself rather than
  // over its hash. Both forms have to pass, so each is checked and then tampered with.
  const std::string legacy = signer.sign(package, "legacy form", true);
  ASSERT_NE(hashed.find("\nRU"), std::string::npos);  // "ED"
  ASSERT_NE(legacy.find("\nRW"), std::string::npos);  // "Ed"

  EXPECT_EQ(verify_minisign(*key, hashed, package).value_or("refused"), "version:0.6.0 platform:linux-x86_64");
  EXPECT_EQ(verify_minisign(*key, legacy, package).value_or("refused"), "legacy form");
  EXPECT_EQ(minisign_trusted_comment(*key, legacy).value_or("refused"), "legacy form");
  std::string flipped = package;
  // Flipping the lowest bit turns the "b" of "/bin" into "c", so the length stays the same and
  // only the signature can notice.
  flipped[3] ^= 1;
  // The changed comment leaves the package and its own signature intact; it fails because minisign
  // signs the trusted comment a second time. In the "three lines" row, rfind starts at size - 2 to
  // step over the final newline, so the cut removes exactly the fourth line.
  const struct {
    const char* what;
    std::string signature;
    std::string content;
    const char* sentence;
  } refused[] = {
      {"a flipped package byte", hashed, flipped, "The update's signature doesn't match."},
      {"a flipped byte, legacy form", legacy, flipped, "The update's signature doesn't match."},
      {"another key", other.sign(package), package, "The update was signed with another key."},
      {"a changed trusted comment", replace_line(hashed, 2, "trusted comment: vesk 9.9.9"), package,
       "The update's signature doesn't match."},
      {"three lines", hashed.substr(0, hashed.rfind('\n', hashed.size() - 2)), package,
       "The update's signature is damaged."},
      {"no Base64", replace_line(hashed, 1, "not base64!"), package, "The update's signature is damaged."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    auto ok = verify_minisign(*key, c.signature, c.content);
    // Stops here on an unexpected success, since error() is only meaningful for a refusal.
    ASSERT_FALSE(ok);
    EXPECT_EQ(ok.error().text(), c.sentence);
  }
  // Four Base64 characters hold only three bytes, so this is readable Base64 that is far too short
  // for a key.
  EXPECT_EQ(read_minisign_key("untrusted comment: x\nAAAA\n").error().text(), "The update key is damaged.");
}

// Each pair is compared once, and sign says where a stands: 1 for newer than b, 0 for equal, -1
// for older. Text that can't be read as a version, such as "x" or "1.0.0-rc..1" with its empty
// identifier, sorts below even 0.0.1. The identifiers of 23 and 24 digits don't fit 64 bits, so
// they need a comparison that can't overflow.
TEST(UpdateManifest, OrdersVersions) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"0.6.0", "0.5.0", 1}, {"1.10.0", "1.9.2", 1}, {"v0.5.0", "0.5.0", 0}, {"0.5", "0.5.0", 0},
               {"0.6.0-beta", "0.6.0", -1}, {"0.6.0-beta.2", "0.6.0-beta.1", 1}, {"x", "0.0.1", -1},
               {"0.5.0.1", "0.5.0", 1},
               // Pre-release identifiers: numbers by value, numbers before words, more after fewer.
               {"1.0.0-rc.10", "1.0.0-rc.9", 1}, {"1.0.0-beta.11", "1.0.0-beta.2", 1},
               {"1.0.0-alpha", "1.0.0-alpha.1", -1}, {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
               {"1.0.0-alpha.beta", "1.0.0-beta", -1}, {"1.0.0-1", "1.0.0-alpha", -1},
               {"1.0.0-rc.99999999999999999999999", "1.0.0-rc.100000000000000000000000", -1},
               {"1.0.0-rc.01", "1.0.0-rc.1", 0}, {"1.0.0-rc.1", "1.0.0", -1},
               // Build metadata orders nothing, even with a "-" in it.
               {"1.0.0+build-5", "1.0.0", 0}, {"1.0.0-rc.1+b.2", "1.0.0-rc.1", 0},
               {"1.0.0-rc..1", "0.0.1", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int got = compare_versions(c.a, c.b);
    // Reduces the result to -1, 0 or 1, because only the sign of compare_versions matters here,
    // not its size.
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
  }
}

TEST(UpdateManifest, ReadsThePlatformsOfferAndRefusesOthers) {
  const std::string good =
      R"({"version":"0.6.0","notes":"Faster","platforms":{"linux-x86_64":{"url":"https://u/p","signature":"s"}}})";
  auto offer = read_update_manifest(good, "linux-x86_64");
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "0.6.0");
  EXPECT_EQ(offer->notes, "Faster");
  EXPECT_EQ(offer->url, "https://u/p");
  // A sound manifest without an entry for the platform gets its own sentence, apart from a damaged
  // one.
  EXPECT_EQ(read_update_manifest(good, "linux-aarch64").error().text(),
            "The update feed has nothing for this computer.");
  // In order: no text, an array instead of an object, an unreadable version, no platforms at all,
  // and a url that isn't a string. The third also has an empty platform list, so it shows that a
  // bad version is reported ahead of a missing platform.
  for (const char* bad : {"", "[]", R"({"version":"new","platforms":{}})", R"({"version":"1.0"})",
                          R"({"version":"1.0","platforms":{"linux-x86_64":{"url":1,"signature":"s"}}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(read_update_manifest(bad, "linux-x86_64").error().text(), "The update feed's answer is damaged.");
  }
}

// A feed served from memory: the manifest at its address, the package at its own.
struct FakeFeed {
  std::map<std::string, std::string> files;
  // Every requested address in order, including those answered with 404, so a test can prove that
  // nothing was fetched.
  std::vector<std::string> asked;
  // The returned function points back at this feed, which must outlive it. Changes to files after
  // the call still take effect, since the map is searched on each request.
  UpdateFetch fetch() {
    return [this](const std::string& url, std::size_t cap, const std::string& too_large,
                  const DownloadEvents& events) -> Result<std::string> {
      asked.push_back(url);
      auto it = files.find(url);
      if (it == files.end()) return fail_message("The update server answered 404.");
      // The size is announced before the cap is checked, so an oversized package still reports a
      // start but no progress.
      if (events.started) events.started(it->second.size());
      if (it->second.size() > cap) return fail_message(too_large);
      // Reports the body in pieces of 100 bytes with the remainder last: 250 bytes give 100, 100
      // and 50.
      for (std::size_t at = 0; at < it->second.size(); at += 100)
        if (events.progress) events.progress(std::min<std::size_t>(100, it->second.size() - at));
      return it->second;
    };
  }
};

// Each test gets its own directory, key and feed, so a program replaced in one test can't be seen
// by another.
class Install : public ::testing::Test {
 protected:
  // Installs version 0.5.0 as an executable file, so 0.6.0 counts as newer and the mode can be
  // checked after a replacement.
  void SetUp() override {
    program = (dir / "vesk-desktop").string();
    write_file(program, "old program");
    ::chmod(program.c_str(), 0755);
    setup.endpoints = {"https://feed/vesk/latest.json"};
    // The setting carries the whole public key file in Base64, not just the key line inside it.
    setup.public_key = base64(signer.public_file());
    setup.platform = "linux-x86_64";
    setup.current_version = "0.5.0";
    setup.program_path = program;
  }
  UpdateOffer offer(const std::string& package, const std::string& signature) {
    return UpdateOffer{"0.6.0", std::nullopt, "https://feed/vesk-0.6.0", signature};
  }
  // The manifest offers `version` with a signature whose trusted comment says `comment`.
  void serve_manifest(const std::string& version, const std::string& comment = "") {
    const std::string signature = signer.sign("pkg", comment.empty() ? testing::release_comment(version) : comment);
    // Replaces the previous manifest, so a loop can serve one case after another from the same
    // feed.
    feed.files[setup.endpoints[0]] =
        nlohmann::json{{"version", version},
                       {"platforms", {{"linux-x86_64", {{"url", "https://feed/pkg"}, {"signature", signature}}}}}}
            .dump();
  }
  // A refused install must leave neither a changed program nor a staged copy beside it.
  void expect_untouched() {
    EXPECT_EQ(read_file(program), "old program");
    EXPECT_FALSE(std::filesystem::exists(staged_update_path(program)));
  }

  // Declared before signer, because members are built in this order and the signer writes into
  // this directory.
  TempDir dir;
  Signer signer{dir.path()};
  std::string program;
  UpdaterSetup setup;
  FakeFeed feed;
};

TEST_F(Install, OffersOnlyANewerVersion) {
  // The same version and an older one are successful checks with an empty answer, not errors.
  for (const auto& [version, offered] : std::vector<std::pair<std::string, bool>>{{"0.6.0", true}, {"0.5.0", false}, {"0.4.9", false}}) {
    SCOPED_TRACE(version);
    serve_manifest(version);
    auto got = check_for_update(setup, feed.fetch());
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_EQ(got->has_value(), offered);
  }
  // A build without a feed has nothing newer, which is no failure.
  setup.endpoints.clear();
  // Drops the addresses recorded by the loop above, so the last expectation sees only requests
  // made without an endpoint.
  feed.asked.clear();
  auto feedless = check_for_update(setup, feed.fetch());
  ASSERT_TRUE(feedless) << feedless.error().text();
  EXPECT_FALSE(feedless->has_value());
  EXPECT_TRUE(feed.asked.empty());
}

// The manifest is unsigned: whatever it claims, only the signature's trusted comment says what the
// package is, and the check refuses a mismatch before offering anything.
TEST_F(Install, TheSignedCommentMustNameTheOfferedReleaseForThisPlatform) {
  // Every signature here is made with the right key, so only the words in the comment can cause
  // the refusal. Two version fields are refused even though one of them matches the offer, because
  // the comment then doesn't settle which release it means.
  const struct {
    const char* what;
    std::string offered;
    std::string comment;
    const char* sentence;
  } cases[] = {
      {"an older build offered as newer", "9.9.9", testing::release_comment("0.4.0"),
       "The update's signature is for another version."},
      {"another platform's build", "0.6.0", testing::release_comment("0.6.0", "linux-aarch64"),
       "The update's signature is for another computer."},
      {"a comment without the version", "0.6.0", "platform:linux-x86_64",
       "The update's signature doesn't say which version it holds."},
      {"a comment naming two versions", "0.6.0", "version:0.6.0 version:0.4.0 platform:linux-x86_64",
       "The update's signature doesn't say which version it holds."},
      {"minisign's default comment", "0.6.0", "timestamp:1700000000\tfile:vesk-0.6.0",
       "The update's signature doesn't say which version it holds."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    serve_manifest(c.offered, c.comment);
    auto got = check_for_update(setup, feed.fetch());
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), c.sentence);
  }
  // Other fields beside the two are fine, tabs as well as spaces.
  serve_manifest("0.6.0", "timestamp:1700000000\tversion:0.6.0 platform:linux-x86_64\tfile:vesk");
  auto got = check_for_update(setup, feed.fetch());
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_TRUE(got->has_value());
}

// Here the offer goes straight to install_update, which shows that it repeats the version checks
// itself and doesn't count on an earlier check_for_update.
TEST_F(Install, NeverInstallsAnotherReleaseThanTheSignatureNames) {
  const std::string old_build = "the real 0.4.0";
  // The package is really there, so a missing file can't be the cause of a refusal.
  feed.files["https://feed/vesk-0.6.0"] = old_build;
  // The first offer disagrees with its signature. The other two agree with theirs and fail only
  // against the running 0.5.0, once as older and once as equal.
  const struct {
    const char* what;
    UpdateOffer offer;
    const char* sentence;
  } cases[] = {
      {"the real 0.4.0 offered as 9.9.9",
       {"9.9.9", std::nullopt, "https://feed/vesk-0.6.0", signer.sign(old_build, testing::release_comment("0.4.0"))},
       "The update's signature is for another version."},
      {"the real 0.4.0 offered as itself",
       {"0.4.0", std::nullopt, "https://feed/vesk-0.6.0", signer.sign(old_build, testing::release_comment("0.4.0"))},
       "The update isn't newer than this Vesk."},
      {"the running version again",
       {"0.5.0", std::nullopt, "https://feed/vesk-0.6.0", signer.sign(old_build, testing::release_comment("0.5.0"))},
       "The update isn't newer than this Vesk."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the list afresh for each case, so the check below speaks for this install alone.
    feed.asked.clear();
    auto ok = install_update(setup, c.offer, feed.fetch(), DownloadEvents{}, nullptr);
    ASSERT_FALSE(ok);
    EXPECT_EQ(ok.error().text(), c.sentence);
    EXPECT_TRUE(feed.asked.empty());  // refused before the download
    expect_untouched();
  }
}

TEST_F(Install, ReplacesTheProgramKeepingItsModeAndReportsProgress) {
  const std::string package(1000, 'p');
  feed.files["https://feed/vesk-0.6.0"] = package;
  // Stays empty unless the start event arrives, so a missing event can't pass for a size of zero.
  std::optional<std::uint64_t> announced;
  std::size_t received = 0;
  int finished = 0;
  DownloadEvents events{[&](std::optional<std::uint64_t> n) { announced = n; }, [&](std::size_t n) { received += n; }};
  auto ok = install_update(setup, offer(package, signer.sign(package)), feed.fetch(), events, [&] { ++finished; });
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(read_file(program), package);
  EXPECT_EQ(announced, 1000u);
  // Ten pieces of 100 bytes have to add up to the announced size.
  EXPECT_EQ(received, 1000u);
  EXPECT_EQ(finished, 1);
  struct stat st{};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  // The mask drops the file type bits. A replacement without the execute bits would leave a
  // program that can't be started.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_FALSE(std::filesystem::exists(staged_update_path(program)));
}

TEST_F(Install, EveryRefusalLeavesTheOldProgramAndNothingStaged) {
  const std::string package = "new program";
  std::string flipped = package;
  // Changes "new" to "oew" without changing the length.
  flipped[0] ^= 1;
  // A directory of its own keeps the second key pair from overwriting the fixture's key files.
  TempDir other_dir;
  Signer other(other_dir.path());
  // The package is 11 bytes long, so a cap of 1 << 20 never matters and a cap of 4 is certain to
  // refuse it.
  const struct {
    const char* what;
    std::string served;
    std::string signature;
    std::size_t cap;
    const char* sentence;
  } cases[] = {
      {"a flipped package byte", flipped, signer.sign(package), 1 << 20, "The update's signature doesn't match."},
      {"another key", package, other.sign(package), 1 << 20, "The update was signed with another key."},
      {"a changed trusted comment", package, replace_line(signer.sign(package), 2, "trusted comment: other"), 1 << 20,
       "The update's signature doesn't match."},
      {"an oversized package", package, signer.sign(package), 4, "The update is larger than Vesk accepts."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    feed.files["https://feed/vesk-0.6.0"] = c.served;
    // Set for every case, because setup keeps its value from one round to the next.
    setup.package_cap = c.cap;
    auto ok = install_update(setup, offer(c.served, c.signature), feed.fetch(), DownloadEvents{}, nullptr);
    ASSERT_FALSE(ok);
    EXPECT_EQ(ok.error().text(), c.sentence);
    expect_untouched();
  }
  // The cap is still 4 from the last case, yet the key's sentence is expected, so a damaged key
  // has to be refused before the size is.
  setup.public_key = "not a key";
  EXPECT_EQ(install_update(setup, offer(package, signer.sign(package)), feed.fetch(), DownloadEvents{}, nullptr)
                .error()
                .text(),
            "The update key is damaged.");
  expect_untouched();
}

}  // namespace
}  // namespace vesk::desktop

// The whole path over a real HTTPS server on 127.0.0.1: manifest, package, progress, replace.
#include "desktop/update_fetch.hpp"

namespace vesk::desktop {
namespace {

TEST(UpdateFeedOverHttps, OffersDownloadsAndInstallsFromALoopbackFeed) {
  TempDir dir;
  testing::LoopbackUpdateFeed feed(dir.path());
  // A machine where the loopback server can't start skips the test instead of failing it.
  if (!feed.error().empty()) GTEST_SKIP() << feed.error();
  // Over 300000 bytes, so the body arrives in more than one piece and progress can be seen to
  // repeat.
  const std::string package = "#!/bin/sh\necho 0.6.0\n" + std::string(300000, '#') + "\n";
  feed.publish("0.6.0", package, "Faster lists");

  const std::string program = (dir / "vesk-desktop").string();
  testing::write_file(program, "old program");
  UpdaterSetup setup = feed.setup(program, "0.5.0");

  auto offer = check_for_update(setup, feed.fetch());
  ASSERT_TRUE(offer) << offer.error().text();
  // The check may succeed with nothing to offer, so this has to hold before the offer is
  // dereferenced below.
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->notes, "Faster lists");

  std::size_t received = 0;
  int chunks = 0;
  // The start callback is left empty, which the download has to tolerate.
  DownloadEvents events{nullptr, [&](std::size_t n) {
                          received += n;
                          ++chunks;
                        }};
  auto ok = install_update(setup, **offer, feed.fetch(), events, nullptr);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(read_file(program), package);
  EXPECT_EQ(received, package.size());
  EXPECT_GT(chunks, 1);

  // The production rule never reaches a loopback server, and an oversized package is refused.
  auto production = https_update_fetch(feed.transport(), feed.resolver(), kPublicOnly);
  EXPECT_EQ(check_for_update(setup, production).error().text(), "Couldn't reach the update server.");
  setup.package_cap = 1000;
  // The install above replaced the file. Putting the old text back lets the last line show that
  // the refused install didn't touch it.
  testing::write_file(program, "old program");
  EXPECT_EQ(install_update(setup, **offer, feed.fetch(), DownloadEvents{}, nullptr).error().text(),
            "The update is larger than Vesk accepts.");
  EXPECT_EQ(read_file(program), "old program");
}

}  // namespace
}  // namespace vesk::desktop

#include <condition_variable>

#include "desktop/update_service.hpp"

namespace vesk::desktop {
namespace {

// Waits for the service's answer, which comes from a thread of its own.
struct Answer {
  // Guards got, which the service's thread writes and the test's thread reads.
  std::mutex mu;
  std::condition_variable cv;
  std::optional<std::pair<bool, std::string>> got;
  // The callback keeps a pointer to this object, so the Answer must stay alive until the service
  // has called it.
  UpdateService::Done done() {
    return [this](bool ok, std::string body) {
      std::lock_guard<std::mutex> hold(mu);
      got.emplace(ok, std::move(body));
      cv.notify_all();
    };
  }
  std::pair<bool, std::string> wait() {
    std::unique_lock<std::mutex> hold(mu);
    // The condition is tested before sleeping, so an answer that came early isn't missed and a
    // false wake-up doesn't count. After ten seconds the test gets "no answer" and fails instead
    // of hanging.
    cv.wait_for(hold, std::chrono::seconds(10), [&] { return got.has_value(); });
    return got.value_or(std::pair<bool, std::string>{false, "no answer"});
  }
};

TEST_F(Install, TheServiceOffersThenInstallsWithProgressEvents) {
  const std::string package(250, 'n');
  // Written out rather than made by serve_manifest, because this install needs a signature over
  // the real package bytes.
  feed.files[setup.endpoints[0]] =
      nlohmann::json{{"version", "0.6.0"},
                     {"platforms", {{"linux-x86_64", {{"url", "https://feed/pkg"}, {"signature", signer.sign(package)}}}}}}
          .dump();
  feed.files["https://feed/pkg"] = package;
  UpdateService service(setup, feed.fetch());

  Answer refused;
  // No check has run yet, so the service holds no offer. The refusal is a JSON string, hence the
  // quotes inside the expected text.
  service.install([](std::string) {}, refused.done());
  EXPECT_EQ(refused.wait(), (std::pair<bool, std::string>{false, "\"There's no update to install.\""}));

  Answer offered;
  service.check(offered.done());
  // The manifest has no notes, which the answer shows as null instead of leaving the field out.
  EXPECT_EQ(offered.wait(), (std::pair<bool, std::string>{true, R"({"version":"0.6.0","notes":null})"}));

  std::vector<std::string> events;
  // The event callback runs outside the test's thread, so both sides take this lock around the
  // list.
  std::mutex events_mu;
  Answer installed;
  service.install(
      [&](std::string payload) {
        std::lock_guard<std::mutex> hold(events_mu);
        events.push_back(std::move(payload));
      },
      installed.done());
  EXPECT_EQ(installed.wait(), (std::pair<bool, std::string>{true, "null"}));
  EXPECT_EQ(read_file(program), package);
  std::lock_guard<std::mutex> hold(events_mu);
  // The 250 bytes come as 100, 100 and 50 between one start and one finish, and all five events
  // are in the list once the install has answered.
  EXPECT_EQ(events, (std::vector<std::string>{R"({"event":"Started","contentLength":250})",
                                              R"({"event":"Progress","chunkLength":100})",
                                              R"({"event":"Progress","chunkLength":100})",
                                              R"({"event":"Progress","chunkLength":50})", R"({"event":"Finished"})"}));
}

}  // namespace
}  // namespace vesk::desktop
