// The page's messages: commands go to the command handler, framework operations run here after
// the capability check of the sending window's label.
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "platform/gtk/file_dialog.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/page_window.hpp"
#include "platform/gtk/reply_file.hpp"
#include "platform/gtk/web_view.hpp"
#include "util/json.hpp"
#include "util/json_wipe.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform::gtk {
namespace {

using Json = nlohmann::json;
using Respond = std::function<void(bool ok, std::string body)>;

std::string_view reply_head(bool ok) { return ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":"; }

bool is_large(std::string_view head, std::size_t body) { return head.size() + body + 1 >= kLargeReply; }

// One allocation of the final size. A large reply is written in ASCII: the page reads it as one
// string, and a single character beyond Latin-1 would make that string, and every value parsed
// from it, two bytes a character.
std::string reply_text(bool ok, std::span<const std::string_view> body, std::size_t size) {
  const std::string_view head = reply_head(ok);
  const bool large = is_large(head, size);
  if (large) {
    size = 0;
    for (const auto piece : body) size += util::json_ascii_size(piece);
  }
  std::string text;
  text.reserve(head.size() + size + 1);
  text.append(head);
  for (const auto piece : body) {
    if (large) util::append_json_ascii(text, piece);
    else text.append(piece);
  }
  text.push_back('}');
  return text;
}

// The body is wiped, since a large reply may hold secrets.
std::string reply_text(bool ok, std::string& body) {
  const std::string_view whole = body;
  std::string text = reply_text(ok, {&whole, 1}, body.size());
  util::wipe(body.data(), body.size());
  return text;
}

void fail(const Respond& respond, const std::string& sentence) { respond(false, util::json_quote(sentence)); }

FileDialogOptions dialog_options(const Json& args, bool save) {
  FileDialogOptions o;
  o.save = save;
  if (args.contains("title") && args["title"].is_string()) o.title = args["title"].get<std::string>();
  if (!save && args.contains("directory") && args["directory"].is_boolean()) o.directory = args["directory"].get<bool>();
  if (save && args.contains("defaultPath") && args["defaultPath"].is_string())
    o.default_path = args["defaultPath"].get<std::string>();
  if (args.contains("filters") && args["filters"].is_array()) {
    for (const auto& f : args["filters"]) {
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) continue;
      std::vector<std::string> exts;
      if (f.contains("extensions") && f["extensions"].is_array())
        for (const auto& e : f["extensions"])
          if (e.is_string()) exts.push_back(e.get<std::string>());
      o.filters.emplace_back(f["name"].get<std::string>(), std::move(exts));
    }
  }
  return o;
}

std::optional<bool> bool_arg(const Json& args, const char* key) {
  if (!args.contains(key) || !args[key].is_boolean()) return std::nullopt;
  return args[key].get<bool>();
}

}  // namespace

void GtkShell::page_message(PageWindow& window, const std::string& message, void* pending_reply) {
  auto* pending = static_cast<PendingReply*>(pending_reply);
  // Answers may come from worker threads; replies are sent on the main thread. One for the
  // extension (every reply to a request it sent, else a large one) is written into its memory
  // file here, where it was made, so the main loop neither copies nor wipes it, and its text
  // becomes none of WebKit's strings here.
  CommandRespond answer = [this, pending](bool ok, std::string body, std::shared_ptr<util::TextPieces> pieces) {
    const auto on_main = [this](std::function<void()> send) {
      if (on_main_thread()) send();
      else post(std::move(send));
    };
    const std::size_t size = pieces ? pieces->size() : body.size();
    if (maps_large_replies(pending) && (maps_every_reply(pending) || is_large(reply_head(ok), size))) {
      auto file = pieces ? ReplyFile::write(reply_head(ok), *pieces) : ReplyFile::write(reply_head(ok), body);
      if (std::shared_ptr<ReplyFile> sent = std::move(file)) {
        on_main([pending, sent] { send_mapped_reply(pending, sent); });
        return;
      }
    }
    std::string text = pieces ? reply_text(ok, pieces->pieces(), pieces->size()) : reply_text(ok, body);
    pieces.reset();  // wiped now if it must be
    on_main([pending, text = std::move(text)]() mutable { send_reply(pending, std::move(text)); });
  };
  Respond respond = [answer](bool ok, std::string body) { answer(ok, std::move(body), nullptr); };
  auto parsed = util::parse_secret_json(message, /*refuse_duplicate_keys=*/true);
  if (!parsed || !parsed->is_object() || !(*parsed)["kind"].is_string() || !(*parsed)["name"].is_string()) {
    if (parsed) util::wipe_json_strings(*parsed);  // its arguments may still hold a password
    fail(respond, "Bad data: a bridge message must name its kind and command");
    return;
  }
  const std::string kind = (*parsed)["kind"].get<std::string>();
  const std::string name = (*parsed)["name"].get<std::string>();
  // The arguments may hold a password or a login's secrets: taken out of the tree, and both wiped
  // once the command has its own copy.
  util::SecureString args((*parsed)["args"].is_string() ? std::move((*parsed)["args"].get_ref<std::string&>())
                                                        : std::string("{}"));
  util::wipe_json_strings(*parsed);
  if (kind == "invoke") {
    if (!command_handler_) {
      fail(respond, "Vesk isn't ready yet.");
      return;
    }
    command_handler_(window.label, name, args.str(), std::move(answer));
  } else if (kind == "op") {
    auto refusal = options_.pages.refuse_op ? options_.pages.refuse_op(window.label, name)
                                            : std::optional<std::string>("Vesk isn't ready yet.");
    if (refusal) {
      fail(respond, *refusal);
      return;
    }
    run_op(window, name, args.str(), std::move(respond));
  } else {
    fail(respond, "Bad data: unknown bridge message kind " + kind);
  }
}

