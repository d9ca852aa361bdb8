#pragma once
// What a web-view backend serves its pages and lets them ask, handed to it by the program:
// the backend knows neither the embedded page nor the capabilities.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::platform {

// What the page scheme answers for a request path.
struct PageResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct PageSource {
  // The response for a path of the program's own scheme; never reads outside what was built in.
  std::function<PageResponse(std::string_view path)> serve;
  // None when the window `label` may run the page operation `op`; else the sentence its call fails with.
  std::function<std::optional<std::string>(std::string_view label, std::string_view op)> refuse_op;
};

}  // namespace vesk::platform
