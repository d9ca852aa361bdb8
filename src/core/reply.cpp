/*
 * Builds replies whose first field tells success from error; ready JSON passes through unchanged,
 * while plain text and error sentences are quoted as JSON strings.
 */
#include "core/reply.hpp"

#include <memory>

#include "util/json.hpp"

namespace vesk::core {

Reply reply_json(std::string body) { return Reply{true, std::move(body)}; }

Reply reply_error(const AppError& error) { return Reply{false, util::json_quote(error.text())}; }

Reply reply_string(const std::string& text) { return Reply{true, util::json_quote(text)}; }

Reply reply_pieces(util::TextPieces body) {
  return Reply{true, {}, false, std::make_shared<util::TextPieces>(std::move(body))};
}

}  // namespace vesk::core
