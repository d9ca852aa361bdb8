// Loaded into each page's web process. A large reply arrives as a sealed memory file and is
// parsed straight into the page's own JavaScript world; the page's injected script takes it
// once by its token. A request goes the other way in a sealed memory file, so its text (a
// password, say) never becomes one of WebKit's strings in the program, which can't wipe them.
// Nothing else is offered to the page: the reader and the sender are defined only on our own
// top page and the injected script removes them from the window before any page script runs.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "platform/gtk/web_process/reply_channel.hpp"

namespace {

using vesk::platform::gtk::kPostMessage;
using vesk::platform::gtk::kReplyMessage;
using vesk::platform::gtk::kReplyTaker;
using vesk::platform::gtk::kRequestPoster;

constexpr char kAppPrefix[] = "vesk://app/";
// Every reply waits here a moment (a burst of small ones may arrive before the page takes the
// first): many small ones may wait, but only a few large ones.
constexpr std::size_t kMaxHeld = 4096;
constexpr std::size_t kMaxHeldLarge = 16;
constexpr off_t kLargeReply = off_t{1} << 20;
constexpr guint kHeldSeconds = 60;
constexpr off_t kMaxReply = off_t{1} << 31;

// One page's parsed replies waiting for the page to take them, and the page's own world while
// its top document is ours (null otherwise: nothing is parsed then).
struct PageReplies {
  WebKitWebPage* page = nullptr;  // owns this
  JSCContext* context = nullptr;
  struct Entry {
    JSCValue* value;
    std::uint64_t order;
    bool large;
  };
  std::map<std::string, Entry, std::less<>> held;
  std::uint64_t next = 0;

