#pragma once
// What a command body sees and answers. Subsystems register their bodies in a CommandTable.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "util/text_pieces.hpp"

namespace vesk::core {

class App;

// ok: `body` is the JSON result; otherwise `body` is the JSON string of the error sentence. A
// long result may come as `pieces` instead (body empty), which only the page's own entry keeps.
struct Reply {
  bool ok = true;
  std::string body = "null";
  bool deferred = false;  // the body answers later through Call::respond_later
  std::shared_ptr<util::TextPieces> pieces = {};
};

// What a task body returns after handing its work to another thread (the blocking pool).
inline Reply deferred_reply() { return Reply{true, {}, true}; }

struct Call {
  App& app;
  const std::string& name;
  const nlohmann::json& args;
  const std::string& window;  // label of the sending window
  // Task commands only: a body that finishes elsewhere calls it exactly once, from any thread,
  // and returns deferred_reply(). The references above die when the body returns.
  std::function<void(Reply)> respond_later = {};
  // Task commands only: `args` itself, which a body may empty once it has read them (a note's body
  // may be many MB, and the reply would otherwise be built beside that copy).
  nlohmann::json* own_args = nullptr;
  void drop_args() const {
    if (own_args != nullptr) *own_args = nlohmann::json();
  }
};

enum class RunOn { Main, Task };

using Handler = std::function<Reply(const Call&)>;

struct CommandSpec {
  RunOn run = RunOn::Task;
  Handler handler;
};

class CommandTable {
 public:
  // Only the 78 known names may be bound; binding another name is a programming error (aborts).
  void bind(std::string_view name, Handler handler);
  const CommandSpec* find(const std::string& name) const;
  // Names without a body answer a placeholder sentence.
  void fill_placeholders();
  std::size_t size() const { return commands_.size(); }

 private:
  std::map<std::string, CommandSpec, std::less<>> commands_;
};

// Every command name with where it runs.
struct CommandName {
  const char* name;
  RunOn run;
};
extern const CommandName kCommandNames[78];

// The task commands that read the agents' sessions: they wait for the agents' mutexes and read
// session files, so they run on the runtime's session pool, apart from the quick commands.
extern const char* const kSessionReads[11];
bool reads_sessions(std::string_view name);

}  // namespace vesk::core
