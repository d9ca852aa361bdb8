#include "store/row_reader.hpp"

#include <gtest/gtest.h>

#include "testing/test_app.hpp"

namespace vesk::store {
namespace {

// One row of (text, integer, real, blob) read as given, and read with a column of the wrong type:
// the first wrong column is the one reported, and nothing after it is read.
TEST(RowReader, ReadsInOrderAndReportsTheFirstColumnThatFails) {
  testing::TempDir dir;
  auto db = core::Db::open((dir / "rows.db").string());
  ASSERT_TRUE(db) << db.error().text();
  struct Case {
    const char* name;
    const char* select;
    std::string error;  // empty: the row reads
  } cases[] = {
      {"every column as asked", "SELECT 'a', 7, 2.5, x'0102'", ""},
      {"a null blob reads as none", "SELECT 'a', 7, 2.5, NULL", ""},
      {"a null text", "SELECT NULL, 'seven', 2.5, x'01'", "Database error: Invalid column type Null at index: 0, expected Text"},
      {"a text where a number stands", "SELECT 'a', 'seven', 'x', x'01'",
       "Database error: Invalid column type Text at index: 1, expected Integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stmt = db->prepare(c.select);
    ASSERT_TRUE(stmt) << stmt.error().text();
    auto has = stmt->step();
    ASSERT_TRUE(has && *has);
    RowReader r(*stmt);
    const std::string text = r.text();
    const std::int64_t number = r.integer();
    const double real = r.real();
    const auto blob = r.blob_or_null();
    const auto status = r.status();
    if (c.error.empty()) {
      ASSERT_TRUE(status) << status.error().text();
      EXPECT_EQ(text, "a");
      EXPECT_EQ(number, 7);
      EXPECT_EQ(real, 2.5);
      EXPECT_EQ(blob.has_value(), std::string(c.select).ends_with("x'0102'"));
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().text(), c.error);
      EXPECT_EQ(real, 0.0);  // read after the failure: nothing
      EXPECT_FALSE(blob.has_value());
    }
  }
}

}  // namespace
}  // namespace vesk::store
