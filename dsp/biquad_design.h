#pragma once
// The five coefficients of one second-order section for sixteen filter
// types, from tables of tan, cot, sin and cos over a linear and an octave
// frequency axis. The downstream section computes
//   y[n] = a0·x[n] + a1·x[n−1] + a2·x[n−2] − b1·y[n−1] − b2·y[n−2].

#include <cmath>
#include <cstddef>
#include <xmmintrin.h>

#include "dsp/portable_math.h"
#include "dsp/table_math.h"

namespace dsp {

struct Biquad {
  float a0, a1, a2, b1, b2;
};

// Five output buffers, already at the first sample to write.
struct BiquadBuffers {
  float* a0;
  float* a1;
  float* a2;
  float* b1;
  float* b2;

  void Write(size_t k, const Biquad& v) const {
    a0[k] = v.a0;
    a1[k] = v.a1;
    a2[k] = v.a2;
    b1[k] = v.b1;
    b2[k] = v.b2;
  }
};

// Frequency (Khz and Hz modes) or 1 V per octave.
enum class BiquadAxis { kLinear, kOctave };

// What follows from the sample rate, each value rounded to a float.
struct BiquadRate {
  float sample_rate;
  float nyquist;
  float frequency_limit;  // what the top of both axes holds
  float khz_factor;       // linear-table entries per audio unit in Khz mode
  float hz_factor;

  static BiquadRate For(float sample_rate) {
    BiquadRate r;
    r.sample_rate = sample_rate;
    r.nyquist = sample_rate * 0.5f;
    r.frequency_limit = r.nyquist * 0.995f;
    // 0.0001 and 0.001 are no floats: each product is formed in double
    // and rounded once.
    const float tenth_khz = static_cast<float>(static_cast<double>(sample_rate) * 0.0001);
    r.khz_factor = 2048.0f / (tenth_khz * 0.5f);
    r.hz_factor = static_cast<float>(static_cast<double>(r.khz_factor) * 0.001);
    return r;
  }
};

// Table values at one position; each type reads only those it needs.
struct TableValues {
  double tan, cot, sin, cos;
};

enum BiquadTableSet : unsigned { kTan = 1, kCot = 2, kSin = 4, kCos = 8 };

class BiquadTables {
 public:
  static constexpr int kLastEntry = 2048;
  static constexpr int kEntries = kLastEntry + 1;
  // 68.26667 entries make an octave: 2048 / 30 as a float, widened.
  static constexpr double kEntriesPerOctave = static_cast<double>(68.26667f);
  // Octave position per audio unit (10 V): 2048 / 3 as a float.
  static constexpr double kOctavePositionScale = static_cast<double>(682.6667f);
  static constexpr double kLowestOctaveHz = 13.75 / 1024.0;  // at −10 V

  void Init(const BiquadRate& rate) {
    using table_math::kPi;
    const double sample_rate = rate.sample_rate;
    const double limit = rate.frequency_limit;
    const double limit_angle = kPi * limit / sample_rate;
    for (int i = 0; i <= kLastEntry; ++i) {
      // Entry 0 stands in for 0 Hz with the next entry's frequency: nothing
      // infinite. Entries at or past the limit hold the limit's values; the
      // top one would be tan(π/2), a double pole on the unit circle.
      const int j = i == 0 ? 1 : i;
      const bool past_limit = j * sample_rate / 4096.0 >= limit;
      Fill(linear_, i, past_limit ? limit_angle : kPi * j / 4096.0);
    }
    for (int i = 0; i <= kLastEntry; ++i) {
      double f = kLowestOctaveHz * 1024.0 * table_math::Exp2(i / kEntriesPerOctave - 10.0);
      if (f >= rate.nyquist) f = limit;
      Fill(octave_, i, kPi * f / sample_rate);
    }
  }

