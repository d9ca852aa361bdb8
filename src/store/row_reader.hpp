#pragma once
// Reading one result row column after column, the first failure kept: a row's reader checks once
// at the end instead of after every column.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/db.hpp"
#include "core/error.hpp"

namespace vesk::store {

class RowReader {
 public:
  // Starts at column `first` of the statement's current row.
  explicit RowReader(const core::Stmt& stmt, int first = 0) : stmt_(stmt), col_(first) {}

  // Each reads the next column; after a failure (this column's or an earlier one's) it reads
  // nothing and gives the type's empty value.
  std::string text();
  std::int64_t integer();
  bool flag() { return integer() != 0; }
  double real();
  std::optional<std::vector<std::uint8_t>> blob_or_null();

  // The first column that did not read as asked, as the statement's reader failed on it.
  [[nodiscard]] Status status() const;

 private:
  template <typename T>
  T take(Result<T> value);

  const core::Stmt& stmt_;
  int col_;
  std::optional<AppError> error_;
};

}  // namespace vesk::store
