#include "platform/gtk/web_view.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <libsoup/soup.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/held_replies.hpp"
#include "platform/gtk/page_window.hpp"
#include "platform/gtk/painting.hpp"
#include "platform/gtk/posted_request.hpp"
#include "platform/gtk/reply_file.hpp"
#include "platform/gtk/web_process/reply_channel.hpp"
#include "util/free_memory.hpp"
#include "util/json.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform::gtk {

// page_bridge.js, embedded at build time.
extern const char kPageBridgeScript[];

constexpr const char* kAppPrefix = "vesk://app/";
constexpr const char* kReplyPath = "/_reply/";
// An unfetched reply (its page reloaded meanwhile) is dropped after this.
constexpr guint kHeldSeconds = 60;

struct PendingReply {
  WebKitScriptMessageReply* reply;  // a script message's, or null for a request of the extension
  JSCContext* context;
  std::string label;
  WebKitWebView* view;  // a reference of its own
  bool mapped;          // the page's web process reads a large reply from a memory file
  WebKitUserMessage* posted = nullptr;  // the extension's request, answered with the reply's text
};

bool is_app_uri(const char* uri) { return uri != nullptr && g_str_has_prefix(uri, kAppPrefix); }

namespace {

// Large replies travel as the body of a response of our scheme: the script-message reply would
// be copied and converted to a JavaScript string several times over in both processes.
HeldReplies& held_replies() {
  static HeldReplies replies;  // main thread only
  return replies;
}

void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type, GBytes* bytes,
            const std::vector<std::pair<std::string, std::string>>& extra) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(status), nullptr);
  // Setting the headers replaces the response's content type, and with nosniff WebKit drops a
  // style sheet that has none: the type goes into the headers too, and is set again after them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : extra) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_response_set_content_type(answer, content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
}

void finish_asset(WebKitURISchemeRequest* request, const PageResponse& response) {
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  finish(request, response.status, response.content_type, bytes, response.headers);
  g_bytes_unref(bytes);
}

// Only a GET from the page of the window the reply answers, on our origin, with the reply's
// token, and only once.
void serve_reply(WebKitURISchemeRequest* request, GtkShell& shell, std::string_view token) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  PageWindow* window = view != nullptr ? shell.find_by_view(view) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::unique_ptr<HeldText> text;
  if (window != nullptr && is_app_uri(webkit_web_view_get_uri(view)) && method != nullptr &&
      std::strcmp(method, "GET") == 0)
    text = held_replies().take(window->label, token);
  if (!text) {
    finish_asset(request, PageResponse{404, "text/plain", "Not found", {}});
    return;
  }
  HeldText* raw = text.release();
  GBytes* bytes = g_bytes_new_with_free_func(raw->text.data(), raw->text.size(),
                                             +[](gpointer data) {
                                               delete static_cast<HeldText*>(data);
                                               util::give_back_free_memory();
                                             },
                                             raw);
  finish(request, 200, "application/json", bytes,
         {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
  g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_uri(uri)) {
    finish_asset(request, PageResponse{404, "text/plain", "Not found", {}});
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr && g_str_has_prefix(path, kReplyPath)) {
    serve_reply(request, *static_cast<GtkShell*>(data), path + std::strlen(kReplyPath));
    return;
  }
  const PageSource& pages = static_cast<GtkShell*>(data)->pages();
  finish_asset(request, pages.serve ? pages.serve(path != nullptr ? path : "")
                                    : PageResponse{404, "text/plain", "Not found", {}});
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) uri = "";
  const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  const Navigation verdict = decide_navigation(uri, type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION, link,
                                               GPOINTER_TO_INT(data) != 0);
  if (verdict == Navigation::Load) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == Navigation::OpenOutside) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
      std::fprintf(stderr, "opening a link: %s\n", error->message);
      g_error_free(error);
    }
  }
  return TRUE;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* window = static_cast<PageWindow*>(data);
  const char* uri = webkit_web_view_get_uri(window->view);
  if (!is_app_uri(uri)) {
    // Another origin gets nothing from us, not even an error.
    const std::string from = uri != nullptr ? std::string(uri).substr(0, 80) : "(no page)";
    std::fprintf(stderr, "bridge: ignored a message from %s\n", from.c_str());
    return TRUE;
  }
  if (!carries_key(value, window->bridge_key)) {
    // Only the page's own injected script holds the key: a frame posting to the handler gets nothing.
    std::fprintf(stderr, "bridge: ignored a message without the page's key\n");
    return TRUE;
  }
  char* json = jsc_value_to_json(value, 0);
  JSCValue* mapped = jsc_value_object_get_property(value, "mapped");
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), window->label,
                                   WEBKIT_WEB_VIEW(g_object_ref(window->view)),
                                   jsc_value_is_boolean(mapped) && jsc_value_to_boolean(mapped)};
  g_object_unref(mapped);
  // The message may carry a password: no copy of it outlives the call unwiped.
  util::SecureString message(json != nullptr ? std::string(json) : std::string());
  if (json != nullptr) util::wipe(json, std::strlen(json));
  g_free(json);
  window->shell->page_message(*window, message.str(), pending);
  return TRUE;
}