  // Interpolated values at a position from 0 up; the top entry and past it
  // (and a position that is not a number) read the top entry alone.
  template <BiquadAxis A, unsigned kSet>
  TableValues At(double position) const {
    const Axis& axis = A == BiquadAxis::kLinear ? linear_ : octave_;
    TableValues v{};
    if (!(position < kLastEntry)) {
      if constexpr ((kSet & kTan) != 0) v.tan = axis.tan[kLastEntry];
      if constexpr ((kSet & kCot) != 0) v.cot = axis.cot[kLastEntry];
      if constexpr ((kSet & kSin) != 0) v.sin = axis.sin[kLastEntry];
      if constexpr ((kSet & kCos) != 0) v.cos = axis.cos[kLastEntry];
      return v;
    }
    // The conversion truncates by itself; no rounding mode is involved.
    const int i = static_cast<int>(position);
    const double frac = position - i;
    if constexpr ((kSet & kTan) != 0) v.tan = Interpolate(axis.tan, i, frac);
    if constexpr ((kSet & kCot) != 0) v.cot = Interpolate(axis.cot, i, frac);
    if constexpr ((kSet & kSin) != 0) v.sin = Interpolate(axis.sin, i, frac);
    if constexpr ((kSet & kCos) != 0) v.cos = Interpolate(axis.cos, i, frac);
    return v;
  }

  // The table position of a Pitch/Freq sample: from 0 up, or not a number.
  template <BiquadAxis A>
  static double Position(float pitch, double linear_factor) {
    if constexpr (A == BiquadAxis::kLinear) {
      // The magnitude of the product, not of the pitch alone: the same for
      // any rate, and a rate below zero (a factor below zero) cannot give
      // a position below the first entry.
      return magnitude(static_cast<double>(pitch) * linear_factor);
    } else {
      // Below −10 V the position mirrors.
      return magnitude(static_cast<double>(pitch) + 1.0) * kOctavePositionScale;
    }
  }

  float entry(BiquadAxis a, unsigned set, int i) const {
    const Axis& axis = a == BiquadAxis::kLinear ? linear_ : octave_;
    switch (set) {
      case kTan:
        return axis.tan[i];
      case kCot:
        return axis.cot[i];
      case kSin:
        return axis.sin[i];
      default:
        return axis.cos[i];
    }
  }

 private:
  struct Axis {
    float tan[kEntries];
    float cot[kEntries];
    float sin[kEntries];
    float cos[kEntries];
  };

  static double Interpolate(const float* t, int i, double frac) {
    const double low = t[i];
    return low + frac * (static_cast<double>(t[i + 1]) - low);
  }

  // ω/2 = w: tan(ω/2), cot(ω/2), sin ω, cos ω.
  static void Fill(Axis& axis, int i, double w) {
    const table_math::SinCos half = table_math::SinCosOf(w);
    const table_math::SinCos whole = table_math::SinCosOf(2.0 * w);
    axis.tan[i] = static_cast<float>(half.sin / half.cos);
    axis.cot[i] = static_cast<float>(half.cos / half.sin);
    axis.sin[i] = static_cast<float>(whole.sin);
    axis.cos[i] = static_cast<float>(whole.cos);
  }

