#pragma once
// vesk-invoke's loop: one JSON request a line in, one reply line out, one line per event, on the
// fake platform against a real data folder; programs it launches are really started.
//
// Request: {"cmd": "...", "args": {...}, "window": "main"}   Reply: {"ok": RESULT} or {"err": "SENTENCE"}
// Event:   {"event": NAME, "to": LABEL|null, "payload": ...}
// Control: {"advance_ms": N} moves the clock on and replies {"ok":null}.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace vesk::invoke {

struct InvokeOptions {
  std::string data_dir;
  bool locked = false;                   // store the app lock as on before setup, so it starts locked
  std::optional<std::int64_t> clock_ms;  // the clock's start; else the system time
};

// Returns the process exit code: 0, or 1 when setup fails.
int run_invoke(std::istream& in, std::ostream& out, std::ostream& err, const InvokeOptions& options);

}  // namespace vesk::invoke
