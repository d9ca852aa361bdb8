#pragma once
// The one entry for the page's commands: idle auto-lock check, lock gate, lookup by exact name,
// then the body, at once on the main thread (six commands) or as a task (the session reads on
// the runtime's session pool, the others on its task pool).

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/command.hpp"

namespace vesk::core {
class App;
}

namespace vesk::app {

using Respond = std::function<void(core::Reply)>;

// The seven commands that pass while the app is locked, in the gate's order.
extern const char* const kAllowedWhileLocked[7];

// Runs on the main thread. Returns false when the name is none of the 78 (the caller answers
// "Command {} not found"); otherwise `respond` is called exactly once, maybe later from a worker.
// A reply in pieces reaches it as they are with `keep_pieces`, else joined into its body.
bool dispatch(core::App& app, std::string name, nlohmann::json args, std::string window, Respond respond,
              bool keep_pieces = false);

}  // namespace vesk::app
