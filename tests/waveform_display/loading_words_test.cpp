// The library-wide loading words every loading deliverable keeps its own
// set of: the serial's wrap and the count of instances sharing blocks.
#include <gtest/gtest.h>

#include "common/loading_words.h"

namespace {

TEST(ChangeSerial, StaysWithinZeroTo0x7FFFFFFF) {
  const std::pair<int32_t, int32_t> steps[] = {
      {0, 1}, {1, 2}, {0x7FFFFFFE, 0x7FFFFFFF}, {0x7FFFFFFF, 0}, {-1, 0}, {INT32_MIN, 1}};
  for (const auto& [last, next] : steps) EXPECT_EQ(loading::serialAfter(last), next) << last;
}

TEST(SideCounts, TheLastInstanceOfASideLeaves) {
  loading::SideCounts sides;
  int blocks = 0, other = 0;
  sides.enter(&blocks, true);
  sides.enter(&blocks, true);
  sides.enter(&blocks, false);
  EXPECT_FALSE(sides.leave(&blocks, true));  // one audio side is left
  EXPECT_TRUE(sides.leave(&blocks, true));
  EXPECT_TRUE(sides.leave(&blocks, false));
  EXPECT_TRUE(sides.leave(&other, true));  // never entered: its presence half decides
}

}  // namespace
