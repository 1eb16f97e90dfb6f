#pragma once
// Exponentials and sines for building lookup tables, in plain double
// arithmetic. The two builds link different maths libraries, whose last
// bits differ now and then; tables built from these give both builds the
// same entries, and so the same outputs, to the bit.

#include <cmath>

namespace dsp {
namespace table_math {

constexpr double kPi = 3.14159265358979323846;

// ln 2 and π/2 in two parts: the first has trailing zero bits, so a small
// multiple of it is exact and the reduction loses nothing.
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// e^r for |r| <= ln2 / 2: the series to the 16th power, Horner's form.
inline double ExpSeries(double r) {
  double p = 1.0;
  for (int n = 16; n >= 1; --n) p = 1.0 + p * r / n;
  return p;
}

inline double Exp(double x) {
  const double n = std::floor(x * kInvLn2 + 0.5);
  const double r = (x - n * kLn2High) - n * kLn2Low;
  return std::ldexp(ExpSeries(r), static_cast<int>(n));
}

inline double Exp2(double x) {
  const double n = std::floor(x + 0.5);
  // Exact: x and n are within a half of each other.
  const double f = x - n;
  return std::ldexp(ExpSeries(f * kLn2), static_cast<int>(n));
}

// sin and cos of |r| <= π/4, series to the 17th and 18th powers.
inline double SinSeries(double r) {
  const double r2 = r * r;
  double p = 1.0;
  for (int n = 17; n >= 3; n -= 2) p = 1.0 - p * r2 / (n * (n - 1));
  return r * p;
}

inline double CosSeries(double r) {
  const double r2 = r * r;
  double p = 1.0;
  for (int n = 18; n >= 2; n -= 2) p = 1.0 - p * r2 / (n * (n - 1));
  return p;
}

struct SinCos {
  double sin, cos;
};

// For the table arguments, |x| up to a few hundred.
inline SinCos SinCosOf(double x) {
  const double k = std::floor(x * kTwoOverPi + 0.5);
  const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  const double s = SinSeries(r);
  const double c = CosSeries(r);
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
