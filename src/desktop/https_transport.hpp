#pragma once
// One HTTPS GET behind a small seam: no redirects followed, no proxy, https only, 30 s in all,
// connections only to the addresses given (checked again as each socket opens), the body read
// only as far as the caller allows once it has seen the response head.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/address_policy.hpp"

namespace vesk::desktop {

struct Endpoint {
  IpAddress address;
  std::uint16_t port = 443;
};

struct HttpsRequest {
  std::string url;   // an https address on the default port
  std::string host;  // its host, the name the pinned endpoints stand for
  std::vector<Endpoint> pinned;
  std::string user_agent;
};

struct ResponseHead {
  int status = 0;
  std::optional<std::string> location;          // the raw bytes of the header's value
  std::optional<std::uint64_t> content_length;  // the announced body length
};

struct HttpsResponse {
  ResponseHead head;
  std::string body;  // at most the allowed number of bytes
};

// Given the head, how many body bytes to read at most (0: none).
using BodyAllowance = std::function<std::size_t(const ResponseHead&)>;

class HttpsTransport {
 public:
  virtual ~HttpsTransport() = default;
  // None on any transport failure, a time-out or a read error.
  virtual std::optional<HttpsResponse> get(const HttpsRequest& request, const BodyAllowance& allowance) = 0;
};

class Resolver {
 public:
  virtual ~Resolver() = default;
  // The endpoints a host name resolves to for port 443; none on a resolver error.
  virtual std::optional<std::vector<Endpoint>> resolve(const std::string& host) = 0;
};

// The system resolver.
std::unique_ptr<Resolver> system_resolver();

// libcurl with the system's trust store; `policy` is applied again to every socket it opens.
// `ca_file` replaces the trust store (tests only).
std::unique_ptr<HttpsTransport> curl_transport(const AddressPolicy& policy,
                                               std::optional<std::string> ca_file = {});

}  // namespace vesk::desktop
