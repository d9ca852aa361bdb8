#pragma once
// Update feeds for tests: a throwaway minisign key made with the minisign program, and a feed
// served over loopback HTTPS with a certificate made at start. Tests only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "desktop/updater.hpp"
#include "testing/https_server.hpp"

namespace vesk::testing {

// Standard Base64, as the build setting holds the public-key file.
std::string base64(const std::string& bytes);

// The trusted comment a release is signed with.
inline std::string release_comment(const std::string& version, const std::string& platform = "linux-x86_64") {
  return "version:" + version + " platform:" + platform;
}

// A key pair `{dir}/{name}.pub|.sec` made at construction, and packages signed with it.
class Signer {
 public:
  explicit Signer(const std::filesystem::path& dir, const std::string& name = "key");
  std::string public_file() const;
  // The .minisig text of `content`; `legacy` signs the whole file instead of its hash.
  std::string sign(const std::string& content, const std::string& comment = release_comment("0.6.0"),
                   bool legacy = false) const;

 private:
  std::string path(const std::string& what) const;
  std::filesystem::path dir_;
  std::string name_;
};

// A feed at https://{kUpdateHost}/vesk/latest.json on 127.0.0.1, packages beside it, signed by
// its own key; fetches reach it through the loopback address rule and its certificate.
class LoopbackUpdateFeed {
 public:
  static constexpr const char* kUpdateHost = "updates.vesk-loopback.example";
  explicit LoopbackUpdateFeed(const std::filesystem::path& root);
  // Why the server could not start (skip the test), or empty.
  const std::string& error() const { return server_.error(); }

  // Serves `package` as `version` for linux-x86_64, with its signature in the manifest.
  void publish(const std::string& version, const std::string& package, std::optional<std::string> notes = {});
  // The updater's setup for `program` running `current_version`, with this feed and key.
  desktop::UpdaterSetup setup(const std::string& program, const std::string& current_version) const;
  const desktop::UpdateFetch& fetch() const { return fetch_; }

  const Signer& signer() const { return signer_; }
  desktop::HttpsTransport& transport() { return *transport_; }
  desktop::Resolver& resolver() { return *resolver_; }

 private:
  LoopbackHttpsServer server_;
  Signer signer_;
  std::unique_ptr<desktop::Resolver> resolver_;
  std::unique_ptr<desktop::HttpsTransport> transport_;
  desktop::UpdateFetch fetch_;
};

}  // namespace vesk::testing
