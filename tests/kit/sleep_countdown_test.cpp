/*
 * Checks that countDown takes count off left but holds at -1, at the int32_t limits and over many
 * calls.
 */
#include <gtest/gtest.h>

#include <climits>

#include "common/sleep_countdown.h"

namespace {

TEST(SleepCountdown, StopsJustBelowZeroWhateverTheHostKeepsCalling) {
  const struct {
    int32_t left, count, expected;
  } cases[] = {
      {64, 16, 48},   {64, 64, 0},        {64, 65, -1},  {0, 16, -1},
      {-1, 16, -1},   {-1, INT_MAX, -1},  {INT_MAX, INT_MAX, 0},
      {INT_MIN, 1, -1},  // a count left by anything older still recovers
  };
  for (const auto& c : cases)
    EXPECT_EQ(countDown(c.left, c.count), c.expected) << c.left << " - " << c.count;
}

// 200 × 2^30 is far beyond int32_t, so a plain running subtraction would not stay in range.
TEST(SleepCountdown, HoursOfCallsAfterTheRequestNeverComeBackAboveZero) {
  int32_t left = 1024;
  for (int hour = 0; hour < 200; ++hour) left = countDown(left, 1 << 30);
  EXPECT_EQ(left, -1);
}

}  // namespace