  void clear() {
    for (auto& [token, entry] : held) g_object_unref(entry.value);
    held.clear();
    g_clear_object(&context);
  }
  void drop(const std::string& token) {
    auto it = held.find(token);
    if (it == held.end()) return;
    g_object_unref(it->second.value);
    held.erase(it);
  }
  // Drops the oldest reply (of the large ones only, with `large`).
  void drop_oldest(bool large) {
    auto oldest = held.end();
    for (auto it = held.begin(); it != held.end(); ++it)
      if ((!large || it->second.large) && (oldest == held.end() || it->second.order < oldest->second.order)) oldest = it;
    if (oldest == held.end()) return;
    g_object_unref(oldest->second.value);
    held.erase(oldest);
  }
  void keep(std::string token, JSCValue* value, bool large) {
    drop(token);
    if (large) {
      std::size_t count = 0;
      for (const auto& [t, entry] : held) count += entry.large ? 1 : 0;
      if (count >= kMaxHeldLarge) drop_oldest(true);
    }
    if (held.size() >= kMaxHeld) drop_oldest(false);
    held.emplace(std::move(token), Entry{value, next++, large});
  }
  ~PageReplies() { clear(); }
};

PageReplies& replies_of(WebKitWebPage* page) {
  auto* replies = static_cast<PageReplies*>(g_object_get_data(G_OBJECT(page), "vesk-replies"));
  if (replies == nullptr) {
    replies = new PageReplies;
    replies->page = page;
    g_object_set_data_full(G_OBJECT(page), "vesk-replies", replies,
                           +[](gpointer data) { delete static_cast<PageReplies*>(data); });
  }
  return *replies;
}

bool on_our_page(WebKitFrame* frame) {
  const char* uri = webkit_frame_get_uri(frame);
  return uri != nullptr && g_str_has_prefix(uri, kAppPrefix);
}

// The reader: the reply for `token`, once; undefined for any other token.
JSCValue* take(const char* token, gpointer data) {
  auto* replies = static_cast<PageReplies*>(data);
  auto it = token != nullptr ? replies->held.find(std::string_view(token)) : replies->held.end();
  if (it == replies->held.end()) return jsc_value_new_undefined(jsc_context_get_current());
  JSCValue* value = it->second.value;  // our reference goes to the caller
  replies->held.erase(it);
  return value;
}

// The request's text in a memory file sealed against writes, growing and shrinking; -1 when
// none can be made.
int request_file(const char* text, std::size_t size) {
  const int fd = memfd_create("vesk-request", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  for (std::size_t at = 0; at < size;) {
    const ssize_t n = write(fd, text + at, size - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    at += static_cast<std::size_t>(n);
  }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct Posted {
  JSCContext* context;  // the document that asked; its answer is dropped once it is gone
  JSCValue* callback;
  PageReplies* replies;
};

void call_back(Posted* posted, const char* text) {
  if (posted->replies->context == posted->context) {
    JSCValue* result = jsc_value_function_call(posted->callback, G_TYPE_STRING, text, G_TYPE_NONE);
    if (result != nullptr) g_object_unref(result);
  }
  g_object_unref(posted->callback);
  g_object_unref(posted->context);
  delete posted;
}

void post_answered(GObject* page, GAsyncResult* result, gpointer data) {
  auto* posted = static_cast<Posted*>(data);
  WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
  GVariant* parameters = answer != nullptr ? webkit_user_message_get_parameters(answer) : nullptr;
  if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
    call_back(posted, g_variant_get_string(parameters, nullptr));
  else
    call_back(posted, "{\"ok\":false,\"error\":\"Vesk didn't answer the page.\"}");
  if (answer != nullptr) g_object_unref(answer);
}

// The sender: the text goes to the program in a memory file; the callback gets the answer's text.
// Our copy of the text is wiped once written.
void post_request(const char* key, const char* text, JSCValue* callback, gpointer data) {
  auto* replies = static_cast<PageReplies*>(data);
  const std::size_t size = text != nullptr ? std::strlen(text) : 0;
  const int fd = text != nullptr ? request_file(text, size) : -1;
  if (text != nullptr) std::memset(const_cast<char*>(text), 0, size);
  if (fd < 0 || key == nullptr || replies->context == nullptr || !jsc_value_is_function(callback)) {
    if (fd >= 0) close(fd);
    if (jsc_value_is_function(callback)) {
      JSCValue* result = jsc_value_function_call(
          callback, G_TYPE_STRING, "{\"ok\":false,\"error\":\"Vesk couldn't send the page's request.\"}", G_TYPE_NONE);
      if (result != nullptr) g_object_unref(result);
    }
    return;
  }
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kPostMessage, g_variant_new_string(key), fds);
  g_object_unref(fds);
  auto* posted = new Posted{JSC_CONTEXT(g_object_ref(replies->context)), JSC_VALUE(g_object_ref(callback)), replies};
  webkit_web_page_send_message_to_view(replies->page, message, nullptr, post_answered, posted);
}

void window_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  PageReplies& replies = replies_of(page);
  replies.clear();  // a new document: what the last one didn't take is dropped
  if (!on_our_page(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  replies.context = JSC_CONTEXT(g_object_ref(context));
  JSCValue* global = jsc_context_get_global_object(context);
  JSCValue* reader = jsc_value_new_function(context, "take", G_CALLBACK(take), &replies, nullptr, JSC_TYPE_VALUE, 1,
                                            G_TYPE_STRING);
  jsc_value_object_define_property_data(global, kReplyTaker, JSC_VALUE_PROPERTY_CONFIGURABLE, reader);
  g_object_unref(reader);
  JSCValue* sender = jsc_value_new_function(context, "post", G_CALLBACK(post_request), &replies, nullptr, G_TYPE_NONE,
                                            3, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE);
  jsc_value_object_define_property_data(global, kRequestPoster, JSC_VALUE_PROPERTY_CONFIGURABLE, sender);
  g_object_unref(sender);
  g_object_unref(global);
  g_object_unref(context);
}

// The reply's text parsed in the page's world, or null. The file must be sealed against
// shrinking and growing (so the mapping stays whole) and end in a NUL (so the parse stays in it).
JSCValue* parse_reply(JSCContext* context, int fd, bool& large) {
  const int seals = fcntl(fd, F_GET_SEALS);
  struct stat st {};
  if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_GROW)) != (F_SEAL_SHRINK | F_SEAL_GROW) || fstat(fd, &st) != 0 ||
      st.st_size < 2 || st.st_size > kMaxReply)
    return nullptr;
  const auto size = static_cast<std::size_t>(st.st_size);
  large = st.st_size >= kLargeReply;
  // Populated at once: 13 MB faulted in a page at a time is slower than reading it.
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (map == MAP_FAILED) return nullptr;
  const auto* text = static_cast<const char*>(map);
  JSCValue* value = nullptr;
  if (text[size - 1] == '\0') {
    value = jsc_value_new_from_json(context, text);
    if (jsc_context_get_exception(context) != nullptr) {
      jsc_context_clear_exception(context);
      g_clear_object(&value);
    }
  }
  munmap(map, size);
  return value;
}

gboolean message_received(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kReplyMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  PageReplies& replies = replies_of(page);
  if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING) && fds != nullptr &&
      g_unix_fd_list_get_length(fds) == 1 && replies.context != nullptr) {
    const int fd = g_unix_fd_list_get(fds, 0, nullptr);
    if (fd >= 0) {
      bool large = false;
      if (JSCValue* value = parse_reply(replies.context, fd, large)) {
        const std::string token = g_variant_get_string(parameters, nullptr);
        replies.keep(token, value, large);
        // Untaken (the page went away before reading it): dropped after a while.
        struct Later {
          GWeakRef page;
          std::string token;
        };
        auto* later = new Later{{}, token};
        g_weak_ref_init(&later->page, page);
        g_timeout_add_seconds_full(
            G_PRIORITY_DEFAULT, kHeldSeconds,
            +[](gpointer data) -> gboolean {
              auto* l = static_cast<Later*>(data);
              if (GObject* p = static_cast<GObject*>(g_weak_ref_get(&l->page))) {
                replies_of(WEBKIT_WEB_PAGE(p)).drop(l->token);
                g_object_unref(p);
              }
              return G_SOURCE_REMOVE;
            },
            later,
            +[](gpointer data) {
              auto* l = static_cast<Later*>(data);
              g_weak_ref_clear(&l->page);
              delete l;
            });
      }
      close(fd);
    }
  }
  // The answer tells the program it may wipe the file, whether or not the reply was kept.
  webkit_user_message_send_reply(message, webkit_user_message_new(kReplyMessage, nullptr));
  return TRUE;
}

void page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(message_received), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(window_cleared), nullptr);
}
