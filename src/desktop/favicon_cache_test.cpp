/*
 * Runs favicon_worker against a scripted transport and resolver and a temporary folder, then
 * checks the data URL returned, the requests made and the files left behind. The worker never sees
 * a clock of the tests' own: freshness is steered by changing file times on disk. One fixture
 * covers the plainly named cache and a second the keyed, sealed one, including the switch from one
 * to the other. The last test drives a whole app to see which keys its security state yields.
 * Hosts with no scripted answer serve as failing sites.
 */
#include "desktop/favicon_cache.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <thread>

#include "lockbox/app_lock_fixture.hpp"
#include "testing/fake_https.hpp"
#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The s suffix keeps the embedded NUL bytes; as a plain C string this would end at length zero.
// The first four bytes, 00 00 01 00, are what the type sniffing matches.
const std::string kIco = "\0\0\1\0\1\0icon-bytes"s;
const std::string kPng = "\x89PNG\r\n\x1a\nnew-png"s;

// Sets a file's modification time to now + `offset_s` seconds.
void set_age(const fs::path& p, std::int64_t offset_s) {
  // Starts from the real current time, so an offset of -86,401 gives a file just over a day old
  // and +3600 one that lies an hour ahead.
  timeval now{};
  ::gettimeofday(&now, nullptr);
  timeval times[2] = {now, now};
  times[0].tv_sec += offset_s;
  times[1].tv_sec += offset_s;
  ASSERT_EQ(::utimes(p.c_str(), times), 0);
}

class IconCache : public ::testing::Test {
 protected:
  fs::path cache() const { return dir_ / "favicons"; }
  // Builds the path through host_key, so a test can plant a file exactly where the worker will
  // look for it.
  fs::path file(const std::string& host, const std::string& ext) const {
    return cache() / (host_key(host) + ext);
  }
  std::optional<std::string> get(const std::string& host) {
    return favicon_worker(cache(), host, fake_.context);
  }
  // Assigning replaces an earlier script for the same URL, which lets a test change a site's
  // answer between two calls.
  void answer(const std::string& url, testing::ScriptedResponse r) {
    fake_.transport.responses[url] = std::move(r);
  }
  std::size_t requests() { return fake_.transport.seen().size(); }
  static std::string data(const std::string& mime, const std::string& base64) {
    return "data:" + mime + ";base64," + base64;
  }
  testing::TempDir dir_;
  testing::FakeFetch fake_;
};

// Pins the key to a fixed digest, since a change in the hash would leave icons already on disk
// unfound.
TEST_F(IconCache, HostKeyIsTheSha256OfTheName) {
  EXPECT_EQ(host_key("example.com"), "a379a6f6eeafb9a55e378c118034e2751e682fab9f2d30ab13d2125586ce1947");
}

TEST_F(IconCache, FetchesFaviconIcoAndStoresIt) {
  answer("https://site.example/favicon.ico", {200, {}, {}, kIco});  // served as text/plain: kept anyway
  // The 16 bytes of kIco become 24 Base64 characters, the last two of them padding. The MIME type
  // comes from the leading bytes.
  EXPECT_EQ(get("site.example"), data("image/x-icon", "AAABAAEAaWNvbi1ieXRlcw=="));
  EXPECT_EQ(testing::read_file(file("site.example", ".icon")), kIco);
  EXPECT_FALSE(fs::exists(file("site.example", ".miss")));
  // A leftover temporary file would mean that storing the icon did not finish its work on the
  // folder.
  for (const auto& entry : fs::directory_iterator(cache())) EXPECT_NE(entry.path().extension(), ".tmp");
  // Fresh now: answered without a request.
  EXPECT_EQ(get("site.example"), data("image/x-icon", "AAABAAEAaWNvbi1ieXRlcw=="));
  EXPECT_EQ(requests(), 1u);
}

// Walks the fallback path: /favicon.ico has no answer, the home page redirects to another host,
// and the relative link must resolve against the final address, not the first. It also needs the
// rel words matched without regard to case, the stylesheet passed over, and "&amp;" in the href
// turned into "&".
TEST_F(IconCache, HomePageLinksWhenThereIsNoFaviconIco) {
  answer("https://site.example/", {301, "https://www.site.example/home/"});
  answer("https://www.site.example/home/", {200,
                                            {},
                                            {},
                                            "<HEAD><link rel=stylesheet href=a.css><LINK REL=\"Shortcut "
                                            "Icon\" HREF=\"i.png?a=1&amp;b=2\"></HEAD>"});
  answer("https://www.site.example/home/i.png?a=1&b=2", {200, {}, {}, kPng});
  ASSERT_TRUE(get("site.example"));
  EXPECT_EQ(fake_.transport.seen().back(), "https://www.site.example/home/i.png?a=1&b=2");
}

