#pragma once
// The unison oscillator's voices: the detune layout for one to seven voices,
// the harmonic limit, and one voice rendered from a 2048-sample table with
// linear interpolation, plain or as a pulse (the table read twice, a width
// apart). One body each, instantiated per voice count and per kind.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/portable_math.h"
#include "dsp/wavetables.h"

namespace dsp {

// ---- detune ----

// Increments of the voices of one call, in output order, from the block's
// increment f, the Unison Detune sample and the Detune Stretch sample. An
// odd count has the undetuned centre voice first; then up 1, down 1, up 2,
// ...: up k runs at f (1 + k d (1 + (2k-1) s)), down k at f / (1 + k d (1 + 2k s)),
// the stretch factor a running float sum. One voice alone runs at f (1 + d).
template <int kVoices>
inline void unisonIncrements(double f, float detune, float stretch, double* increment) {
  static_assert(kVoices >= 1 && kVoices <= 7);
  if constexpr (kVoices == 1) {
    increment[0] = f * (1.0 + detune * 0.01);
  } else {
    const float d = static_cast<float>(detune * 0.01);
    float factor = 1.0f + stretch;
    int v = 0;
    if constexpr (kVoices % 2 == 1) increment[v++] = f;
    for (int k = 1; k <= kVoices / 2; ++k) {
      increment[v++] = f * (1.0 + static_cast<double>(k * d) * factor);
      factor += stretch;
      increment[v++] = f / (1.0 + static_cast<double>(k * d) * factor);
      factor += stretch;
    }
  }
}

// ---- harmonic limit ----

// How many harmonics stay under limit_hz at freq_hz: limit / freq truncated,
// at least 1 (the root always sounds), 256 for anything not below 256 and
// for zero, negative or undefined frequencies. Tested as a float, so no
// value reaches the integer conversion out of range.
inline int harmonicLimit(float limit_hz, float freq_hz) {
  const float ratio = limit_hz / freq_hz;
  if (!(ratio < static_cast<float>(kHarmonics)) || std::signbit(ratio)) return kHarmonics;
  const int n = static_cast<int>(ratio);
  return n < 1 ? 1 : n;
}

// ---- one voice ----

// A position (in table samples) may grow to 2^50 within a call and still be
// taken apart exactly below.
constexpr double kPositionReach = 1125899906842624.0;  // 2^50

// The step a voice may take in one call of count samples. Past the reach the
// step is reduced modulo one cycle (exact), which only the most extreme
// pitches need; a step that is not a number stands still.
inline double usableStep(double step, int count) {
  if (!std::isfinite(step)) return 0.0;
  if (std::fabs(step) * (count + 1.0) >= kPositionReach)
    step = std::fmod(step, static_cast<double>(kWaveSamples));
  return step;
}

// T(x): the table at position x with linear interpolation, for |x| < 2^51.
// x - 0.5 rounded to the nearest integer is the floor of x (or one below it
// at an exact integer, where the fraction is then 1.0 and the value the
// same); the magic constant leaves that integer's low bits in the low word
// of the sum, so the index needs neither floor() nor a 64-bit conversion,
// and negative positions wrap like positive ones.
inline float lookup(const float* table, double x) {
  const double shifted = (x - 0.5) + kRoundMagic;
  uint32_t low;
  std::memcpy(&low, &shifted, sizeof low);  // little-endian: the mantissa's low word
  const double whole = shifted - kRoundMagic;
  const float a = static_cast<float>(x - whole);
  const uint32_t k = low & kWaveMask;
  const float s0 = table[k];
  return s0 + a * (table[k + 1] - s0);
}

// A pulse width (cycles) reduced to -0.5 .. 0.5, exactly: taken in double,
// where every float below 2^23 still has its halves (floats from 2^23 up
// are whole cycles). NaN or infinite widths act as 0.
inline double widthFraction(float w) {
  const double x = w;
  return std::fabs(x) < 8388608.0 ? x - roundToEven(x) : 0.0;
}

// Renders count samples from position (table samples) by step, and answers
// the position after the last one. Pulse: T(P + w 2048) - T(P), w per sample.
template <bool kPulse>
inline double renderVoice(const float* table, double position, double step, const float* width,
                          float* out, int count) {
  double p = position;
  for (int j = 0; j < count; ++j) {
    if constexpr (kPulse) {
      const double offset = static_cast<double>(widthFraction(width[j])) * kWaveSamples;
      out[j] = lookup(table, p + offset) - lookup(table, p);
    } else {
      out[j] = lookup(table, p);
    }
    p += step;
  }
  return p;
}

// A position back to a phase in [0, 1); anything not finite restarts at 0.
inline double wrapPhase(double position) {
  const double cycles = position * (1.0 / kWaveSamples);
  if (!std::isfinite(cycles)) return 0.0;
  const double phase = cycles - std::floor(cycles);
  return phase < 1.0 ? phase : 0.0;
}

// The position a call starts from. A phase is kept in [0, 1) between calls,
// but a sync reset may set any value; one far outside is wrapped first so
// the position stays within reach for the whole call.
inline double startPosition(double phase) {
  const double p = phase * kWaveSamples;
  if (std::fabs(p) < kPositionReach * 0.5) return p;
  return wrapPhase(p) * kWaveSamples;
}

}  // namespace dsp