void GtkShell::run_op(PageWindow& w, const std::string& name, const std::string& args_text, Respond respond) {
  auto parsed = util::parse_json(args_text, /*refuse_duplicate_keys=*/true);
  const Json args = parsed && parsed->is_object() ? *parsed : Json::object();
  GtkWindow* win = GTK_WINDOW(w.window);
  const std::string label = w.label;
  auto done = [&] { respond(true, "null"); };

  if (name == "window_show") {
    gtk_widget_show(w.window);
    gtk_window_present(win);
    gtk_widget_grab_focus(GTK_WIDGET(w.view));
    done();
  } else if (name == "window_hide") {
    gtk_widget_hide(w.window);
    done();
  } else if (name == "window_minimize") {
    gtk_window_iconify(win);
    done();
  } else if (name == "window_toggle_maximize") {
    if (gtk_window_is_maximized(win)) {
      gtk_window_unmaximize(win);
    } else {
      gtk_window_maximize(win);
    }
    done();
  } else if (name == "window_close") {
    done();
    close_requested(label);
  } else if (name == "window_is_maximized") {
    respond(true, gtk_window_is_maximized(win) ? "true" : "false");
  } else if (name == "window_start_dragging") {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(win, 1, x, y, GDK_CURRENT_TIME);
    done();
  } else if (name == "window_geometry") {
    const int scale = gtk_widget_get_scale_factor(w.window);
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(win, &x, &y);
    gtk_window_get_size(win, &width, &height);
    Json out{{"scaleFactor", scale}, {"x", x * scale}, {"y", y * scale}, {"width", width * scale}, {"height", height * scale}};
    respond(true, out.dump());
  } else if (name == "window_set_always_on_top") {
    auto on = bool_arg(args, "onTop");
    if (!on) return fail(respond, "window_set_always_on_top needs onTop, a boolean.");
    gtk_window_set_keep_above(win, *on);
    done();
  } else if (name == "window_set_decorations") {
    auto on = bool_arg(args, "decorated");
    if (!on) return fail(respond, "window_set_decorations needs decorated, a boolean.");
    gtk_window_set_decorated(win, *on);
    done();
  } else if (name == "window_set_effects") {
    done();  // X11 windows have no backdrop effects
  } else if (name == "webview_set_zoom") {
    if (!args.contains("factor") || !args["factor"].is_number() || args["factor"].get<double>() <= 0)
      return fail(respond, "webview_set_zoom needs factor, a positive number.");
    webkit_web_view_set_zoom_level(w.view, args["factor"].get<double>());
    done();
  } else if (name == "dialog_open" || name == "dialog_save") {
    show_file_dialog(win, dialog_options(args, name == "dialog_save"), [respond](DialogAnswer answer) {
      if (!answer) return respond(false, util::json_quote(answer.error()));
      if (!answer->has_value()) return respond(true, "null");
      respond(true, util::json_quote((**answer).front()));
    });
  } else if (name == "update_check") {
    if (updates_ == nullptr) return respond(true, "null");
    updates_->check(std::move(respond));
  } else if (name == "update_install") {
    if (updates_ == nullptr) return fail(respond, "There's no update to install.");
    updates_->install([this, label](std::string payload) { (void)emit("vesk-update://progress", payload, label); },
                      std::move(respond));
  } else if (name == "app_restart") {
    done();
    restart();
  } else {
    fail(respond, "Unknown framework operation " + name + ".");
  }
}

}  // namespace vesk::platform::gtk
