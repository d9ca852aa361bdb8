/*
 * Performs a single HTTPS GET through libcurl, tied to addresses that were resolved beforehand,
 * and supplies the system resolver that produces them. CurlTransport::get fills a Transfer on its
 * stack and passes it to three callbacks, which curl runs inside curl_easy_perform. The socket
 * callback compares the address being dialled with the pinned list and the policy, the header
 * callback builds the head and asks the caller for a body limit, and the body callback collects
 * bytes up to that limit. A callback stops the transfer by returning a short count, so get has to
 * tell a deliberate stop from a real failure.
 */
#include "desktop/https_transport.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <mutex>

namespace vesk::desktop {
namespace {

// The limit covers the whole transfer, from connecting to the last body byte.
constexpr long kRequestTimeoutMs = 30'000;

std::string lower_ascii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return s;
}

std::string strip_ows(std::string s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

std::optional<std::uint64_t> parse_length(const std::string& v) {
  // Nineteen digits at most reach 9999999999999999999, which is below 2^64 (about 1.8e19), so the
  // sum below cannot overflow.
  if (v.empty() || v.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char ch : v) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  return n;
}

std::string endpoint_list(const std::vector<Endpoint>& pinned) {
  std::string out;
  for (const auto& e : pinned) {
    if (!out.empty()) out += ',';
    out += e.address.v6 ? "[" + e.address.text() + "]" : e.address.text();
  }
  return out;
}

// State shared by the callbacks of one request. The pointers borrow from get's arguments and the
// transport, so it must not outlive that call.
struct Transfer {
  const HttpsRequest* request = nullptr;
  const AddressPolicy* policy = nullptr;
  const BodyAllowance* allowance = nullptr;
  ResponseHead head;
  bool head_done = false;
  std::size_t limit = 0;
  // Set when a callback has all it wants; it is what lets get accept curl's write error.
  bool stopped_on_purpose = false;
  std::string body;
  std::optional<std::uint64_t> length;
  // Also set for an unparsable value, so it really means that the announced length cannot be
  // relied on.
  bool length_seen_twice = false;
};

// Curl passes one complete header line at a time without a closing NUL, hence the copy. Returning
// anything but n aborts the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string line(data, n);
  if (line.starts_with("HTTP/")) {
    // A new response block (an informational one may come first): start over.
    t.head = ResponseHead{};
    t.length.reset();
    t.length_seen_twice = false;
    const std::size_t sp = line.find(' ');
    if (sp != std::string::npos) t.head.status = std::atoi(line.c_str() + sp + 1);
    return n;
  }
  if (line == "\r\n" || line == "\n") {
    // The blank line after a 1xx block does not finish the head; the final status line is still to
    // come.
    if (t.head.status >= 100 && t.head.status < 200) return n;
    t.head.content_length = t.length_seen_twice ? std::nullopt : t.length;
    t.head_done = true;
    // The limit is settled here, before body bytes arrive, because on_body computes its room from
    // it.
    t.limit = (*t.allowance)(t.head);
    if (t.limit == 0) {
      t.stopped_on_purpose = true;
      return 0;
    }
    return n;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return n;
  const std::string name = lower_ascii(strip_ows(line.substr(0, colon)));
  std::string value = strip_ows(line.substr(colon + 1));
  if (name == "location") {
    t.head.location = std::move(value);
  } else if (name == "content-length") {
    // A repeated header voids the length even when both values agree, and a later valid one does
    // not restore it.
    if (t.length) t.length_seen_twice = true;
    t.length = parse_length(value);
    if (!t.length) t.length_seen_twice = true;
  }
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t.head_done) return 0;
  // The body never grows past the limit, so this cannot wrap. With a limit of 10, 8 bytes held and
  // 5 arriving, room is 2: two bytes are kept and 0 is returned to stop curl. A chunk that fits
  // exactly returns n, so a body ending there completes normally.
  const std::size_t room = t.limit - t.body.size();
  if (n >= room) {
    t.body.append(data, room);
    t.stopped_on_purpose = true;
    return n == room ? n : 0;
  }
  t.body.append(data, n);
  return n;
}

// Every socket curl opens must go to a pinned endpoint that the policy allows.
curl_socket_t on_open_socket(void* user, curlsocktype purpose, struct curl_sockaddr* addr) {
  auto& t = *static_cast<Transfer*>(user);
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
  IpAddress ip;
  std::uint16_t port = 0;
  if (addr->family == AF_INET && addr->addrlen >= sizeof(sockaddr_in)) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr->addr);
    std::memcpy(ip.bytes.data(), &in->sin_addr, 4);
    // Endpoint ports are in host byte order, while the socket address holds network order.
    port = ntohs(in->sin_port);
  } else if (addr->family == AF_INET6 && addr->addrlen >= sizeof(sockaddr_in6)) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr->addr);
    ip.v6 = true;
    std::memcpy(ip.bytes.data(), &in6->sin6_addr, 16);
    port = ntohs(in6->sin6_port);
  } else {
    return CURL_SOCKET_BAD;
  }
  bool pinned = false;
  for (const auto& e : t.request->pinned)
    pinned = pinned || (e.address.v6 == ip.v6 && e.address.bytes == ip.bytes && e.port == port);
  if (!pinned || !t.policy->allows(ip)) return CURL_SOCKET_BAD;
  // Close-on-exec keeps the connection from being inherited by programs this process starts.
  return ::socket(addr->family, addr->socktype | SOCK_CLOEXEC, addr->protocol);
}