TEST_F(IconCache, SvgIsNeverAnIconAndTheFifthLinkIsNeverTried) {
  std::string head = "<head>";
  for (int i = 1; i <= 5; ++i) head += "<link rel=icon href=/i" + std::to_string(i) + ".svg>";
  answer("https://site.example/", {200, {}, {}, head + "</head>"});
  for (int i = 1; i <= 5; ++i)
    answer("https://site.example/i" + std::to_string(i) + ".svg", {200, {}, {}, "<svg/>"});
  // Overwrites the fifth SVG with a real PNG. Trying one link too many would then produce an icon
  // and fail the test, rather than pass unnoticed.
  answer("https://site.example/i5.svg", {200, {}, {}, kPng});
  EXPECT_EQ(get("site.example"), std::nullopt);
  const auto seen = fake_.transport.seen();
  EXPECT_EQ(seen.size(), 6u);  // favicon.ico, the page, four links
  EXPECT_EQ(seen.back(), "https://site.example/i4.svg");
  EXPECT_EQ(testing::read_file(file("site.example", ".miss")), "unavailable");
}

// Takes one host through the states of its two files. An icon counts as fresh for 2,592,000
// seconds (30 days) and a miss for 86,400 (one day), and each age set here lies one second past
// its limit.
TEST_F(IconCache, MissesAndStaleIcons) {
  // A fresh failure: null with no request.
  EXPECT_EQ(get("none.example"), std::nullopt);
  // The count is taken after the first failure, because a failing host costs more than one
  // request: the icon address and then the home page.
  const std::size_t first = requests();
  EXPECT_EQ(get("none.example"), std::nullopt);
  EXPECT_EQ(requests(), first);

  // A stale icon with a fresh miss is served with no request.
  testing::write_file(file("stale.example", ".icon"), kIco);
  set_age(file("stale.example", ".icon"), -2'592'001);
  testing::write_file(file("stale.example", ".miss"), "unavailable");
  const std::size_t before = requests();
  // The miss holds back the request but does not hide the old picture: an outdated icon is
  // preferred to none.
  EXPECT_EQ(get("stale.example"), data("image/x-icon", "AAABAAEAaWNvbi1ieXRlcw=="));
  EXPECT_EQ(requests(), before);

  // A stale miss fetches again; failing, the stale icon is served and the miss renewed.
  set_age(file("stale.example", ".miss"), -86'401);
  EXPECT_EQ(get("stale.example"), data("image/x-icon", "AAABAAEAaWNvbi1ieXRlcw=="));
  EXPECT_GT(requests(), before);
  // Without the renewed time, each later call would go to the network again while the site stays
  // down.
  EXPECT_TRUE(modified_within(file("stale.example", ".miss"), 10));
  EXPECT_EQ(testing::read_file(file("stale.example", ".icon")), kIco);

  // A success replaces the stale icon and removes the miss.
  set_age(file("stale.example", ".miss"), -86'401);
  answer("https://stale.example/favicon.ico", {200, {}, {}, kPng});
  EXPECT_EQ(get("stale.example"), data("image/png", "iVBORw0KGgpuZXctcG5n"));
  // A miss left beside the new icon would go on standing for a failure that is over.
  EXPECT_FALSE(fs::exists(file("stale.example", ".miss")));
}

// A clock that was set back can leave files dated ahead of now. If those counted as fresh, an icon
// could stay in use far beyond its limit.
TEST_F(IconCache, FutureTimesAndBadFilesAreNotFresh) {
  testing::write_file(file("future.example", ".icon"), kIco);
  set_age(file("future.example", ".icon"), 3600);
  EXPECT_FALSE(modified_within(file("future.example", ".icon"), 2'592'000));
  answer("https://future.example/favicon.ico", {200, {}, {}, kPng});
  EXPECT_EQ(get("future.example"), data("image/png", "iVBORw0KGgpuZXctcG5n"));
  EXPECT_EQ(requests(), 1u);

  // This file is recent, but its bytes match no known image signature, so its age alone does not
  // get it served. The fetch that could replace it fails too, and the failure does not delete it.
  testing::write_file(file("junk.example", ".icon"), "<svg/>");
  EXPECT_EQ(get("junk.example"), std::nullopt);
  EXPECT_EQ(testing::read_file(file("junk.example", ".icon")), "<svg/>");  // left alone
  EXPECT_FALSE(modified_within(cache() / "absent", 10));
}

// One private address among the resolved ones refuses the whole host, even though the other is
// public. The refusal comes before any request, yet it is recorded as a miss like other failures.
TEST_F(IconCache, PrivateNamesMarkAFailure) {
  fake_.resolver.addresses["inside.example"] = {"93.184.216.34", "10.0.0.8"};
  answer("https://inside.example/favicon.ico", {200, {}, {}, kIco});
  EXPECT_EQ(get("inside.example"), std::nullopt);
  EXPECT_EQ(requests(), 0u);
  EXPECT_TRUE(fs::exists(file("inside.example", ".miss")));
}

TEST_F(IconCache, TwoCallsForOneHostMakeOneSetOfRequests) {
  answer("https://busy.example/favicon.ico", {200, {}, {}, kIco});
  fake_.transport.hold_first_request();
  std::optional<std::string> a, b;
  std::thread first([&] { a = get("busy.example"); });
  // Waiting until the first request is under way ensures that the first thread is already fetching
  // when the second starts.
  fake_.transport.wait_first_started();
  std::thread second([&] { b = get("busy.example"); });
  // The pause only makes it likely that both calls overlap. Should the second arrive later, it
  // finds a fresh icon and the expectations still hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the second reach the host's lock
  fake_.transport.release();
  first.join();
  second.join();
  // Both results are written by the threads, so they may be read only after the joins.
  EXPECT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(requests(), 1u);
}

}  // namespace
}  // namespace vesk::desktop

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The mask drops the file type bits but keeps setuid, setgid and sticky, so comparing with 0700
// also shows that none of those is set. When stat fails, the zeroed struct gives mode 0.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// With at-rest encryption on, nothing in the folder names a site: a list of domains hashed with
// SHA-256 matches no file, and no file holds an icon's bytes.
class KeyedIconCache : public ::testing::Test {
 protected:
  fs::path cache() const { return dir_ / "favicons"; }
  std::optional<std::string> get(const std::string& host, const IconCacheKeys* keys) {
    return favicon_worker(cache(), host, fake_.context, keys);
  }
  // Fills all 32 bytes with one value, the length icon_cache_keys requires, so the result can be
  // dereferenced unchecked. Different fill values stand for different data keys.
  static IconCacheKeys keys_of(std::uint8_t fill) {
    const std::vector<std::uint8_t> data_key(32, fill);
    return *icon_cache_keys(data_key);
  }
  testing::TempDir dir_;
  testing::FakeFetch fake_;
};

