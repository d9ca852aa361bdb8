/*
 * Runs an HTTPS server for a test through the openssl command line. The constructor makes a key
 * and certificate, spawns the server and reads its output to learn the port; a failed step leaves
 * its reason in error_ and returns early. The resolver hands out that port, and the destructor
 * stops the process group if one was spawned.
 */
#include "testing/https_server.hpp"

#include <chrono>
#include <cstdlib>

namespace vesk::testing {
namespace {

using namespace std::chrono_literals;

class LoopbackResolver final : public desktop::Resolver {
 public:
  LoopbackResolver(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}
  std::optional<std::vector<desktop::Endpoint>> resolve(const std::string& host) override {
    if (host != host_) return std::nullopt;
    return std::vector<desktop::Endpoint>{desktop::Endpoint{*desktop::parse_ip("127.0.0.1"), port_}};
  }

 private:
  std::string host_;
  std::uint16_t port_;
};

}  // namespace

bool loopback_only(const desktop::IpAddress& a) { return !a.v6 && a.text() == "127.0.0.1"; }

LoopbackHttpsServer::LoopbackHttpsServer(const std::filesystem::path& root, std::string host)
    : root_(root), host_(std::move(host)) {
  std::filesystem::create_directories(www());
  const std::string key = (root_ / "key.pem").string();
  const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -keyout " +
                           key + " -out " + cert_file() + " -subj /CN=" + host_ + " -addext subjectAltName=DNS:" + host_ +
                           " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    error_ = "openssl is not available";
    return;
  }
  platform::SpawnOptions server;
  // Port 0 lets the system pick a free port; -WWW serves files relative to the working folder,
  // hence the cwd below.
  server.argv = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert_file(), "-key", key, "-WWW"};
  server.cwd = www().string();
  auto child = processes_.spawn_piped(server);
  if (!child) {
    error_ = child.error();
    return;
  }
  pid_ = child->pid;
  // It announces "ACCEPT 127.0.0.1:PORT" once listening.
  std::string said;
  char buf[256];
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Until ACCEPT arrives the inner find gives npos, and a search from npos finds nothing, so
  // reading goes on. Waiting for the newline keeps a port split between two reads from being
  // parsed half.
  while (said.find('\n', said.find("ACCEPT")) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    auto n = child->output->read(buf, sizeof buf, 100ms);
    if (!n || (*n && **n == 0)) break;
    if (*n) said.append(buf, **n);
  }
  const auto at = said.find("ACCEPT 127.0.0.1:");
  if (at == std::string::npos) {
    error_ = "the server did not start: " + said;
    return;
  }
  port_ = static_cast<std::uint16_t>(std::stoi(said.substr(at + 17)));
  output_ = std::move(child->output);
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
  if (pid_) {
    (void)processes_.kill_group(*pid_);
    (void)processes_.wait(*pid_, 5s);
  }
}

std::unique_ptr<desktop::Resolver> LoopbackHttpsServer::resolver() const {
  // The port is copied in, and is still 0 if the start failed.
  return std::make_unique<LoopbackResolver>(host_, port_);
}

}  // namespace vesk::testing
