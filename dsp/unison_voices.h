#pragma once
// The unison oscillator's voices: the detune layout for one to seven voices,
// the harmonic limit, and one voice rendered from a 2048-sample table with
// linear interpolation, plain or as a pulse (the table read twice, a width
// apart). One body each, instantiated per voice count and per kind.

#include <emmintrin.h>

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
  if (magnitude(step) * (count + 1.0) < kPositionReach) return step;  // not for NaN
  if (!std::isfinite(step)) return 0.0;
  return std::fmod(step, static_cast<double>(kWaveSamples));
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
constexpr double kWholeWidths = 8388608.0;  // 2^23
inline double widthFraction(float w) {
  const double x = w;
  return magnitude(x) < kWholeWidths ? x - roundToEven(x) : 0.0;
}

// How far (table samples) a pulse voice reads ahead of itself at width w.
inline double pulseOffset(float w) { return widthFraction(w) * kWaveSamples; }

// Renders count samples from position (table samples) by step, and answers
// the position after the last one. Pulse: T(P + w 2048) - T(P), w per sample.
template <bool kPulse>
inline double renderVoice(const float* table, double position, double step, const float* width,
                          float* out, int count) {
  double p = position;
  for (int j = 0; j < count; ++j) {
    if constexpr (kPulse) {
      out[j] = lookup(table, p + pulseOffset(width[j])) - lookup(table, p);
    } else {
      out[j] = lookup(table, p);
    }
    p += step;
  }
  return p;
}

// A position back to a phase in [0, 1); anything not finite restarts at 0.
// Below 2^51 cycles the floor is taken as lookup() takes it: cycles - 0.5
// rounded, one below the floor at odd integers, where the phase comes out
// 1 and becomes 0 as it would anyway; -0.0 comes out -0.0 and becomes 0.
// Fewer steps than floor(), on the chain that runs from call to call.
inline double wrapPhase(double position) {
  const double cycles = position * (1.0 / kWaveSamples);
  if (magnitude(cycles) < 2251799813685248.0) {  // 2^51; not for NaN
    const double phase = cycles - roundToEven(cycles - 0.5);
    return phase > 0.0 && phase < 1.0 ? phase : 0.0;
  }
  if (!std::isfinite(cycles)) return 0.0;
  const double phase = cycles - std::floor(cycles);
  return phase < 1.0 ? phase : 0.0;
}

// The position a call starts from. A phase is kept in [0, 1) between calls,
// but a sync reset may set any value; one far outside is wrapped first so
// the position stays within reach for the whole call.
inline double startPosition(double phase) {
  const double p = phase * kWaveSamples;
  if (magnitude(p) < kPositionReach * 0.5) return p;
  return wrapPhase(p) * kWaveSamples;
}

// ---- voices side by side ----
//
// Each position is a chain of additions that must stay as it is, sample by
// sample, to keep every output bit; rendered one voice after another the
// chains never overlap. Two lanes of an SSE2 register carry either two
// voices at one sample or one voice at two samples: the same IEEE
// operations as lookup() and renderVoice(), so the same bits, in half the
// instructions and with two chains in flight.

// One voice of a call: its table, step (table samples), widths (pulse
// voices), output, and phase, which the render moves on.
struct VoiceRun {
  const float* table;
  double step;
  const float* width;
  float* out;
  double* phase;
};

// T(x) for lane 0 of x from t0 and lane 1 from t1, into lanes 0 and 1.
inline __m128 lookupPair(const float* t0, const float* t1, __m128d x) {
  const __m128d magic = _mm_set1_pd(kRoundMagic);
  const __m128d shifted = _mm_add_pd(_mm_sub_pd(x, _mm_set1_pd(0.5)), magic);
  const __m128 a = _mm_cvtpd_ps(_mm_sub_pd(x, _mm_sub_pd(shifted, magic)));
  const __m128i k = _mm_and_si128(_mm_castpd_si128(shifted), _mm_set1_epi32(kWaveMask));
  const uint32_t k0 = static_cast<uint32_t>(_mm_cvtsi128_si32(k));
  const uint32_t k1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 0xEE)));
  const __m128 s0 = _mm_unpacklo_ps(_mm_load_ss(t0 + k0), _mm_load_ss(t1 + k1));
  const __m128 s1 = _mm_unpacklo_ps(_mm_load_ss(t0 + k0 + 1), _mm_load_ss(t1 + k1 + 1));
  return _mm_add_ps(s0, _mm_mul_ps(a, _mm_sub_ps(s1, s0)));
}

