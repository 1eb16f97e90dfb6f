// The Peak summary gives exactly the extremes a scan of the run finds, for
// runs of every length and alignment, in buffers of many sizes.

#include "sample_bank_viewers/waveform_display/peak_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<int16_t> noise(uint32_t count, uint32_t seed) {
  std::vector<int16_t> cells(count);
  uint32_t x = seed;
  for (int16_t& c : cells) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<int16_t>(x >> 16);
  }
  return cells;
}

TEST(PeakSummary, RunsGiveTheExtremesAScanFinds) {
  for (const uint32_t count : {1u, 15u, 16u, 17u, 255u, 256u, 257u, 4097u, 70001u, 1000000u}) {
    SCOPED_TRACE(count);
    std::vector<int16_t> cells = noise(count, count);
    cells[count / 2] = INT16_MIN;  // the extremes somewhere inside
    cells[count - 1] = INT16_MAX;
    waveform_display::PeakSummary summary;
    ASSERT_TRUE(summary.build(cells.data(), count, 7));
    EXPECT_TRUE(summary.holds(cells.data(), count, 7));
    EXPECT_FALSE(summary.holds(cells.data(), count, 8));
    uint32_t x = 5;
    for (int n = 0; n < 400; ++n) {
      x = x * 1664525u + 1013904223u;
      uint32_t first = x % count;
      x = x * 1664525u + 1013904223u;
      // Short, middling and long runs, and the whole buffer.
      const uint32_t span = n % 4 == 0 ? x % 40 : n % 4 == 1 ? x % 5000 : x;
      uint32_t last = first + span < count ? first + span : count - 1;
      if (n == 0) first = 0, last = count - 1;
      int16_t lo, hi;
      summary.range(first, last, lo, hi);
      const auto [mn, mx] = std::minmax_element(cells.begin() + first, cells.begin() + last + 1);
      ASSERT_EQ(lo, *mn) << first << ".." << last;
      ASSERT_EQ(hi, *mx) << first << ".." << last;
    }
  }
}

}  // namespace
