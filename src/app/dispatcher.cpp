#include "app/dispatcher.hpp"

#include <cstring>
#include <memory>

#include "app/command_table.hpp"
#include "core/app.hpp"
#include "core/lock_coordination.hpp"
#include "core/reply.hpp"
#include "core/runtime.hpp"

namespace vesk::app {

const char* const kAllowedWhileLocked[7] = {"security_status", "app_unlock", "app_unlock_pin", "app_touch",
                                            "app_lock",        "app_info",   "settings_get"};

namespace {

// A body that throws (a library call it did not wrap) answers with the cause, never ends the process.
core::Reply run_body(const core::CommandSpec& entry, const core::Call& call) {
  try {
    return entry.handler(call);
  } catch (const std::exception& e) {
    return core::reply_error(AppError::framework(e.what()));
  }
}

bool allowed_while_locked(const std::string& name) {
  for (const char* allowed : kAllowedWhileLocked)
    if (name == allowed) return true;
  return false;
}

}  // namespace

bool dispatch(core::App& app, std::string name, nlohmann::json args, std::string window, Respond respond,
              bool keep_pieces) {
  if (!keep_pieces) {
    respond = [respond = std::move(respond)](core::Reply reply) {
      if (reply.pieces) {
        reply.body = std::move(*reply.pieces).join();
        reply.pieces.reset();
      }
      respond(std::move(reply));
    };
  }
  const bool locked = core::check_auto_lock(app);
  if (locked && !allowed_while_locked(name)) {
    respond(core::reply_error(AppError::app_locked()));
    return true;
  }
  const core::CommandSpec* entry = app::command_table().find(name);
  if (entry == nullptr) return false;
  if (entry->run == core::RunOn::Main) {
    respond(run_body(*entry, core::Call{app, name, args, window}));
    return true;
  }
  auto request = std::make_shared<std::tuple<std::string, nlohmann::json, std::string>>(
      std::move(name), std::move(args), std::move(window));
  const bool session_read = core::reads_sessions(std::get<0>(*request));
  auto task = [&app, entry, request, respond = std::move(respond)] {
    auto& [n, a, w] = *request;
    core::Reply reply = run_body(*entry, core::Call{app, n, a, w, respond, &a});
    a = nlohmann::json();  // the arguments may hold a large note: gone before the reply travels
    if (!reply.deferred) respond(std::move(reply));
  };
  if (session_read) app.runtime().spawn_session(std::move(task));
  else app.runtime().spawn(std::move(task));
  return true;
}

}  // namespace vesk::app