// pulseOffset of the widths in lanes 0 and 1, the same steps as
// widthFraction in each lane.
inline __m128d pulseOffsetPair(__m128 widths) {
  const __m128d w = _mm_cvtps_pd(widths);
  const __m128d magic = _mm_set1_pd(kRoundMagic);
  const __m128d fraction = _mm_sub_pd(w, _mm_sub_pd(_mm_add_pd(w, magic), magic));
  const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), w);
  const __m128d in_range = _mm_cmplt_pd(size, _mm_set1_pd(kWholeWidths));
  return _mm_mul_pd(_mm_and_pd(fraction, in_range), _mm_set1_pd(kWaveSamples));
}

// Two voices at sample j, one per lane.
template <bool kPulse>
inline __m128 pairAt(const VoiceRun& a, const VoiceRun& b, __m128d p, __m128 widths) {
  const __m128 r = lookupPair(a.table, b.table, p);
  if constexpr (!kPulse) return r;
  const __m128d ahead = _mm_add_pd(p, pulseOffsetPair(widths));
  return _mm_sub_ps(lookupPair(a.table, b.table, ahead), r);
}

// Samples j and j + 1 of one voice from position p, both in one register;
// answers the position after them, reached by one addition per sample.
template <bool kPulse>
inline double aloneRound(const VoiceRun& v, double p, int j) {
  const double next = p + v.step;
  const __m128d x = _mm_set_pd(next, p);
  __m128 r = lookupPair(v.table, v.table, x);
  if constexpr (kPulse) {
    const __m128 w = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(v.width + j)));
    const __m128d ahead = _mm_add_pd(x, pulseOffsetPair(w));
    r = _mm_sub_ps(lookupPair(v.table, v.table, ahead), r);
  }
  _mm_storel_pi(reinterpret_cast<__m64*>(v.out + j), r);
  return next + v.step;
}

// The last sample of a voice left over from the rounds.
template <bool kPulse>
inline double aloneLast(const VoiceRun& v, double p, int j) {
  return renderVoice<kPulse>(v.table, p, v.step, kPulse ? v.width + j : nullptr, v.out + j, 1);
}

// Two voices, one per lane, two samples a round: the widths come in and
// the outputs go out two samples of each voice at a time. With a third
// voice (an odd count) that one runs alone in the same rounds, so its
// chain overlaps theirs too.
template <bool kPulse, bool kThird>
inline void renderVoicePair(const VoiceRun& a, const VoiceRun& b, const VoiceRun* c, int count) {
  __m128d p = _mm_set_pd(startPosition(*b.phase), startPosition(*a.phase));
  const __m128d step = _mm_set_pd(b.step, a.step);
  double q = kThird ? startPosition(*c->phase) : 0.0;
  __m128 w = _mm_setzero_ps();
  int j = 0;
  for (; j + 1 < count; j += 2) {
    if constexpr (kPulse)  // a[j], b[j], a[j+1], b[j+1]
      w = _mm_unpacklo_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(a.width + j))),
                          _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(b.width + j))));
    const __m128 r0 = pairAt<kPulse>(a, b, p, w);
    p = _mm_add_pd(p, step);
    const __m128 r1 = pairAt<kPulse>(a, b, p, _mm_movehl_ps(w, w));
    p = _mm_add_pd(p, step);
    const __m128 r = _mm_unpacklo_ps(r0, r1);  // a[j], a[j+1], b[j], b[j+1]
    _mm_storel_pi(reinterpret_cast<__m64*>(a.out + j), r);
    _mm_storeh_pi(reinterpret_cast<__m64*>(b.out + j), r);
    if constexpr (kThird) q = aloneRound<kPulse>(*c, q, j);
  }
  if (j < count) {
    if constexpr (kPulse) w = _mm_unpacklo_ps(_mm_load_ss(a.width + j), _mm_load_ss(b.width + j));
    const __m128 r = pairAt<kPulse>(a, b, p, w);
    _mm_store_ss(a.out + j, r);
    _mm_store_ss(b.out + j, _mm_shuffle_ps(r, r, 0x55));
    p = _mm_add_pd(p, step);
    if constexpr (kThird) q = aloneLast<kPulse>(*c, q, j);
  }
  *a.phase = wrapPhase(_mm_cvtsd_f64(p));
  *b.phase = wrapPhase(_mm_cvtsd_f64(_mm_unpackhi_pd(p, p)));
  if constexpr (kThird) *c->phase = wrapPhase(q);
}

