/*
 * Runs the app behind a line protocol: it is built on a fake platform with real processes and set
 * up, then each request is dispatched and the fake shell pumped until the reply is there, before
 * the next line is read. Replies and events go through one Output, whose mutex keeps lines whole.
 * The lock setting must be stored before setup, which loads it. The event hook is set after setup,
 * so nothing emitted during setup is printed.
 */
#include "invoke_session.hpp"

#include <filesystem>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/lock_config.hpp"
#include "core/meta.hpp"
#include "core/runtime.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/posix_processes.hpp"
#include "store/schema.hpp"
#include "util/json.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::invoke {
namespace {

struct Output {
  std::mutex mu;
  std::ostream& out;
  void line(const std::string& text) { reply(text, {}, {}); }
  // Written in its pieces: a reply may be as large as a note.
  void reply(std::string_view before, std::string_view body, std::string_view after) {
    std::lock_guard<std::mutex> hold(mu);
    out << before << body << after << '\n';
    // Flushed per line, so a caller that waits for this reply before sending its next request
    // isn't left hanging.
    out.flush();
  }
};

// The payload goes in as it is, so it must already be JSON text; the name and the target are
// quoted here. Without a target the line says "to":null.
std::string event_line(const platform::fake::EmittedEvent& e) {
  std::string to = e.target ? util::json_quote(*e.target) : "null";
  return "{\"event\":" + util::json_quote(e.event) + ",\"to\":" + to + ",\"payload\":" + e.payload + "}";
}

// Turns the app lock on in the stored configuration, so setup's own load starts the app locked.
Status store_lock_enabled(const std::string& data_dir, std::int64_t now_ms) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return fail(AppError::io(ec.message()));
  auto db = store::open_db((std::filesystem::path(data_dir) / "vesk.db").string(), now_ms);
  if (!db) return fail(db.error());
  core::LockConfig config;
  // Stored lock settings are kept and just the enabled flag changes. A missing or unreadable value
  // falls back to a default LockConfig.
  if (auto stored = core::meta_get(*db, "security"); stored && *stored)
    config = core::parse_lock_config(**stored).value_or(core::LockConfig{});
  config.enabled = true;
  auto ok = core::meta_set(*db, "security", core::lock_config_to_json(config));
  db->close();
  return ok;
}

}  // namespace

int run_invoke(std::istream& in, std::ostream& out, std::ostream& err, const InvokeOptions& options) {
  platform::fake::FakePlatform fake;
  fake.clock.set_ms(options.clock_ms.value_or(platform::SystemClock().now_ms()));
  // Launches start real programs (stubs on PATH in the tests); opener and clipboard stay fakes.
  platform::PosixProcesses processes;
  core::Runtime runtime;
  // Declared after the fakes, the processes and the runtime it is given, so it is destroyed before
  // them.
  core::App app(platform::Platform{fake.shell, fake.clock, fake.credentials, fake.clipboard, fake.opener, processes},
                runtime);
  Output output{{}, out};

  // The framework creates the declared main window, hidden, before setup.
  platform::WindowOptions main_window;
  main_window.label = "main";
  main_window.title = "Vesk";
  main_window.width = 1320;
  main_window.height = 850;
  main_window.visible = false;
  (void)fake.shell.create_window(main_window);

  if (options.locked) {
    if (auto ok = store_lock_enabled(options.data_dir, fake.clock.now_ms()); !ok) {
      err << "setup: " << ok.error().text() << '\n';
      return 1;
    }
  }

  app::SetupOptions setup_options;
  setup_options.data_dir = options.data_dir;
  setup_options.start_threads = false;
  setup_options.build_tray = false;
  if (auto ok = app::setup(app, setup_options); !ok) {
    err << "setup: " << ok.error().text() << '\n';
    return 1;
  }
  fake.shell.set_on_emit([&](const platform::fake::EmittedEvent& e) { output.line(event_line(e)); });

  std::string text;
  while (std::getline(in, text)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = util::parse_json(text, /*refuse_duplicate_keys=*/true);
    util::wipe_string(text);  // the line may carry a password
    text.shrink_to_fit();     // or a note of many MB
    if (!request || !request->is_object()) {
      output.line(
          "{\"err\":" +
          util::json_quote("bad request: " + (request ? std::string("not an object") : request.error())) +
          "}");
      continue;
    }
    // Looked at before cmd, so a line with both only moves the clock. A value that isn't an
    // integer falls through to the cmd check.
    if (auto it = request->find("advance_ms"); it != request->end() && it->is_number_integer()) {
      fake.clock.advance(std::chrono::milliseconds(it->get<std::int64_t>()));
      output.line("{\"ok\":null}");
      continue;
    }
    auto cmd = request->find("cmd");
    if (cmd == request->end() || !cmd->is_string()) {
      output.line("{\"err\":\"bad request: cmd is missing\"}");
      continue;
    }
    const std::string name = cmd->get<std::string>();
    std::string window = "main";
    if (auto w = request->find("window"); w != request->end() && w->is_string())
      window = w->get<std::string>();
    // Moved, not copied: the arguments may hold a large note.
    nlohmann::json args = nlohmann::json::object();
    if (auto a = request->find("args"); a != request->end()) args = std::move(*a);
    // Frees the rest of the request before the command runs. The cmd iterator points into it and
    // is dead from here on, which is why name and window are copies.
    request = nlohmann::json();

    std::mutex reply_mu;
    std::optional<core::Reply> reply;
    // The callback writes to reply_mu and reply in this pass of the loop, so the loop waits for it
    // below. A false result means no such command, and that is answered without waiting.
    const bool handled = app::dispatch(app, name, std::move(args), window, [&](core::Reply r) {
      std::lock_guard<std::mutex> hold(reply_mu);
      reply = std::move(r);
    });
    if (!handled) {
      output.line("{\"err\":" + util::json_quote("Command " + name + " not found") + "}");
      continue;
    }
    fake.shell.pump_until(
        [&] {
          // Pairs with the lock in the callback, which need not run on this thread.
          std::lock_guard<std::mutex> hold(reply_mu);
          return reply.has_value();
        },
        std::chrono::hours(1));
    std::lock_guard<std::mutex> hold(reply_mu);
    // The body is JSON already, so it is wrapped and not quoted: an ok reply with body [] prints
    // {"ok":[]}.
    output.reply(reply->ok ? "{\"ok\":" : "{\"err\":", reply->body, "}");
  }
  // The hook refers to the local output. It is taken off before the join, so events sent while
  // work finishes print nothing.
  fake.shell.set_on_emit({});
  runtime.join();
  return 0;
}

}  // namespace vesk::invoke
