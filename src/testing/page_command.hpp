#pragma once
// A command as the page sends it (the name and the argument text), answered through the fake
// shell's loop: the reply, or nothing when none came.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/page_commands.hpp"
#include "testing/test_app.hpp"

namespace vesk::testing {

inline std::optional<std::pair<bool, std::string>> send_page_command(TestApp& t, const std::string& name,
                                                                     const std::string& args) {
  std::mutex mu;
  std::optional<std::pair<bool, std::string>> got;
  app::handle_page_command(*t.app, "main", name, args,
                            [&](bool ok, std::string body, std::shared_ptr<util::TextPieces> pieces) {
    if (pieces) body = std::move(*pieces).join();
    std::lock_guard<std::mutex> hold(mu);
    got.emplace(ok, std::move(body));
  });
  t.fake.shell.pump_until([&] {
    std::lock_guard<std::mutex> hold(mu);
    return got.has_value();
  });
  std::lock_guard<std::mutex> hold(mu);
  return got;
}

}  // namespace vesk::testing