// One voice, two samples at a time.
template <bool kPulse>
inline void renderVoiceAlone(const VoiceRun& v, int count) {
  double p = startPosition(*v.phase);
  int j = 0;
  for (; j + 1 < count; j += 2) p = aloneRound<kPulse>(v, p, j);
  if (j < count) p = aloneLast<kPulse>(v, p, j);
  *v.phase = wrapPhase(p);
}

// Voices of one kind, two by two. An odd plain voice joins the last pair;
// an odd pulse voice runs alone after them (three pulse voices at once
// need more registers than 32-bit code has), as does a voice by itself.
template <bool kPulse>
constexpr int kVoicesInLastRound = kPulse ? 1 : 3;  // at most, when it starts

// For a count known when compiling: a call of a few voices renders in
// place, without a loop over pairs and the voices' records through memory.
template <bool kPulse, int kCount>
[[gnu::always_inline]] inline void renderVoicesOf(const VoiceRun* voices, int count) {
  if constexpr (kCount > kVoicesInLastRound<kPulse>) {
    renderVoicePair<kPulse, false>(voices[0], voices[1], nullptr, count);
    renderVoicesOf<kPulse, kCount - 2>(voices + 2, count);
  } else if constexpr (kCount == 3) {
    renderVoicePair<false, true>(voices[0], voices[1], &voices[2], count);
  } else if constexpr (kCount == 2) {
    renderVoicePair<kPulse, false>(voices[0], voices[1], nullptr, count);
  } else if constexpr (kCount == 1) {
    renderVoiceAlone<kPulse>(voices[0], count);
  }
}

// The same for any count known only at run time.
template <bool kPulse>
inline void renderVoices(const VoiceRun* voices, int n, int count) {
  for (; n > kVoicesInLastRound<kPulse>; voices += 2, n -= 2)
    renderVoicesOf<kPulse, 2>(voices, count);
  if (n == 1) return renderVoicesOf<kPulse, 1>(voices, count);
  if (n == 2) return renderVoicesOf<kPulse, 2>(voices, count);
  if constexpr (!kPulse) {
    if (n == 3) return renderVoicesOf<false, 3>(voices, count);
  }
}

// ---- sync ----

// The first j from `from` on (j < count) where Sync rises, in[j - 1] <= 0 <
// in[j], with `before` standing in for in[-1]; count when it never does.
// Four samples a test: no edge costs one branch per four samples.
inline int nextRisingEdge(const float* in, float before, int from, int count) {
  int j = from;
  if (j == 0) {
    if (before <= 0.0f && in[0] > 0.0f) return 0;
    j = 1;
  }
  const __m128 zero = _mm_setzero_ps();
  for (; j + 4 <= count; j += 4) {
    const __m128 was_low = _mm_cmple_ps(_mm_loadu_ps(in + j - 1), zero);
    const __m128 is_high = _mm_cmpgt_ps(_mm_loadu_ps(in + j), zero);
    const int rising = _mm_movemask_ps(_mm_and_ps(was_low, is_high));
    if (rising) return j + __builtin_ctz(static_cast<unsigned>(rising));
  }
  for (; j < count; ++j)
    if (in[j - 1] <= 0.0f && in[j] > 0.0f) return j;
  return count;
}

}  // namespace dsp