// A request the page's extension sent in a memory file: read into a buffer that is wiped, so the
// text becomes none of WebKit's strings here. Refused (and unanswered) like a script message
// from another page or without the key.
gboolean on_posted(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), kPostMessage) != 0) return FALSE;
  auto* window = static_cast<PageWindow*>(data);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  const char* given = parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                          ? g_variant_get_string(parameters, nullptr)
                          : "";
  const int fd = fds != nullptr && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
  if (fd < 0) {
    std::fprintf(stderr, "bridge: ignored a request without its file\n");
    return TRUE;
  }
  auto text = read_posted_request(is_app_uri(webkit_web_view_get_uri(view)), given, window->bridge_key, fd);
  close(fd);
  if (!text) {
    std::fprintf(stderr, "bridge: ignored %s\n", text.error().c_str());
    return TRUE;
  }
  auto* pending = new PendingReply{nullptr, nullptr, window->label, WEBKIT_WEB_VIEW(g_object_ref(view)), true,
                                   WEBKIT_USER_MESSAGE(g_object_ref(message))};
  window->shell->page_message(*window, text->str(), pending);
  return TRUE;
}

void on_crash(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  std::fprintf(stderr, "web view: the page's process ended; reloading\n");
  webkit_web_view_reload(view);
}

WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
  return WEBKIT_WEB_VIEW(static_cast<GtkShell*>(data)->automation_view());
}

}  // namespace

bool carries_key(JSCValue* message, const std::string& key) {
  if (key.empty() || !jsc_value_is_object(message)) return false;
  JSCValue* field = jsc_value_object_get_property(message, "key");
  char* given = jsc_value_is_string(field) ? jsc_value_to_string(field) : nullptr;
  g_object_unref(field);
  if (given == nullptr) return false;
  const std::size_t length = std::strlen(given);
  unsigned char diff = length == key.size() ? 0 : 1;
  for (std::size_t i = 0; i < length && i < key.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ key[i]);
  g_free(given);
  return diff == 0;
}

Navigation decide_navigation(std::string_view uri, bool in_view, bool link_click, bool automation) {
  // Tests force foreign pages into a view to prove the bridge ignores them; only with automation.
  const bool exempt = automation && (uri.starts_with("data:") || uri.starts_with("file:") || uri == "about:blank");
  if (in_view && (uri.starts_with(kAppPrefix) || exempt)) return Navigation::Load;
  // A form submission, even one the user set off, carries what was typed: it never leaves.
  const bool outside = uri.starts_with("https://") || uri.starts_with("http://") || uri.starts_with("mailto:");
  return link_click && outside ? Navigation::OpenOutside : Navigation::Ignore;
}

namespace {

void answered(GObject* view, GAsyncResult* result, gpointer data) {
  if (WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
    g_object_unref(answer);
  // Wiped now that the extension has answered, or its page is gone; on one of GLib's pool threads,
  // since wiping and freeing many MB would hold up the main loop for several milliseconds.
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, data, nullptr);
  g_task_run_in_thread(task, +[](GTask* self, gpointer, gpointer file, GCancellable*) {
    delete static_cast<std::shared_ptr<ReplyFile>*>(file);
    g_task_return_boolean(self, TRUE);
  });
  g_object_unref(task);
}

// The text is wiped once the view has its copy: a reply may hold a revealed secret.
void return_text(PendingReply* pending, std::string text) {
  if (pending->posted != nullptr) {
    webkit_user_message_send_reply(pending->posted, webkit_user_message_new(kPostMessage, g_variant_new_string(text.c_str())));
    util::wipe_string(text);
    g_object_unref(pending->posted);
  } else {
    JSCValue* value = jsc_value_new_string(pending->context, text.c_str());
    util::wipe_string(text);
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
  }
  g_object_unref(pending->view);
  delete pending;
}

}  // namespace

bool maps_large_replies(const PendingReply* pending) { return pending->mapped; }

