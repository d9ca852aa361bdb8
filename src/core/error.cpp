/*
 * Turns an AppError into its display text: a prefix for some kinds, a fixed sentence for the
 * locked ones, the bare detail otherwise.
 */
#include "core/error.hpp"

namespace vesk {

std::string AppError::text() const {
  switch (kind_) {
    case ErrorKind::Database:
      return "Database error: " + detail_;
    case ErrorKind::Json:
      return "Bad data: " + detail_;
    case ErrorKind::VaultLocked:
      return "The lockbox is locked.";
    case ErrorKind::AppLocked:
      return "Vesk is locked.";
    case ErrorKind::Io:
    case ErrorKind::Framework:
    case ErrorKind::Message:
      break;
  }
  return detail_;
}

}  // namespace vesk
