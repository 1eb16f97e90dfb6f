// The ten velocity curves over every velocity, against their formulas
// worked out here in extended precision, and the values a user reads off
// the curves.
#include "common/velocity_contour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velocity_contour::apply;

// f(h) written out once more, independently, in long double.
long double formula(int curve, long double h) {
  const long double c = h - 0.5L;
  const long double rest = h < 1.0L ? 1.0L - h : 0.0L;
  switch (curve) {
    case 1:
      return h * h;
    case 2:
      return 1.0L - rest * rest;
    case 3:
      return h * h * h * h;
    case 4:
      return 1.0L - std::sqrt(rest);
    case 5:
      return std::sqrt(h);
    case 6:
      return (1.0L - std::sqrt(rest)) * (1.0L - std::sqrt(rest));
    case 7:
      return 0.5L + 2.0L * c * std::fabs(c);
    case 8:
      return 2.0L * h - 0.5L - 2.0L * c * std::fabs(c);
    case 9:
      return 0.5L + 4.0L * c * c * c;
    default:
      return h;
  }
}

TEST(VelocityContour, EveryCurveFollowsItsFormulaAtEveryVelocity) {
  const float per_step = 1.0f / 127.0f;
  for (int curve = 1; curve <= 9; ++curve) {
    for (int v = 1; v <= 127; ++v) {
      const float h = static_cast<float>(v) * per_step;  // h is held as a float
      const long double scaled = 127.0L * formula(curve, h);
      long expected = std::lround(static_cast<double>(scaled));
      if (expected < 1) expected = 1;
      EXPECT_EQ(apply(curve, v), expected) << "curve " << curve << " velocity " << v;
    }
  }
}

TEST(VelocityContour, LinearAndIndicesOutsideTheListLeaveTheVelocity) {
  for (int curve : {0, -1, 10, 32767, -32768})
    for (int v = 1; v <= 127; ++v) EXPECT_EQ(apply(curve, v), v) << curve;
}

TEST(VelocityContour, ValuesAtVelocities1_32_64_96_127) {
  struct Case {
    int curve;
    int at[5];
  };
  const Case cases[] = {
      {1, {1, 8, 32, 73, 127}},     // Exp
      {2, {2, 56, 96, 119, 127}},   // Inv.Exp
      {3, {1, 1, 8, 41, 127}},      // Exp2
      {4, {1, 17, 38, 64, 127}},    // Root
      {5, {11, 64, 90, 110, 127}},  // Inv.Root
      {6, {1, 2, 11, 33, 127}},     // Exp.Root
      {7, {2, 48, 64, 80, 127}},    // S_Crv
      {8, {1, 16, 64, 112, 127}},   // Inv.S_Crv
      {9, {3, 56, 64, 72, 127}},    // S_Crv2
  };
  const int velocities[5] = {1, 32, 64, 96, 127};
  for (const Case& c : cases)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(apply(c.curve, velocities[i]), c.at[i]) << c.curve << " at " << velocities[i];
}

TEST(VelocityContour, AZeroResultBecomesOneAndNothingLeavesTheByte) {
  EXPECT_EQ(apply(velocity_contour::kExp2, 20), 1);  // 127 × (20/127)^4 is 0.08
  EXPECT_EQ(apply(velocity_contour::kExp, 100), 79);
  EXPECT_EQ(apply(velocity_contour::kExp, 64), 32);
  for (int curve = 0; curve < velocity_contour::kCurveCount; ++curve)
    for (int v = 1; v <= 127; ++v) {
      EXPECT_GE(apply(curve, v), 1);
      EXPECT_LE(apply(curve, v), 127);
    }
}

TEST(VelocityContour, InvSCurveMirrorsSCurveAboutTheStraightLine) {
  for (int v = 1; v <= 127; ++v) {
    const int sum = apply(velocity_contour::kSCurve, v) + apply(velocity_contour::kInvSCurve, v);
    EXPECT_NEAR(sum, 2 * v, 1) << v;  // each side rounds on its own
  }
}

}  // namespace
