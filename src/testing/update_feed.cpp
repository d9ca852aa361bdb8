/*
 * Makes signed releases and serves them over loopback HTTPS, so the updater can be tested against
 * a whole feed. publish() puts a package and a manifest with its address and signature into the
 * server's folder; setup() gives the updater the matching manifest address, platform and public
 * key. Keys and signatures come from the minisign program, which must be on the PATH.
 */
#include "testing/update_feed.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "desktop/update_fetch.hpp"
#include "testing/test_app.hpp"

namespace vesk::testing {
namespace {

// The assertion returns from this function only: the caller goes on after a failed command, with
// the failure recorded.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

}  // namespace

std::string base64(const std::string& bytes) {
  // The length includes the terminating zero sodium writes: 3 bytes need 5 characters here, and
  // the resize below leaves 4.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

Signer::Signer(const std::filesystem::path& dir, const std::string& name) : dir_(dir), name_(name) {
  // -W makes a key without a password, so signing does not stop to ask for one.
  run("minisign -G -W -p " + path("pub") + " -s " + path("sec") + " >/dev/null 2>&1");
}

std::string Signer::public_file() const { return read_file(path("pub")); }

std::string Signer::sign(const std::string& content, const std::string& comment, bool legacy) const {
  write_file(path("package"), content);
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + path("sec") + " -m " + path("package") + " -t '" +
      comment + "' >/dev/null 2>&1");
  return read_file(path("package") + ".minisig");
}

std::string Signer::path(const std::string& what) const { return (dir_ / (name_ + "." + what)).string(); }

// Members are built in the order the header declares them, so the fetch must stay after the
// transport and the resolver it is given.
LoopbackUpdateFeed::LoopbackUpdateFeed(const std::filesystem::path& root)
    : server_(root, kUpdateHost),
      signer_(root),
      resolver_(server_.resolver()),
      transport_(desktop::curl_transport(kLoopbackForTests, server_.cert_file())),
      fetch_(desktop::https_update_fetch(*transport_, *resolver_, kLoopbackForTests)) {
  std::filesystem::create_directories(server_.www() / "vesk");
}

void LoopbackUpdateFeed::publish(const std::string& version, const std::string& package,
                                 std::optional<std::string> notes) {
  const std::string name = "vesk-" + version;
  write_file(server_.www() / "vesk" / name, package);
  nlohmann::json manifest = {
      {"version", version},
      {"platforms", {{"linux-x86_64", {{"url", std::string("https://") + kUpdateHost + "/vesk/" + name},
                                       {"signature", signer_.sign(package, release_comment(version))}}}}}};
  if (notes) manifest["notes"] = *notes;
  // Written after the package, so the manifest names a file already there. A later publish
  // replaces it.
  write_file(server_.www() / "vesk" / "latest.json", manifest.dump());
}

desktop::UpdaterSetup LoopbackUpdateFeed::setup(const std::string& program, const std::string& current_version) const {
  desktop::UpdaterSetup setup;
  setup.endpoints = {std::string("https://") + kUpdateHost + "/vesk/latest.json"};
  setup.public_key = base64(signer_.public_file());
  setup.platform = "linux-x86_64";
  setup.current_version = current_version;
  setup.program_path = program;
  return setup;
}

}  // namespace vesk::testing
