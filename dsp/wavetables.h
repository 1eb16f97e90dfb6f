#pragma once
// Band-limited single-cycle tables of 2048 samples, the pitch tables, the
// pitch conversions and the drift generator of the unison oscillator. Pure
// functions over caller-owned memory: the module decides where each table
// lives (library-wide or in a block the host shares).

#include <cmath>
#include <cstdint>

#include "dsp/portable_math.h"

namespace dsp {

constexpr int kWaveSamples = 2048;           // one cycle
constexpr int kWaveMask = kWaveSamples - 1;  // table indices wrap by masking
constexpr int kSineFloats = kWaveSamples + 1;  // sample 2048 repeats sample 0
constexpr int kTableStrideFloats = 2052;       // one band-limited table in a set
constexpr int kHarmonics = 256;                // tables per set; table t has t+1 harmonics
constexpr int kSetFloats = kTableStrideFloats * kHarmonics;  // 525,312
constexpr int kWaveSets = 10;

// ---- the sine table ----

// S[i] = 0.5 sin(2 pi i / 2048), i = 0..2048.
inline void buildSineTable(float* sine) {
  for (int i = 0; i < kSineFloats; ++i) sine[i] = static_cast<float>(0.5 * sinOfTurn2048(i));
}

// ---- the ten sets ----

// Amplitude a_k (k = 1..256, in a[k-1]) of set 1..10 before normalisation.
inline void fillHarmonicAmplitudes(int set, float* a) {
  float running = 1.0f;  // Soft Ramp, Peak Ramp: products in single precision
  float divisor = 1.0f;  // Triangle, Peak: the running odd-harmonic divisor
  float sign = 1.0f;
  for (int k = 1; k <= kHarmonics; ++k) {
    const float inv = 1.0f / static_cast<float>(k);
    const bool odd = (k & 1) != 0;
    float v = 0.0f;
    switch (set) {
      case 1: v = -inv; break;  // Saw
      case 2: v = inv; break;   // Ramp
      case 3: v = running; running *= 0.5f; break;  // Soft Ramp
      case 4: v = running; running *= 0.8f; break;  // Peak Ramp
      case 5: v = odd ? inv : 0.0f; break;          // Square
      case 6:                                       // Triangle
      case 7:                                       // Peak
        if (odd) {
          v = sign / (divisor * divisor);
          sign = -sign;
          divisor += set == 6 ? 2.0f : 0.75f;
        }
        break;
      case 8: v = (k & (k - 1)) == 0 ? inv : 0.0f; break;  // Octava: powers of two
      case 9: v = (k % 4 == 1 || k % 4 == 2) ? inv : 0.0f; break;  // Cluster1
      case 10: v = (k % 4 == 0 || k % 4 == 1) ? inv : 0.0f; break;  // Cluster2
      default: break;
    }
    a[k - 1] = v;
  }
}

// Scales a by 1 / sum |a_k| / k (in double), so the saw's fundamental and
// its neighbours keep their proportions at any harmonic count.
inline void normaliseAmplitudes(float* a) {
  double sum = 0.0;
  for (int k = 1; k <= kHarmonics; ++k) sum += std::fabs(static_cast<double>(a[k - 1])) / k;
  const double scale = 1.0 / sum;
  for (int k = 0; k < kHarmonics; ++k) a[k] = static_cast<float>(a[k] * scale);
}

// Writes the 256 tables of one set from normalised amplitudes: table t,
// sample i holds the partial sum of harmonics 1..t+1, each read from the
// sine table, the running sum kept in double.
//
// The sine table is exactly odd about the half cycle, so sample 2048 - i of
// every partial sum is exactly the negation of sample i: only samples 0 to
// 1024 are summed. Eight samples run side by side to keep the adders busy.
inline void buildWavetableSet(const float* sine, const float* a, float* set) {
  constexpr int kLanes = 8;
  constexpr int kHalf = kWaveSamples / 2;
  for (int i0 = 0; i0 <= kHalf; i0 += kLanes) {
    double r[kLanes];
    int index[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      index[l] = (i0 + l) & kWaveMask;
      r[l] = static_cast<double>(a[0]) * sine[index[l]];
    }
    for (int k = 0; k < kHarmonics; ++k) {
      float* table = set + k * kTableStrideFloats;
      if (k > 0) {
        const double ak = a[k];
        for (int l = 0; l < kLanes; ++l) {
          index[l] = (index[l] + i0 + l) & kWaveMask;
          r[l] += ak * sine[index[l]];
        }
      }
      for (int l = 0; l < kLanes; ++l) {
        const int i = i0 + l;
        if (i > kHalf) break;
        const float v = static_cast<float>(r[l]);
        table[i] = v;
        if (i > 0 && i < kHalf) table[kWaveSamples - i] = -v;
      }
    }
  }
  // Sample 2048 repeats sample 0 so interpolation never wraps.
  for (int k = 0; k < kHarmonics; ++k) {
    float* table = set + k * kTableStrideFloats;
    table[kWaveSamples] = table[0];
  }
}

// ---- pitch ----

constexpr int kLimitPitchEntries = 7200;  // 120 per volt, -30 V .. +30 V
constexpr int kLimitPitchZeroVolt = 3600;
constexpr int kOctaves = 61;              // 2^-30 .. 2^30
constexpr int kPitchSteps = 256;          // per octave (per volt)
constexpr double kZeroVoltHz = 13.75;
constexpr float kPitchLimit = 3.0f;       // +-30 V as an audio value

struct PitchStep {
  float slope;
  float base;
};
static_assert(sizeof(PitchStep) == 8);

struct PitchTables {
  float limitPitch[kLimitPitchEntries];  // Hz at 1/120 V steps
  float octave[kOctaves];                // 2^(n), n = -30..30, at n + 30
  PitchStep step[kPitchSteps + 1];
};

// L[j] = 13.75 * 2^((j - 3600) / 120) Hz.
inline void buildLimitPitchTable(PitchTables& t) {
  for (int j = 0; j < kLimitPitchEntries; ++j) {
    const float e = static_cast<float>((j - kLimitPitchZeroVolt) * (1.0 / 120.0));
    t.limitPitch[j] = static_cast<float>(exp2Portable(e) * kZeroVoltHz);
  }
}

// Octaves and the 256 steps of one octave from K, the increment at 0 V.
inline void buildPitchTables(PitchTables& t, double zero_volt_increment) {
  double power = 1.0;
  for (int n = 0; n <= 30; ++n, power *= 2.0) {
    t.octave[30 + n] = static_cast<float>(power);
    t.octave[30 - n] = static_cast<float>(1.0 / power);
  }
  for (int i = 0; i <= kPitchSteps; ++i) {
    const double base = zero_volt_increment * exp2Portable(i / 256.0);
    const double next = zero_volt_increment * exp2Portable((i + 1) / 256.0);
    t.step[i].base = static_cast<float>(base);
    t.step[i].slope = static_cast<float>(next - base);
  }
}

// The audio value v limited to +-30 V; NaN counts as below -30 V.
inline float limitPitch(float v) {
  if (!(v >= -kPitchLimit)) return -kPitchLimit;
  return v > kPitchLimit ? kPitchLimit : v;
}

// Oct-mode pitch (10 v volts, 1 V per octave) to cycles per sample: a step
// lookup, one multiply-add and one power of two instead of an exponential.
inline double octaveToIncrement(const PitchTables& t, float v) {
  const double x = static_cast<double>(limitPitch(v)) * 2560.0;  // 256 steps per volt, exact
  const double nearest = roundToEven(x);
  const double f = x - nearest;  // -0.5 .. 0.5
  const int n = static_cast<int>(nearest);
  const PitchStep& s = t.step[n & 0xFF];
  const int octave = n >> 8;  // arithmetic shift: floor(n / 256), -30..30
  return (s.base + f * s.slope) * t.octave[octave + 30];
}

// Oct-mode pitch to Hz for the harmonic limit. The index is limited while
// still a float, so no value converts out of range.
inline float octaveToHz(const PitchTables& t, float v) {
  float x = v * 1200.0f + static_cast<float>(kLimitPitchZeroVolt);
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > kLimitPitchEntries - 1) x = kLimitPitchEntries - 1;
  return t.limitPitch[static_cast<int>(roundToEven(x))];
}

// ---- drift ----

constexpr uint32_t kDriftSeed = 623226;

// One sequence of values in [-0.015, 0.015): a 32-bit congruential step read
// as signed and scaled. The product is taken in double and rounded once: a
// state made a float first would lose its low bits before the scaling.
inline float driftRandom(uint32_t& state) {
  constexpr float kScale = static_cast<float>(0.015 / 2147483648.0);
  state = state * 196314165u + 907633515u;
  return static_cast<float>(static_cast<int32_t>(state) * static_cast<double>(kScale));
}

}  // namespace dsp
