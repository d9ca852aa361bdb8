/*
 * Reads columns in order through one shared helper, which turns the first failure into a state
 * that stops further reads.
 */
#include "store/row_reader.hpp"

namespace vesk::store {

template <typename T>
T RowReader::take(Result<T> value) {
  // The argument was already read at the old col_, so this points the next getter at the following
  // column.
  ++col_;
  if (value) return std::move(*value);
  if (!error_) error_ = std::move(value.error());
  return T{};
}

std::string RowReader::text() { return error_ ? std::string() : take(stmt_.text(col_)); }

std::int64_t RowReader::integer() { return error_ ? 0 : take(stmt_.integer(col_)); }

double RowReader::real() { return error_ ? 0.0 : take(stmt_.real(col_)); }

std::optional<std::vector<std::uint8_t>> RowReader::blob_or_null() {
  return error_ ? std::nullopt : take(stmt_.blob_or_null(col_));
}

Status RowReader::status() const {
  if (error_) return fail(*error_);
  return {};
}

}  // namespace vesk::store
