#pragma once
// A second-order allpass filter (the Audio EQ Cookbook's, normalised by a0)
// whose centre frequency follows a 1 V per octave pitch and whose Q follows
// a resonance, both through interpolated tables. Direct Form I in double.

#include <cstddef>
#include <cstdint>
#include <cstring>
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
  // sin(position / 100).
  double Sine(double position) const { return Lookup(sine_, kLastSine, position); }

  // T[k] + (T[k + 1] − T[k])·frac with k clamped to 0..last and the
  // fraction taken from the unclamped position. A position that is not a
  // number, or −∞, reads entry 0; +∞ reads the top entry.
  static double Lookup(const double* t, int last, double position) {
    if (!(position - position == 0.0)) return position > 0.0 ? t[last] : t[0];
    double whole;
    if (position > -2147483648.0 && position < 2147483648.0) {
      whole = static_cast<double>(static_cast<int32_t>(position));  // truncates
    } else {
      whole = position;  // past every index either way; the fraction goes
    }
    const double frac = position - whole;
    const int k = whole < 0.0 ? 0 : whole > last ? last : static_cast<int>(whole);
    return t[k] + (t[k + 1] - t[k]) * frac;
  }

 private:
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
    b0_ = b1_ = b2_ = a1_ = a2_ = 0.0;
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

  void ComputeCoefficients(const AllpassTables& tables, double f, double q) {
    f = f > 1.0 ? f : 1.0;
    f = f < nyquist_ ? f : nyquist_;
    q = q > 0.001 ? q : 0.001;
    const double t = f * radians_per_hz_ * 100.0;
    const double s = tables.Sine(t);
    const double c = tables.Sine(t + 157.07963267948966);
    const double alpha = s / (2.0 * q);
    const double b = 1.0 / (1.0 + alpha) + kDenormalGuard;
    b0_ = (1.0 - alpha) * b;
    b1_ = -2.0 * c * b;
    b2_ = (1.0 + alpha) * b;
    a1_ = b1_;
    a2_ = b0_;
  }

  void Render(const AllpassTables& tables, const float* in, const float* pitch, const float* res,
              float* out, size_t size) {
    for (size_t n = 0; n < size; ++n) {
      // Exact comparison; a NaN always counts as a change.
      if (pitch[n] != cached_pitch_ || res[n] != cached_res_) {
        cached_pitch_ = pitch[n];
        cached_res_ = res[n];
        ComputeCoefficients(tables, tables.Pitch(pitch[n] * 5000.0 + 1000.0),
                            tables.Q(res[n] * 512.0));
      }
      const double x = in[n];
      const double y =
          b2_ * x2_ + b1_ * x1_ + b0_ * x - a1_ * y1_ - a2_ * y2_ + kDenormalGuard;
      x2_ = x1_;
      x1_ = x;
      y2_ = y1_;
      y1_ = y;
      float v = static_cast<float>(y + kOutputGuard);
      if (!IsFinite(v)) {
        // One bad sample must not leave the history infinite for good.
        x1_ = x2_ = y1_ = y2_ = 0.0;
        v = 0.0f;
      }
      out[n] = v;
    }
  }

  struct Coefficients {
    double b0, b1, b2, a1, a2;
  };
  Coefficients coefficients() const { return {b0_, b1_, b2_, a1_, a2_}; }

 private:
  static bool IsFinite(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u;
  }

  double x1_ = 0.0, x2_ = 0.0;
  double y1_ = 0.0, y2_ = 0.0;  // with the denormal guard in them
  double b0_ = 0.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double radians_per_hz_ = 0.0;
  double nyquist_ = 0.0;
  float cached_pitch_ = 0.0f;
  float cached_res_ = 0.0f;
};

}  // namespace dsp