// Follows a folder from plain to keyed use: first plain files are made, then the same folder is
// used with keys, and at the end the sealed files are tried under the wrong name.
TEST_F(KeyedIconCache, NamesAndContentsGiveNoHostAwayAndOldPlainFilesGo) {
  const std::string ico = "\0\0\1\0\1\0bank-icon"s;
  const std::string png = "\x89PNG\r\n\x1a\nshop-png"s;
  fake_.transport.responses["https://bank.example/favicon.ico"] = {200, {}, {}, ico};
  fake_.transport.responses["https://shop.example/favicon.ico"] = {200, {}, {}, png};
  // The cache as it was before encryption was turned on: plain names, world-readable.
  ASSERT_TRUE(get("bank.example", nullptr));
  // Leaves a plain miss as well, so the clean-up has both kinds of file to remove. This host is
  // never asked for with keys, so nothing else would replace its file.
  EXPECT_EQ(get("gone.example", nullptr), std::nullopt);
  ::chmod(cache().c_str(), 0755);
  // Proves that the plain file was there; otherwise its absence later would show nothing.
  ASSERT_TRUE(fs::exists(cache() / (host_key("bank.example") + ".icon")));

  const IconCacheKeys keys = keys_of(7);
  const std::size_t before = fake_.transport.seen().size();
  EXPECT_EQ(get("bank.example", &keys), "data:image/x-icon;base64,AAABAAEAYmFuay1pY29u");
  EXPECT_EQ(get("shop.example", &keys), "data:image/png;base64,iVBORw0KGgpzaG9wLXBuZw==");
  EXPECT_EQ(get("none.example", &keys), std::nullopt);
  // One request each for the bank and the shop, and two for the failing host: its icon address and
  // its home page.
  EXPECT_EQ(fake_.transport.seen().size(), before + 1 + 1 + 2);  // the plain copy is not trusted

  EXPECT_EQ(mode_of(cache()), 0700u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cache())) {
    const std::string name = entry.path().filename().string();
    names.push_back(name);
    EXPECT_EQ(mode_of(entry.path()), 0600u) << name;
    // Checks the plain key of every host used so far, including the one that only ever had a plain
    // miss.
    for (const char* host : {"bank.example", "shop.example", "none.example", "gone.example"})
      EXPECT_FALSE(name.starts_with(host_key(host))) << name;
    const std::string bytes = testing::read_file(entry.path());
    // The readable tail of each icon serves as a marker: finding it in a file would mean that the
    // picture was stored unsealed.
    EXPECT_EQ(bytes.find("bank-icon"), std::string::npos) << name;
    EXPECT_EQ(bytes.find("shop-png"), std::string::npos) << name;
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected_ext = {".keyed-miss", ".sealed-icon", ".sealed-icon"};
  std::vector<std::string> exts;
  // Skips the 64 hex digits to leave the extension. Directory order is unspecified, hence the
  // sorting before the comparison.
  for (const auto& n : names) exts.push_back(n.substr(64));
  std::sort(exts.begin(), exts.end());
  EXPECT_EQ(exts, expected_ext);

  // Fresh and sealed: answered from the folder without a request.
  const std::size_t cached = fake_.transport.seen().size();
  EXPECT_EQ(get("bank.example", &keys), "data:image/x-icon;base64,AAABAAEAYmFuay1pY29u");
  EXPECT_EQ(get("none.example", &keys), std::nullopt);
  EXPECT_EQ(fake_.transport.seen().size(), cached);

  // Under another data key the files name nothing it knows; a sealed icon moved to another host's
  // name does not open, so that host is fetched afresh.
  const IconCacheKeys other = keys_of(9);
  EXPECT_NE(keyed_host_key("bank.example", other), keyed_host_key("bank.example", keys));
  // The copy is newly written, so its age would pass as fresh. Only the failure to open under the
  // other host's name can explain the one request that follows.
  fs::copy_file(cache() / (keyed_host_key("bank.example", keys) + ".sealed-icon"),
                cache() / (keyed_host_key("moved.example", keys) + ".sealed-icon"));
  fake_.transport.responses["https://moved.example/favicon.ico"] = {200, {}, {}, png};
  EXPECT_EQ(get("moved.example", &keys), "data:image/png;base64,iVBORw0KGgpzaG9wLXBuZw==");
  EXPECT_EQ(fake_.transport.seen().size(), cached + 1);
}

