#pragma once
// The program's own updates as the page's framework operations reach them: the backend holds one
// and knows nothing of how it checks, fetches or installs.

#include <functional>
#include <string>

namespace vesk::platform {

class Updates {
 public:
  // `ok` with a JSON body, or not with the JSON string of the error sentence.
  using Done = std::function<void(bool ok, std::string body)>;
  using Progress = std::function<void(std::string payload_json)>;

  virtual ~Updates() = default;
  // Answers {version, notes} for a newer version, else null.
  virtual void check(Done done) = 0;
  // Installs the last offer, reporting progress; answers null.
  virtual void install(Progress progress, Done done) = 0;
};

}  // namespace vesk::platform
