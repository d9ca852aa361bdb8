#pragma once
// Turning command results into replies: the JSON of the value, or the JSON string of the error.

#include <string>
#include <utility>

#include "core/command.hpp"
#include "core/error.hpp"

namespace vesk::core {

Reply reply_json(std::string body);
Reply reply_error(const AppError& error);
inline Reply reply_null() { return Reply{true, "null"}; }
Reply reply_string(const std::string& text);
Reply reply_pieces(util::TextPieces body);

// For bodies that return nothing but can fail.
inline Reply reply_unit(const Status& result) { return result ? reply_null() : reply_error(result.error()); }

// For bodies that return a value: `write` turns the value into its JSON text.
template <class T, class Write>
Reply reply_with(Result<T>&& result, Write&& write) {
  if (!result) return reply_error(result.error());
  return reply_json(write(*result));
}

}  // namespace vesk::core
