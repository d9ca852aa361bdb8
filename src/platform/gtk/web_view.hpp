#pragma once
// The views: our scheme serving the embedded assets, the IPC global injected at document start,
// the script-message bridge, and navigation locked to our origin.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace vesk::platform::gtk {

struct PageWindow;

// True for addresses of our own origin ("vesk://app/..."), the only pages the bridge answers.
bool is_app_uri(const char* uri);

// What a navigation request gets: our own pages load in the view; only a link click to a web or
// mail address goes to the system opener; everything else, form submissions included, is dropped.
// `in_view` is a navigation of the view itself (not a new-window request).
enum class Navigation { Load, OpenOutside, Ignore };
Navigation decide_navigation(std::string_view uri, bool in_view, bool link_click, bool automation);

class GtkShell;
struct ShellOptions;
// Makes the process's web context (its website data and caches where `options` say, the
// extension from `find_web_extension_folder`) and registers the scheme on it, secure and
// CORS-enabled; once per process. It serves the embedded assets and the large replies held for
// `shell`'s windows.
void register_app_scheme(GtkShell& shell, const ShellOptions& options);

// The context `register_app_scheme` made (WebKit's default one before that).
WebKitWebContext* app_web_context();

// The folder of the web-process extension for a program in `program_dir`: "web-extension" beside
// it (the build folder), else the installed one, `VESK_INSTALLED_EXTENSION_DIR` relative to it;
// empty when neither is a folder.
std::string find_web_extension_folder(const std::string& program_dir);

// With automation on, WebKitWebDriver's session gets the shell's automation view.
void connect_automation(GtkShell& shell);

// A view for `window` that loads "vesk://app/" + `page`.
WebKitWebView* create_page_view(PageWindow& window, const std::string& page, bool automation, bool transparent);

// A page message waiting for its answer. `send_reply` answers (main thread) and frees it; a
// text of `kLargeReply` bytes or more is held for one fetch of "vesk://app/_reply/{token}" and
// the message carries {"fetch": token}.
inline constexpr std::size_t kLargeReply = 1 << 20;
struct PendingReply;
void send_reply(PendingReply* pending, std::string text);
// Whether the sending page reads large replies through its web-process extension; any thread.
bool maps_large_replies(const PendingReply* pending);
// Whether every reply goes that way, however small: the request came through the extension, and
// the reply's text must not become one of WebKit's strings here either; any thread.
bool maps_every_reply(const PendingReply* pending);
class ReplyFile;
// Main thread: `file` goes to the page's web process under a one-time token, the message carries
// {"take": token}, and the file is wiped once the extension has answered.
void send_mapped_reply(PendingReply* pending, std::shared_ptr<ReplyFile> file);

// The script injected at document start: defines window.__VESK_IPC__ for `label`. Its messages
// carry `key`, which stays in the script's closure: a frame or page script posting to the
// handler itself is not answered. With `automation`, tests get the raw bridge too.
std::string ipc_script(const std::string& label, const std::string& key, bool automation);

// True when `message` (a bridge message object) carries `key`; compared in constant time.
bool carries_key(JSCValue* message, const std::string& key);

}  // namespace vesk::platform::gtk
