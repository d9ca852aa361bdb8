#include "app/dispatcher.hpp"

#include <cstring>
#include <memory>

#include "app/command_table.hpp"
#include "app/settings_commands.hpp"
#include "core/app.hpp"
#include "core/lock_coordination.hpp"
#include "core/reply.hpp"
#include "core/runtime.hpp"
#include "util/json.hpp"
#include "util/json_wipe.hpp"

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
  if (locked && name == "settings_set" && app.state() != nullptr) {
    // The one write a locked app takes, and nothing else of the request.
    if (auto off = custom_css_off_while_locked(*app.state(), args)) {
      util::wipe_json_strings(args);
      args = std::move(*off);
    } else {
      respond(core::reply_error(AppError::app_locked()));
      return true;
    }
  } else if (locked && !allowed_while_locked(name)) {
    respond(core::reply_error(AppError::app_locked()));
    return true;
  }
  const core::CommandSpec* entry = command_table().find(name);
  if (entry == nullptr) return false;
  if (entry->run == core::RunOn::Main) {
    core::Reply reply = run_body(*entry, core::Call{app, name, args, window});
    util::wipe_json_strings(args);  // the arguments may hold a password or a login's secrets
    respond(std::move(reply));
    return true;
  }
  auto request = std::make_shared<std::tuple<std::string, nlohmann::json, std::string>>(
      std::move(name), std::move(args), std::move(window));
  const bool session_read = core::reads_sessions(std::get<0>(*request));
  auto task = [&app, entry, request, respond = std::move(respond)] {
    auto& [n, a, w] = *request;
    core::Reply reply = run_body(*entry, core::Call{app, n, a, w, respond, &a});
    // The arguments may hold a password, a login's secrets or a large note: wiped and gone before
    // the reply travels.
    util::wipe_json_strings(a);
    a = nlohmann::json();
    if (!reply.deferred) respond(std::move(reply));
  };
  if (session_read) app.runtime().spawn_session(std::move(task));
  else app.runtime().spawn(std::move(task));
  return true;
}

}  // namespace vesk::app
