#pragma once
// Sine, power of two and rounding from plain IEEE arithmetic. The C
// libraries of the two builds round sin() and pow() differently in the last
// bit, and tables built from them would then differ between the .so and the
// .dll; these give the same bits everywhere (SSE2 double, no contraction).

#include <cstdint>
#include <cstring>

namespace dsp {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

// Nearest integer, ties to even, for |x| < 2^51: after adding 1.5 * 2^52 no
// fraction bits are left, so the hardware's rounding does the work.
constexpr double kRoundMagic = 6755399441055744.0;
inline double roundToEven(double x) { return (x + kRoundMagic) - kRoundMagic; }

// The same for floats with |x| < 2^22.
constexpr float kRoundMagicFloat = 12582912.0f;
inline float roundToEven(float x) { return (x + kRoundMagicFloat) - kRoundMagicFloat; }

// |x|. std::fabs(double) is mingw's inline x87 code, through memory; the
// builtin clears the sign bit in an SSE2 register.
inline double magnitude(double x) { return __builtin_fabs(x); }

// x truncated toward zero, for any x: from 2^52 up no fraction bits are
// left; below, adding 2^52 rounds the magnitude to a whole number.
constexpr double kTwoTo52 = 4503599627370496.0;
inline double truncPortable(double x) {
  const double a = magnitude(x);
  if (!(a < kTwoTo52)) return x;
  double n = (a + kTwoTo52) - kTwoTo52;
  if (n > a) n -= 1.0;
  return x < 0.0 ? -n : n;
}

// Horner over 1/n! coefficients, highest first.
template <int N>
inline double horner(const double (&c)[N], double x) {
  double r = c[0];
  for (int i = 1; i < N; ++i) r = r * x + c[i];
  return r;
}

// sin(x) for |x| <= pi/4: the series to x^19 (the next term is below 1e-20).
inline double sinSmall(double x) {
  constexpr double c[] = {-1.0 / 121645100408832000.0, 1.0 / 355687428096000.0,
                          -1.0 / 1307674368000.0,      1.0 / 6227020800.0,
                          -1.0 / 39916800.0,           1.0 / 362880.0,
                          -1.0 / 5040.0,               1.0 / 120.0,
                          -1.0 / 6.0,                  1.0};
  return x * horner(c, x * x);
}

// cos(x) for |x| <= pi/4: the series to x^20.
inline double cosSmall(double x) {
  constexpr double c[] = {1.0 / 2432902008176640000.0, -1.0 / 6402373705728000.0,
                          1.0 / 20922789888000.0,      -1.0 / 87178291200.0,
                          1.0 / 479001600.0,           -1.0 / 3628800.0,
                          1.0 / 40320.0,               -1.0 / 720.0,
                          1.0 / 24.0,                  -1.0 / 2.0,
                          1.0};
  return horner(c, x * x);
}

// sin(2 pi i / 2048). Reduced to an octant in integers, so the table it
// fills is exactly odd about every half cycle and exactly 0 at 0 and 1024.
inline double sinOfTurn2048(int i) {
  constexpr double kStep = kPi / 1024.0;  // one index in radians
  const int k = i & 2047;
  const int quadrant = k >> 9;
  const int r = k & 511;
  // s: sin of r steps; c: cos of r steps, each from the nearer octant.
  const double s = r <= 256 ? sinSmall(r * kStep) : cosSmall((512 - r) * kStep);
  const double c = r <= 256 ? cosSmall(r * kStep) : sinSmall((512 - r) * kStep);
  switch (quadrant) {
    case 0: return s;
    case 1: return c;
    case 2: return -s;
    default: return -c;
  }
}

// 2^x for |x| <= 1000: 2^n times the series of e^(f ln 2), |f| <= 0.5.
inline double exp2Portable(double x) {
  const double n = roundToEven(x);
  const double f = (x - n) * kLn2;
  constexpr double c[] = {1.0 / 2432902008176640000.0, 1.0 / 121645100408832000.0,
                          1.0 / 6402373705728000.0,    1.0 / 355687428096000.0,
                          1.0 / 20922789888000.0,      1.0 / 1307674368000.0,
                          1.0 / 87178291200.0,         1.0 / 6227020800.0,
                          1.0 / 479001600.0,           1.0 / 39916800.0,
                          1.0 / 3628800.0,             1.0 / 362880.0,
                          1.0 / 40320.0,               1.0 / 5040.0,
                          1.0 / 720.0,                 1.0 / 120.0,
                          1.0 / 24.0,                  1.0 / 6.0,
                          1.0 / 2.0,                   1.0,
                          1.0};
  const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(n) + 1023) << 52;
  double scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return horner(c, f) * scale;
}

}  // namespace dsp