// The private modes must hold without keys too, and for a folder and file that already exist with
// wider ones, not just for new ones.
TEST_F(KeyedIconCache, PlainCacheIsPrivateToo) {
  fs::create_directories(cache());
  ::chmod(cache().c_str(), 0755);
  const fs::path miss = cache() / (host_key("none.example") + ".miss");
  testing::write_file(miss, "unavailable");
  ::chmod(miss.c_str(), 0644);
  // One second after the epoch is stale by any limit here, which forces the miss to be rewritten;
  // the 0600 check below depends on that rewrite.
  struct timeval old[2] = {{1, 0}, {1, 0}};
  ::utimes(miss.c_str(), old);  // stale: fetched again and renewed
  fake_.transport.responses["https://site.example/favicon.ico"] = {200, {}, {}, "\0\0\1\0\1\0x"s};
  EXPECT_EQ(get("none.example", nullptr), std::nullopt);
  ASSERT_TRUE(get("site.example", nullptr));
  EXPECT_EQ(mode_of(cache()), 0700u);
  EXPECT_EQ(mode_of(miss), 0600u);
  EXPECT_EQ(mode_of(cache() / (host_key("site.example") + ".icon")), 0600u);
  EXPECT_FALSE(icon_cache_keys(std::vector<std::uint8_t>(16, 1)));
}

// The command's keys follow the app: none with at-rest encryption off, keys derived from (and
// unlike) the app data key when it is on, none at all while the app is locked.
using AtRestIcons = lockbox::testing::AppLockApp;

// Steps through the three states in order, since each builds on the one before: encryption off,
// then on, then locked.
TEST_F(AtRestIcons, KeysFollowTheAtRestSettingAndTheLock) {
  setup_vault();
  // Asks the app again at each call, so every result reflects the state at that moment.
  const auto keys_now = [&] { return current_icon_cache_keys(*t->app); };
  auto off = keys_now();
  ASSERT_TRUE(off);
  // Two layers are told apart here: the call succeeds, and the empty optional inside says that
  // plain names apply. Being locked is an error instead, so a caller cannot mistake it for
  // encryption being off.
  EXPECT_FALSE(off->has_value());

  ASSERT_TRUE(configure({{"enabled", true}, {"encryptData", true}}).ok);
  auto on = keys_now();
  ASSERT_TRUE(on);
  ASSERT_TRUE(on->has_value());
  const auto data_key = this->data_key();
  ASSERT_TRUE(data_key);
  // Derives the keys a second time from the app's data key; equality shows that the derivation is
  // repeatable, without which files from an earlier run could not be found.
  const auto expected = icon_cache_keys(data_key->span());
  EXPECT_TRUE((*on)->naming == expected->naming);
  EXPECT_FALSE((*on)->naming == *data_key);
  // Naming and sealing must not share a key, and the check above rules out using the data key
  // itself for names.
  EXPECT_FALSE((*on)->naming == (*on)->sealing);

  ASSERT_TRUE(call("app_lock").ok);
  auto locked = keys_now();
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().kind(), ErrorKind::AppLocked);
}

}  // namespace
}  // namespace vesk::desktop
