#pragma once
// e^x and the sine and cosine of any table angle, on top of the portable
// series: the filter tables built from these hold the same bits in both
// builds, and so give the same outputs.

#include <cmath>

#include "dsp/portable_math.h"

namespace dsp {
namespace table_math {

using dsp::kPi;

// ln 2 and π/2 in two parts: the first has trailing zero bits, so a small
// multiple of it is exact and the reduction loses nothing.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// e^r for |r| <= ln2 / 2: the series to the 16th power.
inline double ExpSeries(double r) {
  double p = 1.0;
  for (int n = 16; n >= 1; --n) p = 1.0 + p * r / n;
  return p;
}

inline double Exp(double x) {
  const double n = roundToEven(x * kInvLn2);
  const double r = (x - n * kLn2High) - n * kLn2Low;
  return exp2Portable(n) * ExpSeries(r);  // 2^n exactly
}

inline double Exp2(double x) { return exp2Portable(x); }

struct SinCos {
  double sin, cos;
};

// For the table arguments, |x| up to a few hundred.
inline SinCos SinCosOf(double x) {
  // A rate that is no rate gives angles that are no angles: no quadrant
  // from them, only NaN.
  if (!(std::fabs(x) < 1e6)) return {x - x, x - x};
  const double k = roundToEven(x * kTwoOverPi);
  const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  const double s = sinSmall(r);
  const double c = cosSmall(r);
  switch (static_cast<int>(k - 4.0 * std::floor(k * 0.25))) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}

inline double Sin(double x) { return SinCosOf(x).sin; }
inline double Cos(double x) { return SinCosOf(x).cos; }
inline double Tan(double x) {
  const SinCos v = SinCosOf(x);
  return v.sin / v.cos;
}

}  // namespace table_math
}  // namespace dsp
