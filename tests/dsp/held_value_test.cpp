// A held output: written for the hold after each change, then settled.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/held_value.h"

namespace {

TEST(HeldValue, WritesTheValueForTheHoldAfterEachChangeThenSettles) {
  struct Step {
    float set;       // NaN: no Set this step
    bool changed;
    size_t render;
    bool settled;
  };
  const float none = std::numeric_limits<float>::quiet_NaN();
  const Step steps[] = {
      {1.5f, true, 6, false},  // 6 of 10
      {1.5f, false, 4, true},  // the same value does not restart the hold
      {-0.0f, true, 16, true},
      {0.0f, true, 9, false},  // -0.0 to 0.0 is a change: the bits differ
      {none, false, 1, true},
  };
  dsp::HeldValue held;
  held.Init(10);
  held.Set(0.25f);
  std::vector<float> out(17);
  held.Render(out.data(), 10);
  ASSERT_TRUE(held.settled());
  for (const Step& s : steps) {
    if (!std::isnan(s.set)) {
      EXPECT_EQ(held.Set(s.set), s.changed) << s.set;
    }
    std::fill(out.begin(), out.end(), 99.0f);
    held.Render(out.data(), s.render);
    for (size_t i = 0; i < s.render; ++i) EXPECT_EQ(out[i], held.value());
    EXPECT_EQ(out[s.render], 99.0f);
    EXPECT_EQ(held.settled(), s.settled) << s.set;
  }
}

TEST(HeldValue, ANullOutputStillCountsDown) {
  dsp::HeldValue held;
  held.Init(4);
  held.Set(2.0f);
  held.Render(nullptr, 3);
  EXPECT_FALSE(held.settled());
  held.Render(nullptr, 3);
  EXPECT_TRUE(held.settled());
}

}  // namespace
