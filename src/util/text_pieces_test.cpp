#include "util/text_pieces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::util {
namespace {

// Pieces out of the buffers' order, one buffer cut in several places, one static piece, one empty.
TextPieces sample(std::string& expected) {
  std::vector<std::string> buffers = {std::string(5000, 'a') + "BCD", "long tail " + std::string(3000, 'z')};
  const std::string_view first = buffers[0], second = buffers[1];
  std::vector<std::string_view> pieces = {"[", second.substr(0, 4), first.substr(5000), "", first.substr(0, 5000),
                                          second.substr(4), "]"};
  expected.clear();
  for (const auto piece : pieces) expected.append(piece);
  return TextPieces(std::move(buffers), std::move(pieces), true);
}

TEST(TextPieces, JoinsInTheirOrderIntoOneStringOfItsLength) {
  std::string expected;
  TextPieces text = sample(expected);
  EXPECT_EQ(text.size(), expected.size());
  // Moved, the pieces still point into the buffers they came with.
  TextPieces moved = std::move(text);
  EXPECT_EQ(text.size(), 0u);
  EXPECT_TRUE(text.pieces().empty());
  const std::string joined = std::move(moved).join();
  EXPECT_EQ(joined, expected);
  EXPECT_LT(joined.capacity() - joined.size(), 32u);
  EXPECT_EQ(moved.size(), 0u);
  EXPECT_TRUE(moved.pieces().empty());
}

TEST(TextPieces, AnEmptyTextJoinsToNothing) {
  EXPECT_EQ(TextPieces().join(), "");
  EXPECT_EQ(TextPieces({}, {"[", "]"}, false).join(), "[]");
}

}  // namespace
}  // namespace vesk::util
