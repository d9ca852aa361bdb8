#pragma once
// What the program and its web-process extension agree on for handing a large reply over as a
// sealed memory file: the message, and the global the page's injected script takes (and deletes)
// before any page script runs.

namespace vesk::platform::gtk {

// A message to the page: parameters a string (the reply's one-time token), one file descriptor
// (a memory file holding the reply's text and a final NUL, sealed against growing and
// shrinking). The extension answers once it has parsed or refused it; the file is wiped then.
inline constexpr char kReplyMessage[] = "vesk-reply";
// The extension's reader in the page's own world: take(token) → the parsed reply, once.
inline constexpr char kReplyTaker[] = "__vesk_take_reply__";
// A request from the page, sent to the program: parameters a string (the bridge's key), one file
// descriptor (a memory file holding the request's JSON text, sealed against writes, growing and
// shrinking). The program answers with a string, the reply's text as the page reads it ({"take":
// token} when the reply came as a `kReplyMessage`). The request's text, which may hold a
// password, never becomes one of WebKit's strings in the program.
inline constexpr char kPostMessage[] = "vesk-post";
// The extension's sender in the page's own world: post(key, text, callback(replyText)).
inline constexpr char kRequestPoster[] = "__vesk_post_request__";
// The folder beside the program that holds the extension.
inline constexpr char kWebExtensionFolder[] = "web-extension";

}  // namespace vesk::platform::gtk