class CurlTransport final : public HttpsTransport {
 public:
  CurlTransport(const AddressPolicy& policy, std::optional<std::string> ca_file)
      : policy_(policy), ca_file_(std::move(ca_file)) {
    // Curl's global state is set up once per process, even when transports are constructed on
    // several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  std::optional<HttpsResponse> get(const HttpsRequest& request, const BodyAllowance& allowance) override {
    // The port below is read from the first endpoint, so the list must not be empty.
    if (request.pinned.empty()) return std::nullopt;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return std::nullopt;
    Transfer t;
    t.request = &request;
    t.policy = &policy_;
    t.allowance = &allowance;

    // Pin the name: curl connects only to these addresses. An endpoint off port 443 (tests)
    // is reached through a connect-to mapping; the address stays the URL's host:443.
    const std::uint16_t port = request.pinned.front().port;
    // The entry is keyed by the port really dialled, so it still matches after the connect-to
    // mapping has replaced 443.
    curl_slist* resolve = curl_slist_append(
        nullptr, (request.host + ":" + std::to_string(port) + ":" + endpoint_list(request.pinned)).c_str());
    curl_slist* connect_to = nullptr;
    if (port != 443)
      connect_to = curl_slist_append(nullptr, (request.host + ":443::" + std::to_string(port)).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    // Keeps curl from using signals for time-outs, which would be unsuitable in a threaded
    // program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    if (connect_to != nullptr) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (ca_file_) {
      curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_->c_str());
      // Clearing the directory leaves the given file as the only source of trust anchors.
      curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    const CURLcode rc = curl_easy_perform(curl);
    // Curl does not copy the option lists, so they are freed only after the handle is gone.
    curl_easy_cleanup(curl);
    curl_slist_free_all(resolve);
    curl_slist_free_all(connect_to);
    // A write error counts as success only when a callback asked for the stop.
    const bool ok = rc == CURLE_OK || (t.stopped_on_purpose && rc == CURLE_WRITE_ERROR);
    if (!ok || !t.head_done) return std::nullopt;
    return HttpsResponse{std::move(t.head), std::move(t.body)};
  }

 private:
  AddressPolicy policy_;
  std::optional<std::string> ca_file_;
};

class SystemResolver final : public Resolver {
 public:
  // Only IPv4 and IPv6 results are kept, and a host with neither yields an empty list rather than
  // none; get refuses such a list. The port stays at Endpoint's default of 443.
  std::optional<std::vector<Endpoint>> resolve(const std::string& host) override {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), "443", &hints, &found) != 0) return std::nullopt;
    std::vector<Endpoint> out;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
      Endpoint e;
      if (a->ai_family == AF_INET) {
        std::memcpy(e.address.bytes.data(), &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, 4);
      } else if (a->ai_family == AF_INET6) {
        e.address.v6 = true;
        std::memcpy(e.address.bytes.data(), &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, 16);
      } else {
        continue;
      }
      // Repeated addresses are dropped while the resolver's order is kept.
      bool seen = false;
      for (const auto& o : out)
        seen = seen || (o.address.v6 == e.address.v6 && o.address.bytes == e.address.bytes);
      if (!seen) out.push_back(e);
    }
    ::freeaddrinfo(found);
    return out;
  }
};

}  // namespace

std::unique_ptr<Resolver> system_resolver() { return std::make_unique<SystemResolver>(); }

std::unique_ptr<HttpsTransport> curl_transport(const AddressPolicy& policy,
                                               std::optional<std::string> ca_file) {
  return std::make_unique<CurlTransport>(policy, std::move(ca_file));
}

}  // namespace vesk::desktop
