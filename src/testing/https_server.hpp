#pragma once
// An HTTPS server on 127.0.0.1 for tests: `openssl s_server -WWW` serving a folder, with a
// certificate for one host name made at start, a resolver that maps that name to it, and the
// address policy that lets a fetch reach it. Tests only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "desktop/https_transport.hpp"
#include "platform/posix_processes.hpp"

namespace vesk::testing {

bool loopback_only(const desktop::IpAddress& address);
inline constexpr desktop::AddressPolicy kLoopbackForTests{&loopback_only};

class LoopbackHttpsServer {
 public:
  // Serves `root/www` as `host`; `error()` says why it could not start (openssl missing...).
  LoopbackHttpsServer(const std::filesystem::path& root, std::string host);
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  const std::string& error() const { return error_; }
  std::filesystem::path www() const { return root_ / "www"; }
  std::string cert_file() const { return (root_ / "cert.pem").string(); }
  std::uint16_t port() const { return port_; }
  // Maps the host name, and only it, to the server.
  std::unique_ptr<desktop::Resolver> resolver() const;

 private:
  std::filesystem::path root_;
  std::string host_;
  std::string error_;
  platform::PosixProcesses processes_;
  std::optional<std::int64_t> pid_;
  std::unique_ptr<platform::ChildOutput> output_;
  std::uint16_t port_ = 0;
};

}  // namespace vesk::testing
