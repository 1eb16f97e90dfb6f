#pragma once
// A second-order allpass filter (the Audio EQ Cookbook's, normalised by a0)
// whose centre frequency follows a 1 V per octave pitch and whose Q follows
// a resonance, both through interpolated tables. Direct Form I in double.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <limits>

#include "dsp/table_math.h"

namespace dsp {

// The three tables, in double. Each ends in a guard entry equal to the one
// before it, so the interpolation may read one past the highest index.
class AllpassTables {
 public:
  static constexpr int kLastPitch = 7000;  // 500 entries per volt, 0 V at 1000
  static constexpr int kLastSine = 471;    // sin(0.01·i)
  static constexpr int kLastQ = 512;

  void Init(double nyquist) {
    const double cap = 0.99 * nyquist;
    for (int i = 0; i <= kLastPitch; ++i) {
      const double f = 440.0 * table_math::Exp2((i - 1000) * 0.002 - 5.0);
      pitch_[i] = f < cap ? f : cap;
    }
    pitch_[kLastPitch + 1] = pitch_[kLastPitch];
    for (int i = 0; i <= kLastSine; ++i) sine_[i] = table_math::Sin(0.01 * i);
    sine_[kLastSine + 1] = table_math::Sin(4.71);
    for (int i = 0; i <= kLastQ; ++i) q_[i] = QEntry(4.5 * i / 512.0);
    q_[kLastQ + 1] = QEntry(4.5);
  }

  // Hz at a pitch position (Pitch · 5000 + 1000).
  double Pitch(double position) const { return Lookup(pitch_, kLastPitch, position); }
  // Q at a resonance position (Res · 512).
  double Q(double position) const { return Lookup(q_, kLastQ, position); }
  // sin(position / 100), for a position from 0 to 471.2 (no check).
  double Sine(double position) const {
    const int k = static_cast<int>(position);
    return sine_[k] + (sine_[k + 1] - sine_[k]) * (position - k);
  }
  // Where the sine of Nyquist is read, with a little room for rounding.
  static constexpr double kTopSinePosition = 314.16;

  // T[k] + (T[k + 1] − T[k])·frac with k clamped to 0..last and the
  // fraction taken from the unclamped position, for every finite position.
  // Not a number and −∞ read entry 0, +∞ the top entry: never an index
  // from a value that has none.
  static double Lookup(const double* t, int last, double position) {
    // cvttsd2si truncates, and answers INT32_MIN for a NaN and for whatever
    // lies outside int32: one test then catches them all. The empty asm
    // keeps the compiler from folding it over a constant by rules of its own.
    __m128d p = _mm_set_sd(position);
    __asm__("" : "+x"(p));
    const int32_t whole = _mm_cvttsd_si32(p);
    if (whole == INT32_MIN) return LookupOutsideInt(t, last, position);
    const double frac = position - whole;
    const int k = whole < 0 ? 0 : whole > last ? last : whole;
    return t[k] + (t[k + 1] - t[k]) * frac;
  }

 private:
  // A position at or beyond the int range: k is at one end, the fraction
  // is still the position's own.
  static double LookupOutsideInt(const double* t, int last, double position) {
    if (!(position - position == 0.0)) return position > 0.0 ? t[last] : t[0];
    const int k = position > 0.0 ? last : 0;
    return t[k] + (t[k + 1] - t[k]) * (position - truncPortable(position));
  }

  static double QEntry(double x) { return table_math::Exp(0.05 * table_math::Exp(x)) - 0.6; }

  double pitch_[kLastPitch + 2];
  double sine_[kLastSine + 2];
  double q_[kLastQ + 2];
};

class AllpassFilter {
 public:
  static constexpr double kTwoPi = 6.283185307179586;
  // Keeps the recursion away from denormals once the input falls silent.
  static constexpr double kDenormalGuard = 1e-150;
  // Keeps denormal floats from reaching the following modules.
  static constexpr double kOutputGuard = 1e-37;

  // The history and the coefficients from zero.
  void Init() {
    x1_ = x2_ = y1_ = y2_ = 0.0;
    c_ = {};
    Forget();
  }

  void SetSampleRate(double sample_rate) {
    nyquist_ = sample_rate * 0.5;
    radians_per_hz_ = kTwoPi / sample_rate;
  }
  double nyquist() const { return nyquist_; }

  // The next sample recomputes the coefficients, whatever its Pitch and Res.
  void Forget() {
    cached_pitch_ = std::numeric_limits<float>::quiet_NaN();
    cached_res_ = std::numeric_limits<float>::quiet_NaN();
  }

  struct Coefficients {
    double b0, b1, b2, a1, a2;
  };

  void ComputeCoefficients(const AllpassTables& tables, double f, double q) {
    c_ = Design(tables, f, q);
  }

