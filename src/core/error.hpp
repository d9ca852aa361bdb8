#pragma once
// The program's one error type. Every fallible call returns Result<T>; a command's error reply is
// the JSON string of `text()`.

#include <expected>
#include <string>
#include <utility>

namespace vesk {

enum class ErrorKind { Database, Io, Json, Framework, VaultLocked, AppLocked, Message };

class AppError {
 public:
  static AppError database(std::string cause) { return {ErrorKind::Database, std::move(cause)}; }
  static AppError io(std::string cause) { return {ErrorKind::Io, std::move(cause)}; }
  static AppError json(std::string cause) { return {ErrorKind::Json, std::move(cause)}; }
  static AppError framework(std::string cause) { return {ErrorKind::Framework, std::move(cause)}; }
  static AppError vault_locked() { return {ErrorKind::VaultLocked, {}}; }
  static AppError app_locked() { return {ErrorKind::AppLocked, {}}; }
  static AppError message(std::string sentence) { return {ErrorKind::Message, std::move(sentence)}; }

  ErrorKind kind() const { return kind_; }
  // The cause or sentence as held, without the kind's prefix.
  const std::string& detail() const { return detail_; }
  // The display form that reaches the user.
  std::string text() const;

 private:
  AppError(ErrorKind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  ErrorKind kind_;
  std::string detail_;
};

// Builds the Message kind from a ready sentence.
inline AppError error_message(std::string sentence) { return AppError::message(std::move(sentence)); }

template <class T>
using Result = std::expected<T, AppError>;
using Status = std::expected<void, AppError>;

inline std::unexpected<AppError> fail(AppError error) { return std::unexpected(std::move(error)); }
inline std::unexpected<AppError> fail_message(std::string sentence) {
  return std::unexpected(AppError::message(std::move(sentence)));
}

}  // namespace vesk