  Axis linear_;
  Axis octave_;
};

// Res and Gain in 0..1 before any formula, a NaN as 0: every type then
// gives finite, stable coefficients.
inline float UnitRange(float v) {
  // maxss answers its second operand when the first is a NaN; no branches
  // in the per-sample loops. The empty asm keeps the compiler from folding
  // maxss over a constant NaN by rules of its own (it would keep the NaN).
  __m128 x = _mm_set_ss(v);
  __asm__("" : "+x"(x));
  x = _mm_max_ss(x, _mm_setzero_ps());
  return _mm_cvtss_f32(_mm_min_ss(x, _mm_set_ss(1.0f)));
}

inline Biquad Store(double a0, double a1, double a2, double b1, double b2) {
  return {static_cast<float>(a0), static_cast<float>(a1), static_cast<float>(a2),
          static_cast<float>(b1), static_cast<float>(b2)};
}

// ---- the formulas, one struct per family ----
// kTables: the tables read; kResPerSample: whether Res (and Gain) follow
// every sample when the type computes per sample, or are read once per
// call. Prepare takes what depends on Res, Gain and the balance only.

// LPF A, LPF B, HPF A, HPF B: damping d, numerator scale k.
template <bool kHighpass, bool kScaledNumerator, float kDampingOffset>
struct DampedSection {
  static constexpr unsigned kTables = kHighpass ? kTan : kCot;
  static constexpr bool kResPerSample = false;
  struct Terms {
    double d, k;
  };
  static Terms Prepare(float r, float, float bal) {
    const double rb = static_cast<double>(r) * bal;
    const double d = 1.5 * (kDampingOffset - rb);
    const double k = kScaledNumerator ? 0.5 * (static_cast<double>(1.01f) - rb) + 0.5 : 1.0;
    return {d, k};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double p = kHighpass ? v.tan : v.cot;
    const double p2 = p * p;
    const double n = 1.0 / (1.0 + m.d * p + p2);
    const double a0 = m.k * n;
    const double b1 = kHighpass ? 2.0 * (p2 - 1.0) * n : 2.0 * (1.0 - p2) * n;
    return Store(a0, kHighpass ? -2.0 * m.k * n : 2.0 * m.k * n, a0, b1,
                 (1.0 - m.d * p + p2) * n);
  }
};

// LPF C, LPF D, HPF C, HPF D: a resonance power Q.
template <bool kHighpass, bool kEighthPower>
struct ResonantSection {
  static constexpr unsigned kTables = kHighpass ? kCot : kTan;
  static constexpr bool kResPerSample = false;
  struct Terms {
    double inv_q;
  };
  static Terms Prepare(float r, float, float bal) {
    const double bb = static_cast<double>(bal) * bal;
    double q;
    if (kEighthPower) {
      const double base = static_cast<double>(0.45f) + ((r - 0.5) * bb + 0.5);
      const double b2 = base * base;
      const double b4 = b2 * b2;
      q = b4 * b4;
    } else {
      const double base = static_cast<double>(0.9f) + r * bb;
      const double b2 = base * base;
      q = b2 * b2;
    }
    return {1.0 / q};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double p = kHighpass ? v.cot : v.tan;
    const double p2 = p * p;
    const double pq = p * m.inv_q;
    const double n = 1.0 / (1.0 + p2 + pq);
    const double a0 = p2 * n;
    const double b1 = kHighpass ? 2.0 * (1.0 - p2) * n : 2.0 * (p2 - 1.0) * n;
    return Store(a0, kHighpass ? -2.0 * a0 : 2.0 * a0, a0, b1, (1.0 + p2 - pq) * n);
  }
};

// LPF E and HPF E: cookbook sections with α = sin ω / (1 + r²·bal²)⁸.
// HPF E passes the highs inverted: its numerator has the reversed sign.
template <bool kHighpass>
struct BandwidthSection {
  static constexpr unsigned kTables = kSin | kCos;
  static constexpr bool kResPerSample = false;
  struct Terms {
    double inv_denominator;
  };
  static Terms Prepare(float r, float, float bal) {
    const double rb = static_cast<double>(r) * bal;
    const double base = 1.0 + rb * rb;
    const double b2 = base * base;
    const double b4 = b2 * b2;
    return {1.0 / (b4 * b4)};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double alpha = v.sin * m.inv_denominator;
    const double h = 0.5 / (1.0 + alpha);
    const double c = v.cos;
    const double b1 = -2.0 * c * 2.0 * h;
    const double b2 = (1.0 - alpha) * 2.0 * h;
    if (kHighpass) {
      const double a0 = -(1.0 + c) * h;
      return Store(a0, 2.0 * h * (1.0 + c), a0, b1, b2);
    }
    const double a0 = (1.0 - c) * h;
    return Store(a0, 2.0 * h * (1.0 - c), a0, b1, b2);
  }
};

// Notch 2: α = sin ω / ((2·(1 − r))⁶ + 0.001); widens as Res rises.
struct Notch2Section {
  static constexpr unsigned kTables = kSin | kCos;
  static constexpr bool kResPerSample = false;
  struct Terms {
    double inv_denominator;
  };
  static Terms Prepare(float r, float, float) {
    const double w = 2.0 * (1.0 - r);
    const double w2 = w * w;
    return {1.0 / (w2 * w2 * w2 + static_cast<double>(0.001f))};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double alpha = v.sin * m.inv_denominator;
    const double n = 1.0 / (1.0 + alpha);
    const double a1 = -2.0 * v.cos * n;
    return Store(n, a1, n, a1, (1.0 - alpha) * n);
  }
};

// Allpass: α = sin ω / (2·(1 − r) + 0.001); a2 is exactly 1.
struct AllpassSection {
  static constexpr unsigned kTables = kSin | kCos;
  static constexpr bool kResPerSample = true;
  struct Terms {
    double inv_denominator;
  };
  static Terms Prepare(float r, float, float) {
    return {1.0 / (2.0 * (1.0 - r) + static_cast<double>(0.001f))};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double alpha = v.sin * m.inv_denominator;
    const double n = 1.0 / (1.0 + alpha);
    const double a0 = (1.0 - alpha) * n;
    const double a1 = -2.0 * v.cos * n;
    return Store(a0, a1, 1.0, a1, a0);
  }
};

// BPF and BPF Peak: poles at radius R = 1 − q² and angle ω. BPF scales its
// input by q², BPF Peak by q (and applies the balance).
template <bool kPeak>
struct ResonatorSection {
  static constexpr unsigned kTables = kCos;
  static constexpr bool kResPerSample = true;
  struct Terms {
    double gain, radius;
  };
  static Terms Prepare(float r, float, float bal) {
    const double q = kPeak ? 1.0 - static_cast<double>(r) * bal : 1.0 - r;
    const double radius = 1.0 - q * q;
    return {kPeak ? q : 1.0 - radius, radius};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double R = m.radius;
    return Store(m.gain, 0.0, -m.gain * R, -2.0 * R * v.cos, R * R);
  }
};

// Notch: zeros on the unit circle at ±ω, poles at radius 0.9999 − r.
struct NotchSection {
  static constexpr unsigned kTables = kCos;
  static constexpr bool kResPerSample = true;
  struct Terms {
    double radius;
  };
  static Terms Prepare(float r, float, float) {
    return {static_cast<double>(0.9999f) - r};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double R = m.radius;
    const double mm = -2.0 * v.cos;
    const double open = 1.0 - R;
    const double g = R + open * open / (magnitude(mm) + 2.0);
    return Store(g, g * mm, g, mm * R, R * R);
  }
};

// Parametric: Gain 0.5 is nearly flat, above boosts, below cuts.
struct ParametricSection {
  static constexpr unsigned kTables = kTan;
  static constexpr bool kResPerSample = true;
  struct Terms {
    double boost, cut;  // gain and (1.001 − gain), over Qp
  };
  static Terms Prepare(float r, float g, float) {
    const double r2 = static_cast<double>(r) * r;
    const double qp = 10.0 * (r2 * r2 + static_cast<double>(0.001f));
    return {g / qp, (static_cast<double>(1.001f) - g) / qp};
  }
  static Biquad Compute(const Terms& m, const TableValues& v) {
    const double t = v.tan;
    const double t2 = t * t;
    const double num = m.boost * t;
    const double den = m.cut * t;
    const double n = 1.0 / (1.0 + den + t2);
    const double a1 = 2.0 * (t2 - 1.0) * n;
    return Store((1.0 + t2 + num) * n, a1, (1.0 + t2 - num) * n, a1, (1.0 + t2 - den) * n);
  }
};

using LpfA = DampedSection<false, true, 1.01f>;
using LpfB = DampedSection<false, false, 1.001f>;
using HpfA = DampedSection<true, true, 1.01f>;
using HpfB = DampedSection<true, false, 1.01f>;
using LpfC = ResonantSection<false, false>;
using LpfD = ResonantSection<false, true>;
using HpfC = ResonantSection<true, false>;
using HpfD = ResonantSection<true, true>;
using LpfE = BandwidthSection<false>;
using HpfE = BandwidthSection<true>;
using Bpf = ResonatorSection<false>;
using BpfPeak = ResonatorSection<true>;

// One type on one axis: a set from one sample's inputs, or a set per sample.
template <class F, BiquadAxis A>
struct BiquadDesigner {
  static Biquad Compute(const BiquadTables& tables, double linear_factor, float bal, float pitch,
                        float res, float gain) {
    const typename F::Terms m = F::Prepare(UnitRange(res), UnitRange(gain), bal);
    return F::Compute(m, tables.At<A, F::kTables>(BiquadTables::Position<A>(pitch, linear_factor)));
  }

  // Pitch/Freq at every sample; Res and Gain at every sample or at the
  // first only, as the type reads them.
  static void Render(const BiquadTables& tables, double linear_factor, float bal,
                     const float* pitch, const float* res, const float* gain,
                     const BiquadBuffers& out, size_t size) {
    if (size == 0) return;
    typename F::Terms m = F::Prepare(UnitRange(res[0]), UnitRange(gain[0]), bal);
    for (size_t k = 0; k < size; ++k) {
      if constexpr (F::kResPerSample) m = F::Prepare(UnitRange(res[k]), UnitRange(gain[k]), bal);
      const double x = BiquadTables::Position<A>(pitch[k], linear_factor);
      out.Write(k, F::Compute(m, tables.At<A, F::kTables>(x)));
    }
  }
};

}  // namespace dsp
