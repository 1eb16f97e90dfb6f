#pragma once
// The ten velocity curves the MIDI split and the MIDI separator apply to
// note velocities, and the choice list that names them.

#include <cmath>
#include <cstdint>

namespace velocity_contour {

enum Curve : int {
  kLinear,
  kExp,
  kInvExp,
  kExp2,
  kRoot,
  kInvRoot,
  kExpRoot,
  kSCurve,
  kInvSCurve,
  kSCurve2,
  kCurveCount
};

// The list position is the curve index.
constexpr char kCurveList[] =
    "Linear,Exp,Inv.Exp,Exp2,Root,Inv.Root,Exp.Root,S_Crv,Inv.S_Crv,S_Crv2";

// f(h) of one curve over h in [0, 1], in double.
inline double shape(int curve, double h) {
  // 127 × (1/127 as a float) lands a hair either side of 1; a root of a
  // negative hair would be NaN.
  const double rest = h < 1.0 ? 1.0 - h : 0.0;
  const double centred = h - 0.5;
  switch (curve) {
    case kExp:
      return h * h;
    case kInvExp:
      return 1.0 - rest * rest;
    case kExp2:
      return (h * h) * (h * h);
    case kRoot:
      return 1.0 - std::sqrt(rest);
    case kInvRoot:
      return std::sqrt(h);
    case kExpRoot: {
      const double root = 1.0 - std::sqrt(rest);
      return root * root;
    }
    case kSCurve:
      return 0.5 + 2.0 * centred * std::fabs(centred);
    case kInvSCurve:
      return 2.0 * h - 0.5 - 2.0 * centred * std::fabs(centred);
    case kSCurve2:
      return 0.5 + 4.0 * centred * centred * centred;
    default:
      return h;
  }
}

// A velocity 1..127 through curve: 127 × f(h) to the nearest integer, with
// h = velocity × (1/127) held as a float; a result of 0 becomes 1. Linear
// and indices outside the list leave the velocity as it is.
inline int apply(int curve, int velocity) {
  if (curve <= kLinear || curve >= kCurveCount) return velocity;
  constexpr float kStepPerVelocity = 1.0f / 127.0f;
  const float h = static_cast<float>(velocity) * kStepPerVelocity;
  const double scaled = 127.0 * shape(curve, h);
  const int result = static_cast<int>(std::floor(scaled + 0.5));
  if (result < 1) return 1;
  return result > 127 ? 127 : result;
}

}  // namespace velocity_contour
