#pragma once
// The page's side of the bridge: a command name and its JSON argument text from a window,
// answered exactly once through `respond` (maybe later, from a worker thread).

#include <functional>
#include <memory>
#include <string>

#include "util/text_pieces.hpp"

namespace vesk::core {
class App;
}

namespace vesk::app {

// ok: `body` is the JSON result; else `body` is the JSON string of the error sentence. A long
// result may come as `pieces` instead, `body` then empty.
using PageRespond = std::function<void(bool ok, std::string body, std::shared_ptr<util::TextPieces> pieces)>;

// Main thread. Arguments must be a JSON object (empty text reads as {}); an unknown name answers
// "Command {} not found".
void handle_page_command(core::App& app, const std::string& window, const std::string& name, const std::string& args_json,
                         PageRespond respond);

}  // namespace vesk::app
