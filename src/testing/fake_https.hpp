#pragma once
// A scripted resolver and HTTPS transport for the icon fetch: answers by address, records every
// request and how many body bytes were handed over.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/favicon_fetch.hpp"

namespace vesk::testing {

struct ScriptedResponse {
  int status = 200;
  std::optional<std::string> location;
  std::optional<std::uint64_t> content_length;
  std::string body;
};

class FakeResolver final : public desktop::Resolver {
 public:
  // Hosts not listed resolve to one public address.
  std::map<std::string, std::vector<std::string>> addresses;
  std::optional<std::vector<desktop::Endpoint>> resolve(const std::string& host) override {
    std::lock_guard<std::mutex> hold(mu);
    ++lookups;
    auto it = addresses.find(host);
    const std::vector<std::string> texts =
        it == addresses.end() ? std::vector<std::string>{"93.184.216.34"} : it->second;
    std::vector<desktop::Endpoint> out;
    for (const auto& t : texts) out.push_back(desktop::Endpoint{*desktop::parse_ip(t), 443});
    return out;
  }
  std::mutex mu;
  int lookups = 0;
};

class FakeTransport final : public desktop::HttpsTransport {
 public:
  // By the request's full address; anything else answers 404.
  std::map<std::string, ScriptedResponse> responses;

  std::optional<desktop::HttpsResponse> get(const desktop::HttpsRequest& request,
                                            const desktop::BodyAllowance& allowance) override {
    ScriptedResponse r;
    {
      std::unique_lock<std::mutex> hold(mu);
      requests.push_back(request.url);
      user_agents.push_back(request.user_agent);
      auto it = responses.find(request.url);
      r = it == responses.end() ? ScriptedResponse{404} : it->second;
      if (hold_first && requests.size() == 1) {
        first_started = true;
        changed.notify_all();
        changed.wait(hold, [&] { return !hold_first; });
      }
    }
    desktop::ResponseHead head{r.status, r.location, r.content_length};
    const std::size_t limit = allowance(head);
    const std::string body = r.body.substr(0, limit);
    std::lock_guard<std::mutex> hold(mu);
    body_bytes_read += body.size();
    return desktop::HttpsResponse{head, body};
  }

  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> hold(mu);
    return requests;
  }

  // Makes the first request wait until release() is called.
  void hold_first_request() { hold_first = true; }
  void wait_first_started() {
    std::unique_lock<std::mutex> hold(mu);
    changed.wait(hold, [&] { return first_started; });
  }
  void release() {
    std::lock_guard<std::mutex> hold(mu);
    hold_first = false;
    changed.notify_all();
  }

  std::mutex mu;
  std::condition_variable changed;
  bool hold_first = false, first_started = false;
  std::vector<std::string> requests, user_agents;
  std::size_t body_bytes_read = 0;
};

// A fetch context over the two fakes with the production address policy.
struct FakeFetch {
  FakeResolver resolver;
  FakeTransport transport;
  desktop::FetchContext context{desktop::kPublicOnly, resolver, transport};
};

}  // namespace vesk::testing