bool maps_every_reply(const PendingReply* pending) { return pending->posted != nullptr; }

void send_mapped_reply(PendingReply* pending, std::shared_ptr<ReplyFile> file) {
  const int sent = dup(file->fd());
  if (sent < 0) {
    // The page reads it from our scheme instead.
    const std::string_view bytes = file->bytes();
    std::string text(bytes.substr(0, bytes.size() - 1));
    file.reset();
    send_reply(pending, std::move(text));
    return;
  }
  // The page takes the parsed reply from its extension by this token (see `ipc_script`).
  const std::string token = random_token();
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&sent, 1);
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list(kReplyMessage, g_variant_new_string(token.c_str()), fds);
  g_object_unref(fds);
  webkit_web_view_send_message_to_page(pending->view, message, nullptr, answered,
                                       new std::shared_ptr<ReplyFile>(std::move(file)));
  return_text(pending, "{\"take\":\"" + token + "\"}");
}

void send_reply(PendingReply* pending, std::string text) {
  if (text.size() < kLargeReply) return return_text(pending, std::move(text));
  // The page fetches the text itself (see `ipc_script`); the message carries only the token.
  const std::string token = held_replies().hold(pending->label, std::move(text));
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kHeldSeconds,
      +[](gpointer data) -> gboolean {
        if (held_replies().drop(*static_cast<std::string*>(data))) util::give_back_free_memory();
        return G_SOURCE_REMOVE;
      },
      new std::string(token), +[](gpointer data) { delete static_cast<std::string*>(data); });
  return_text(pending, "{\"fetch\":\"" + token + "\"}");
}

namespace {
WebKitWebContext* g_app_context = nullptr;
}  // namespace

WebKitWebContext* app_web_context() {
  return g_app_context != nullptr ? g_app_context : webkit_web_context_get_default();
}

std::string find_web_extension_folder(const std::string& program_dir) {
  for (const char* relative : {kWebExtensionFolder, VESK_INSTALLED_EXTENSION_DIR}) {
    gchar* folder = g_build_filename(program_dir.c_str(), relative, nullptr);
    std::string found = g_file_test(folder, G_FILE_TEST_IS_DIR) ? folder : "";
    g_free(folder);
    if (!found.empty()) return found;
  }
  return "";
}

void register_app_scheme(GtkShell& shell, const ShellOptions& options) {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", options.web_data_dir.empty() ? nullptr : options.web_data_dir.c_str(),
      "base-cache-directory", options.web_cache_dir.empty() ? nullptr : options.web_cache_dir.c_str(), nullptr);
  g_app_context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  WebKitWebContext* context = g_app_context;
  // The extension that reads large replies is found from the program's own place; without it
  // the page fetches them from our scheme.
  if (gchar* program = g_file_read_link("/proc/self/exe", nullptr)) {
    gchar* folder = g_path_get_dirname(program);
    const std::string extensions = find_web_extension_folder(folder);
    if (!extensions.empty()) webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
    g_free(folder);
    g_free(program);
  }
  webkit_web_context_register_uri_scheme(context, "vesk", serve, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "vesk");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "vesk");
  if (options.automation) webkit_web_context_set_automation_allowed(context, TRUE);
}

void connect_automation(GtkShell& shell) {
  g_signal_connect(app_web_context(), "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "Vesk");
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), data);
                   }),
                   &shell);
}

WebKitWebView* create_page_view(PageWindow& window, const std::string& page, bool automation, bool transparent) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  window.bridge_key = random_token();
  const std::string script = ipc_script(window.label, window.bridge_key, automation);
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  g_signal_connect(content, "script-message-with-reply-received::vesk", G_CALLBACK(on_message), &window);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "vesk", nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  choose_compositing(settings);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_web_context(),
                                            "user-content-manager", content, "settings", settings,
                                            "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), GINT_TO_POINTER(automation ? 1 : 0));
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_crash), nullptr);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_posted), &window);
  // No native context menu: the page has its own.
  g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                        WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  webkit_web_view_load_uri(view, (std::string(kAppPrefix) + page).c_str());
  return view;
}

std::string ipc_script(const std::string& label, const std::string& key, bool automation) {
  // The script is one function; the key is an argument of its one call, so it lives only in the
  // closure the call makes.
  return std::string("(") + kPageBridgeScript + ")(" + util::json_quote(label) + ", " + util::json_quote(key) + ", " +
         util::json_quote(kReplyTaker) + ", " + util::json_quote(kRequestPoster) + ", " + (automation ? "true" : "false") +
         ");\n";
}

}  // namespace vesk::platform::gtk
