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
// The folder beside the program that holds the extension.
inline constexpr char kWebExtensionFolder[] = "web-extension";

}  // namespace vesk::platform::gtk