  void Render(const AllpassTables& tables, const float* in, const float* pitch, const float* res,
              float* out, size_t size) {
    // Pitch and Res mostly hold still: the samples up to the first change
    // go through a loop that keeps the recursion in registers.
    // A call that starts with a change (a streaming Pitch) goes straight on.
    const bool steady = size > 0 && pitch[0] == cached_pitch_ && res[0] == cached_res_;
    const size_t same = steady ? FilterWhileSteady(in, pitch, res, out, size) : 0;
    if (same < size) RenderChanging(tables, in, pitch, res, out, same, size);
  }

  Coefficients coefficients() const { return c_; }

 private:
  // From the first change on, sample by sample.
  void RenderChanging(const AllpassTables& tables, const float* in, const float* pitch,
                      const float* res, float* out, size_t from, size_t size) {
    Coefficients c = c_;
    double x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    float cached_pitch = cached_pitch_, cached_res = cached_res_;
    double q = q_;
    for (size_t n = from; n < size; ++n) {
      // Exact comparison; a NaN always counts as a change.
      if (pitch[n] != cached_pitch || res[n] != cached_res) {
        cached_pitch = pitch[n];
        // Q follows Res alone: a moving Pitch keeps the one it has.
        if (res[n] != cached_res) {
          cached_res = res[n];
          q = tables.Q(res[n] * 512.0);
        }
        c = Design(tables, tables.Pitch(pitch[n] * 5000.0 + 1000.0), q);
      }
      out[n] = Step(c, in[n], x1, x2, y1, y2);
    }
    c_ = c;
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
    cached_pitch_ = cached_pitch;
    cached_res_ = cached_res;
    q_ = q;
  }

  // Up to the first sample whose Pitch or Res differs; answers its index.
  size_t FilterWhileSteady(const float* in, const float* pitch, const float* res, float* out,
                           size_t size) {
    const Coefficients c = c_;
    const float steady_pitch = cached_pitch_, steady_res = cached_res_;
    double x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    size_t n = 0;
    while (n < size) {
      // While the recursion stays far above the denormal guard, adding it
      // changes nothing, and the next sample can start from the sum before
      // the guard: one addition less on the chain from sample to sample.
      // The first sample where the guard counts (a silent input), or that
      // is not finite, goes through Step, and a few after it.
      for (; n < size; ++n) {
        if (pitch[n] != steady_pitch || res[n] != steady_res) goto done;
        const double x = in[n];
        const double u = c.b2 * x2 + c.b1 * x1 + c.b0 * x - c.a1 * y1 - c.a2 * y2;
        const double y = u + kDenormalGuard;
        const float v = static_cast<float>(y + kOutputGuard);
        if (y != u || !IsFinite(v)) break;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = u;
        out[n] = v;
      }
      for (const size_t end = n + kExactRun < size ? n + kExactRun : size; n < end; ++n) {
        if (pitch[n] != steady_pitch || res[n] != steady_res) goto done;
        out[n] = Step(c, in[n], x1, x2, y1, y2);
      }
    }
  done:
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
    return n;
  }
  // Samples through Step once the guard has counted, before trying again.
  static constexpr size_t kExactRun = 32;

  // One sample of the Direct Form I recursion.
  static float Step(const Coefficients& c, float in, double& x1, double& x2, double& y1,
                    double& y2) {
    const double x = in;
    const double y = c.b2 * x2 + c.b1 * x1 + c.b0 * x - c.a1 * y1 - c.a2 * y2 + kDenormalGuard;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    const float v = static_cast<float>(y + kOutputGuard);
    if (IsFinite(v)) return v;
    // One bad sample must not leave the history infinite for good.
    x1 = x2 = y1 = y2 = 0.0;
    return 0.0f;
  }

  Coefficients Design(const AllpassTables& tables, double f, double q) const {
    f = f > 1.0 ? f : 1.0;
    f = f < nyquist_ ? f : nyquist_;
    q = q > 0.001 ? q : 0.001;
    // f ≤ Nyquist keeps t within 0 to π·100; the limits only catch a rate
    // that is no rate, so the sine table is never read outside.
    double t = f * radians_per_hz_ * 100.0;
    t = t > 0.0 ? t : 0.0;
    t = t < AllpassTables::kTopSinePosition ? t : AllpassTables::kTopSinePosition;
    const double s = tables.Sine(t);
    const double c = tables.Sine(t + 157.07963267948966);
    const double alpha = s / (2.0 * q);
    const double b = 1.0 / (1.0 + alpha) + kDenormalGuard;
    const double b1 = -2.0 * c * b;
    return {(1.0 - alpha) * b, b1, (1.0 + alpha) * b, b1, (1.0 - alpha) * b};
  }

  static bool IsFinite(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u;
  }

  double x1_ = 0.0, x2_ = 0.0;
  double y1_ = 0.0, y2_ = 0.0;  // with the denormal guard in them
  Coefficients c_ = {};
  double radians_per_hz_ = 0.0;
  double nyquist_ = 0.0;
  float cached_pitch_ = 0.0f;
  float cached_res_ = 0.0f;
  double q_ = 0.0;  // of cached_res_
};

}  // namespace dsp
