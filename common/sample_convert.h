#pragma once
// The sample converter family: the "data" chunk of an open WAV file into
// float or 16-bit cells, decimated by 1, 2, 4, 8 or 16, as mono, planar
// stereo or stereo mixed to one channel. Forty members, one body: source,
// cell type and LoFi factor are template parameters, so the inner loops
// decide nothing per sample.
//
// Sums are exact for integer sources (a double holds them) and formed at
// extended precision (the x87 64-bit significand) for float sources; each
// product is rounded once. At LoFi 1, where most loads are, SSE2 lanes do
// the work four or eight samples at a time and hand every block whose
// result they cannot vouch for (a product on a rounding tie, a float sum
// a double does not hold exactly) back to the scalar loop, so each cell is
// the same bits either way.

#include <emmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/wav_load_state.h"
#include "platform/platform.h"

namespace wav {

// Extended precision: the x87 unit's 64-bit significand, the same in both
// 32-bit builds.
using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "extended precision is the x87 64-bit significand");

// ---- sources: how one sample is taken from the file, and its scales ----

struct Pcm16 {
  static constexpr uint32_t kBytes = 2;
  static constexpr uint32_t kPieceBytes = kReadPieceBytes;
  static constexpr bool kIsFloat = false;
  static constexpr double kFloatScale = 0.99998 / 32768.0;
  static constexpr double kInt16Scale = 1.0;
  static double decode(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  // Four samples as 32-bit lanes.
  static __m128i lanes(const uint8_t* p) {
    const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
  }
};

struct Pcm24 {
  static constexpr uint32_t kBytes = 3;
  static constexpr uint32_t kPieceBytes = kReadPiece24Bytes;
  static constexpr bool kIsFloat = false;
  static constexpr double kFloatScale = 0.99998 / 2147483648.0;
  static constexpr double kInt16Scale = 32767.0 / 2147483648.0;
  // The sample's three bytes as the top of a 32-bit word (the value x 256).
  // The fourth byte loaded is shifted out; it lies inside the read buffer,
  // whose spare tail covers the last sample of a piece.
  static double decode(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return static_cast<int32_t>(w << 8);
  }
  // Four samples (12 bytes; 16 are loaded) as 32-bit lanes, each the
  // value x 256 as decode gives it.
  static __m128i lanes(const uint8_t* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i s01 = _mm_unpacklo_epi32(x, _mm_srli_si128(x, 3));
    const __m128i s23 = _mm_unpacklo_epi32(_mm_srli_si128(x, 6), _mm_srli_si128(x, 9));
    return _mm_slli_epi32(_mm_unpacklo_epi64(s01, s23), 8);
  }
};

struct Pcm32 {
  static constexpr uint32_t kBytes = 4;
  static constexpr uint32_t kPieceBytes = kReadPieceBytes;
  static constexpr bool kIsFloat = false;
  static constexpr double kFloatScale = 0.99998 / 2147483648.0;
  static constexpr double kInt16Scale = 32767.0 / 2147483648.0;
  static double decode(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static __m128i lanes(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
};

struct Float32 {
  static constexpr uint32_t kBytes = 4;
  static constexpr uint32_t kPieceBytes = kReadPieceBytes;
  static constexpr bool kIsFloat = true;
  static constexpr double kFloatScale = 1.0;
  static constexpr double kInt16Scale = 32767.0;
  static double decode(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static __m128 lanes(const uint8_t* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
};

// ---- the thread's rounding modes ----

// The conversions assume round-to-nearest, no flush-to-zero and, for the
// extended sums, the x87 unit at its full 64-bit significand; a host may
// leave other modes set on the thread that runs a load (Windows starts
// threads at 53 bits).
class NearestRounding {
 public:
  NearestRounding() : saved_mxcsr_(_mm_getcsr()) {
    _mm_setcsr(kDefaultMxcsr);
    __asm__ volatile("fnstcw %0" : "=m"(saved_x87_) : : "memory");
    const uint16_t extended = kExtendedX87;
    __asm__ volatile("fldcw %0" : : "m"(extended) : "memory");
  }
  ~NearestRounding() {
    __asm__ volatile("fldcw %0" : : "m"(saved_x87_) : "memory");
    _mm_setcsr(saved_mxcsr_);
  }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

 private:
  static constexpr unsigned kDefaultMxcsr = 0x1F80;   // all exceptions masked, nearest
  static constexpr uint16_t kExtendedX87 = 0x037F;    // masked, 64-bit significand, nearest
  unsigned saved_mxcsr_;
  uint16_t saved_x87_;
};

// ---- rounding ----

// Bits a double loses when rounded to float, and the pattern of a double
// lying exactly halfway between two floats.
constexpr uint32_t kFloatDroppedBits = 0x1FFFFFFF;
constexpr uint32_t kFloatHalfway = 0x10000000;

// The rounding error of p = a * b, exactly (Dekker's product). Split is
// 2^(t/2) + 1 for a significand of t bits.
template <class T>
inline T productError(T a, T b, T p) {
  constexpr T kSplit = std::is_same_v<T, double> ? T(134217729.0) : T(4294967297.0L);
  T t = kSplit * a;
  const T a_hi = t - (t - a);
  const T a_lo = a - a_hi;
  t = kSplit * b;
  const T b_hi = t - (t - b);
  const T b_lo = b - b_hi;
  return ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
}

// p sits on a tie of the second rounding; it may have got there from just
// above or below. Moving it one double step towards the exact product lets
// the second rounding go the way a single rounding would have gone.
inline double stepOffTie(double a, double b, double p) {
  const double error = productError(a, b, p);
  if (error == 0.0) return p;  // a true tie: ties-to-even decides
  int64_t bits;
  std::memcpy(&bits, &p, sizeof bits);
  bits += (error > 0.0) == (p > 0.0) ? 1 : -1;
  std::memcpy(&p, &bits, sizeof p);
  return p;
}

// a * b rounded once to float: a double product that lands exactly halfway
// between two floats would otherwise round twice.
inline float roundProductToFloat(double a, double b) {
  double p = a * b;
  const auto low = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_castpd_si128(_mm_set_sd(p))));
  if ((low & kFloatDroppedBits) == kFloatHalfway) [[unlikely]]
    p = stepOffTie(a, b, p);
  return static_cast<float>(p);
}

// a * b rounded to the nearest integer (ties to even), saturated to the
// 16-bit range; NaN gives 0.
inline int16_t roundProductToInt16(double a, double b) {
  double p = a * b;
  if (!(p == p)) return 0;
  if (p > 32767.0) return 32767;
  if (p < -32768.0) return -32768;
  const double fraction = p - _mm_cvttsd_si32(_mm_set_sd(p));
  if (fraction == 0.5 || fraction == -0.5) [[unlikely]]
    p = stepOffTie(a, b, p);
  return static_cast<int16_t>(_mm_cvtsd_si32(_mm_set_sd(p)));
}

// v rounded to the nearest integer by the x87 unit (ties to even under
// NearestRounding); v must lie within the int32 range.
inline int32_t roundExtended(Extended v) {
  int32_t r;
  __asm__("fistpl %0" : "=m"(r) : "t"(v) : "st");
  return r;
}

// a * b rounded once to the nearest integer (ties to even), saturated; NaN
// gives 0. An extended product on a tie is checked against the exact one.
inline int16_t roundExtendedProductToInt16(Extended a, Extended b) {
  const Extended p = a * b;
  if (!(p == p)) return 0;
  if (p > 32767.0L) return 32767;
  if (p < -32768.0L) return -32768;
  int32_t r = roundExtended(p);
  const Extended fraction = p - r;
  if (fraction == 0.5L || fraction == -0.5L) [[unlikely]] {
    const Extended error = productError(a, b, p);
    if (fraction > 0 && error > 0) ++r;
    if (fraction < 0 && error < 0) --r;
  }
  return static_cast<int16_t>(r);
}

// ---- normalising ----

// Each cell times normal_peak x level / peak, at extended precision and
// rounded once. Multiplying by the factor normal_peak / peak x level, as
// the loader once did, leaves the loudest cell a step off its target for
// some peaks even at 64 bits (32766 / 151 x 0.25 x 151 falls short of
// 8191.5); so a product that lands near a rounding point is formed again
// the exact way, the cell times normal_peak x level first (exact for both
// cell types at the listed levels) and the division last. The loudest
// cell thus comes out at exactly normal_peak x level, ties to even.
class Normaliser {
 public:
  Normaliser(float normal_peak, float level, double peak)
      : numerator_(Extended{normal_peak} * level), peak_(peak), factor_(numerator_ / peak_) {}

  int16_t operator()(int16_t cell) const {
    const Extended x = cell * factor_;
    if (x > 32767.0L) return 32767;
    if (x < -32768.0L) return -32768;
    const int32_t r = roundExtended(x);
    if (!nearTie(x - r)) return static_cast<int16_t>(r);
    return exactInt16(cell);
  }

  float operator()(float cell) const {
    const Extended x = cell * factor_;
    if (!nearFloatTie(x)) return static_cast<float>(x);
    return static_cast<float>(cell * numerator_ / peak_);
  }

 private:
  // The factor's product is within a few units of the 64th bit of the
  // exact one; closer than this to a rounding point, it cannot tell.
  static constexpr Extended kDoubt = 1.0L / (1LL << 30);
  static constexpr uint64_t kFloatDroppedMask = (uint64_t{1} << 40) - 1;  // 64 - 24 bits
  static constexpr uint64_t kFloatHalfwayBits = uint64_t{1} << 39;
  static constexpr uint64_t kFloatDoubtBits = 1 << 12;

  static bool nearTie(Extended gap) {
    const Extended off = (gap < 0 ? -gap : gap) - 0.5L;
    return off > -kDoubt && off < kDoubt;
  }

  static bool nearFloatTie(Extended x) {
    const Extended magnitude = x < 0 ? -x : x;
    if (magnitude < Extended{FLT_MIN}) return magnitude != 0;  // fewer bits below FLT_MIN
    uint64_t significand;
    std::memcpy(&significand, &x, sizeof significand);
    const uint64_t dropped = significand & kFloatDroppedMask;
    const uint64_t gap = dropped > kFloatHalfwayBits ? dropped - kFloatHalfwayBits : kFloatHalfwayBits - dropped;
    return gap < kFloatDoubtBits;
  }

  int16_t exactInt16(int16_t cell) const {
    const Extended n = cell * numerator_;  // exact: 16 + 15 + 24 bits
    const Extended q = n / peak_;
    int32_t r = roundExtended(q);
    const Extended gap = q - r;
    if (gap == 0.5L || gap == -0.5L) {
      // Which side of the tie the exact quotient lies: the sign of the
      // remainder n - q x peak, formed exactly.
      const Extended p = q * peak_;
      const Extended remainder = (n - p) - productError(q, peak_, p);
      if (gap > 0 && remainder > 0) ++r;
      if (gap < 0 && remainder < 0) --r;
    }
    return static_cast<int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
  }

  Extended numerator_;
  Extended peak_;
  Extended factor_;
};

// ---- one cell ----

// Float sources sum several values at extended precision; one value, and
// any integer sum, is exact in a double.
template <class Source, int kValues>
using SumOf = std::conditional_t<Source::kIsFloat && (kValues > 1), Extended, double>;

// The largest finite |sum| seen; NaN and infinity never become the peak.
template <class Sum>
inline void trackPeak(Sum& peak, Sum sum) {
  const Sum magnitude = sum < 0 ? -sum : sum;
  if (magnitude > peak && magnitude <= Sum(DBL_MAX)) peak = magnitude;
}

template <class Source, class Sum>
inline void storeCell(float& cell, Sum sum, Sum scale) {
  if constexpr (Source::kIsFloat) {
    // The scale is a power of two: the product is exact, one rounding.
    const float v = static_cast<float>(sum * scale);
    cell = v == v ? v : 0.0f;
  } else {
    cell = roundProductToFloat(sum, scale);
  }
}

template <class Source, class Sum>
inline void storeCell(int16_t& cell, Sum sum, Sum scale) {
  if constexpr (!Source::kIsFloat) {
    // Integer sums times these scales are exact in a double and stay
    // within -32768..32767: a single rounding, no saturation needed.
    cell = static_cast<int16_t>(_mm_cvtsd_si32(_mm_set_sd(sum * scale)));
  } else if constexpr (std::is_same_v<Sum, double>) {
    cell = roundProductToInt16(sum, scale);
  } else {
    cell = roundExtendedProductToInt16(sum, scale);
  }
}

// ---- groups and pieces ----

enum class Layout { kMono, kPlanar, kMixed };

template <class Source, class Cell, int kLoFi, Layout kLayout>
constexpr double groupScale() {
  constexpr double base = std::is_same_v<Cell, float> ? Source::kFloatScale : Source::kInt16Scale;
  return base / kLoFi / (kLayout == Layout::kMixed ? 2 : 1);  // powers of two: exact
}

template <int kLoFi, Layout kLayout>
constexpr int kValuesPerCell = kLayout == Layout::kMixed ? 2 * kLoFi : kLoFi;

// Converts whole groups of kLoFi frames, one at a time. Sums run in file
// order; the first sample starts the sum so that a plain copy keeps -0.0.
template <class Source, class Cell, int kLoFi, Layout kLayout, bool kTrackPeak, class Sum>
void convertGroups(const uint8_t* in, uint32_t groups, Cell* left, Cell* right, Sum& peak) {
  constexpr uint32_t kBytes = Source::kBytes;
  constexpr Sum kScale = groupScale<Source, Cell, kLoFi, kLayout>();
  for (uint32_t g = 0; g < groups; ++g) {
    if constexpr (kLayout == Layout::kPlanar) {
      Sum l = Source::decode(in);
      Sum r = Source::decode(in + kBytes);
      for (int i = 1; i < kLoFi; ++i) {
        l += Source::decode(in + 2 * i * kBytes);
        r += Source::decode(in + (2 * i + 1) * kBytes);
      }
      in += 2 * kLoFi * kBytes;
      if constexpr (kTrackPeak) {
        trackPeak(peak, l);
        trackPeak(peak, r);
      }
      storeCell<Source>(left[g], l, kScale);
      storeCell<Source>(right[g], r, kScale);
    } else {
      constexpr int kValues = kValuesPerCell<kLoFi, kLayout>;
      Sum sum = Source::decode(in);
      for (int i = 1; i < kValues; ++i) sum += Source::decode(in + i * kBytes);
      in += kValues * kBytes;
      if constexpr (kTrackPeak) trackPeak(peak, sum);
      storeCell<Source>(left[g], sum, kScale);
    }
  }
}

// ---- SSE2 lanes at LoFi 1 ----

// Products whose double lies exactly halfway between two floats: the block
// goes the scalar way, which rounds them once.
inline __m128i floatTies(__m128d p) {
  const __m128i low = _mm_and_si128(_mm_castpd_si128(p), _mm_set_epi32(0, kFloatDroppedBits, 0, kFloatDroppedBits));
  return _mm_cmpeq_epi32(low, _mm_set_epi32(1, kFloatHalfway, 1, kFloatHalfway));
}

// Two pairs of double products as four floats.
inline __m128 toFloats(__m128d p0, __m128d p1, __m128i& doubtful) {
  doubtful = _mm_or_si128(doubtful, _mm_or_si128(floatTies(p0), floatTies(p1)));
  return _mm_movelh_ps(_mm_cvtpd_ps(p0), _mm_cvtpd_ps(p1));
}

inline __m128d lowDoubles(__m128i v) { return _mm_cvtepi32_pd(v); }
inline __m128d highDoubles(__m128i v) { return _mm_cvtepi32_pd(_mm_srli_si128(v, 8)); }
inline __m128d lowDoubles(__m128 v) { return _mm_cvtps_pd(v); }
inline __m128d highDoubles(__m128 v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }

// a + b in doubles, and whether the double missed the exact sum (or met a
// NaN or an infinity): then only the extended scalar sum will do.
inline __m128d exactSum(__m128d a, __m128d b, __m128i& doubtful) {
  const __m128d s = _mm_add_pd(a, b);
  const __m128d bv = _mm_sub_pd(s, a);
  const __m128d error = _mm_add_pd(_mm_sub_pd(a, _mm_sub_pd(s, bv)), _mm_sub_pd(b, bv));
  doubtful = _mm_or_si128(doubtful, _mm_castpd_si128(_mm_cmpneq_pd(error, _mm_setzero_pd())));
  return s;
}

// Four products within the int32 range as their nearest integers.
inline __m128i nearestIntsInRange(__m128d p0, __m128d p1) {
  return _mm_unpacklo_epi64(_mm_cvtpd_epi32(p0), _mm_cvtpd_epi32(p1));
}

// Four values as 32-bit integers of the nearest products, clamped so that
// a saturating pack gives the 16-bit cell.
inline __m128i nearestInts(__m128d p0, __m128d p1) {
  const __m128d lo = _mm_set1_pd(-40000.0), hi = _mm_set1_pd(40000.0);
  p0 = _mm_min_pd(_mm_max_pd(p0, lo), hi);
  p1 = _mm_min_pd(_mm_max_pd(p1, lo), hi);
  return _mm_unpacklo_epi64(_mm_cvtpd_epi32(p0), _mm_cvtpd_epi32(p1));
}

// Like nearestInts, for products that are not exact: a double on an
// integer tie may have come from either side of it.
inline __m128i nearestIntsOffTies(__m128d p0, __m128d p1, __m128i& doubtful) {
  const __m128i r = nearestInts(p0, p1);
  const __m128d half = _mm_set1_pd(0.5);
  const auto tie = [&half](__m128d p, __m128i ints) {
    const __m128d gap = _mm_sub_pd(p, _mm_cvtepi32_pd(ints));
    const __m128d magnitude = _mm_max_pd(gap, _mm_sub_pd(_mm_setzero_pd(), gap));
    return _mm_castpd_si128(_mm_cmpeq_pd(magnitude, half));
  };
  doubtful = _mm_or_si128(doubtful, _mm_or_si128(tie(p0, r), tie(p1, _mm_srli_si128(r, 8))));
  return r;
}

// NaN lanes as +0.0, every other bit pattern kept.
inline __m128 nanToZero(__m128 v) { return _mm_and_ps(v, _mm_cmpord_ps(v, v)); }
inline __m128d nanToZero(__m128d v) { return _mm_and_pd(v, _mm_cmpord_pd(v, v)); }

// Lanes of one source for one layout: frames() gives the left (or mono,
// or mixed) values and the right values of four frames.
template <class Source, Layout kLayout>
struct FrameLanes {
  static constexpr uint32_t kBytes = Source::kBytes;
  using Vec = decltype(Source::lanes(nullptr));
  static constexpr uint32_t kFrameBytes = (kLayout == Layout::kMono ? 1 : 2) * kBytes;

  // Four consecutive samples (mono), or the two channels of four frames.
  static void frames(const uint8_t* in, Vec& first, Vec& second) {
    if constexpr (kLayout == Layout::kMono) {
      first = Source::lanes(in);
    } else {
      const Vec a = Source::lanes(in);               // L0 R0 L1 R1
      const Vec b = Source::lanes(in + 4 * kBytes);  // L2 R2 L3 R3
      if constexpr (Source::kIsFloat) {
        first = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        second = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      } else {
        const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
        first = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
        second = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
      }
    }
  }
};

// Four cells of one channel from its values (mono, planar) or from both
// channels' values (mixed), as the scalar storeCell would store them.
template <class Source, class Cell, Layout kLayout>
struct CellLanes;

template <class Source, Layout kLayout>
struct CellLanes<Source, float, kLayout> {
  static constexpr double kScale = groupScale<Source, float, 1, kLayout>();
  template <class Vec>
  static __m128 cells(Vec v, __m128i& doubtful) {
    if constexpr (Source::kIsFloat) {
      return nanToZero(v);  // a copy
    } else {
      const __m128d k = _mm_set1_pd(kScale);
      return toFloats(_mm_mul_pd(lowDoubles(v), k), _mm_mul_pd(highDoubles(v), k), doubtful);
    }
  }
  template <class Vec>
  static __m128 mixed(Vec l, Vec r, __m128i& doubtful) {
    const __m128d k = _mm_set1_pd(kScale);
    const __m128d s0 = exactSum(lowDoubles(l), lowDoubles(r), doubtful);
    const __m128d s1 = exactSum(highDoubles(l), highDoubles(r), doubtful);
    return toFloats(_mm_mul_pd(s0, k), _mm_mul_pd(s1, k), doubtful);
  }
  static void store(float* out, __m128 v) { _mm_storeu_ps(out, v); }
};

template <class Source, Layout kLayout>
struct CellLanes<Source, int16_t, kLayout> {
  static constexpr double kScale = groupScale<Source, int16_t, 1, kLayout>();
  // 32-bit lanes, packed to 16 bits two at a time by the caller.
  template <class Vec>
  static __m128i cells(Vec v, [[maybe_unused]] __m128i& doubtful) {
    if constexpr (std::is_same_v<Source, Pcm16>) {
      return v;  // a copy
    } else if constexpr (Source::kIsFloat) {
      // The float product p = v x 32767 rounds to the same integer as the
      // exact one unless it sits on a tie itself (it cannot pass one). A
      // product past the int32 range, an infinity or a NaN converts to
      // INT32_MIN. Both are rare: such a block goes the scalar way, which
      // rounds the exact product once and saturates (NaN is silence).
      // Products past the 16-bit range saturate in the caller's pack.
      const __m128 p = _mm_mul_ps(v, _mm_set1_ps(32767.0f));
      const __m128i r = _mm_cvtps_epi32(p);
      const __m128 gap = _mm_sub_ps(p, _mm_cvtepi32_ps(r));
      const __m128 magnitude = _mm_and_ps(gap, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
      const __m128i tie = _mm_castps_si128(_mm_cmpeq_ps(magnitude, _mm_set1_ps(0.5f)));
      doubtful = _mm_or_si128(doubtful, _mm_or_si128(tie, _mm_cmpeq_epi32(r, _mm_set1_epi32(INT32_MIN))));
      return r;
    } else {
      // Exact products within +/-32767: one rounding.
      const __m128d k = _mm_set1_pd(kScale);
      return nearestIntsInRange(_mm_mul_pd(lowDoubles(v), k), _mm_mul_pd(highDoubles(v), k));
    }
  }
  template <class Vec>
  static __m128i mixed(Vec l, Vec r, __m128i& doubtful) {
    if constexpr (std::is_same_v<Source, Pcm16>) {
      // (l + r) / 2 to nearest, ties to even, in integers.
      const __m128i s = _mm_add_epi32(l, r);
      const __m128i q = _mm_srai_epi32(s, 1);
      return _mm_add_epi32(q, _mm_and_si128(_mm_and_si128(s, q), _mm_set1_epi32(1)));
    } else {
      const __m128d k = _mm_set1_pd(kScale);
      if constexpr (Source::kIsFloat) {
        const __m128d s0 = exactSum(lowDoubles(l), lowDoubles(r), doubtful);
        const __m128d s1 = exactSum(highDoubles(l), highDoubles(r), doubtful);
        return nearestIntsOffTies(_mm_mul_pd(s0, k), _mm_mul_pd(s1, k), doubtful);
      } else {
        const __m128d s0 = _mm_add_pd(lowDoubles(l), lowDoubles(r));
        const __m128d s1 = _mm_add_pd(highDoubles(l), highDoubles(r));
        return nearestIntsInRange(_mm_mul_pd(s0, k), _mm_mul_pd(s1, k));
      }
    }
  }
};

// Converts blocks of eight groups at LoFi 1 and returns how many groups it
// did; the scalar loop does the rest and every block in doubt.
template <class Source, class Cell, Layout kLayout>
uint32_t convertLanes(const uint8_t* in, uint32_t groups, Cell* left, Cell* right) {
  constexpr uint32_t kBlock = 8;
  using Frames = FrameLanes<Source, kLayout>;
  using Lanes = CellLanes<Source, Cell, kLayout>;
  constexpr uint32_t kHalfBytes = 4 * Frames::kFrameBytes;
  if constexpr (std::is_same_v<Source, Pcm16> && std::is_same_v<Cell, int16_t> &&
                kLayout == Layout::kMono) {
    // A copy; read in place, the cells already hold it.
    if (static_cast<const void*>(left) != in) std::memcpy(left, in, groups * sizeof(int16_t));
    return groups;
  }
  const uint32_t blocks = groups / kBlock;
  for (uint32_t b = 0; b < blocks; ++b, in += 2 * kHalfBytes, left += kBlock, right += kBlock) {
    typename Frames::Vec a0, a1, b0, b1;
    Frames::frames(in, a0, a1);
    Frames::frames(in + kHalfBytes, b0, b1);
    __m128i doubtful = _mm_setzero_si128();
    if constexpr (std::is_same_v<Cell, float>) {
      if constexpr (kLayout == Layout::kMixed) {
        Lanes::store(left, Lanes::mixed(a0, a1, doubtful));
        Lanes::store(left + 4, Lanes::mixed(b0, b1, doubtful));
      } else {
        Lanes::store(left, Lanes::cells(a0, doubtful));
        Lanes::store(left + 4, Lanes::cells(b0, doubtful));
        if constexpr (kLayout == Layout::kPlanar) {
          Lanes::store(right, Lanes::cells(a1, doubtful));
          Lanes::store(right + 4, Lanes::cells(b1, doubtful));
        }
      }
    } else {
      const auto store = [](int16_t* out, __m128i lo, __m128i hi) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(lo, hi));
      };
      if constexpr (kLayout == Layout::kMixed) {
        store(left, Lanes::mixed(a0, a1, doubtful), Lanes::mixed(b0, b1, doubtful));
      } else {
        store(left, Lanes::cells(a0, doubtful), Lanes::cells(b0, doubtful));
        if constexpr (kLayout == Layout::kPlanar)
          store(right, Lanes::cells(a1, doubtful), Lanes::cells(b1, doubtful));
      }
    }
    if (_mm_movemask_epi8(doubtful) != 0) [[unlikely]] {
      SumOf<Source, kValuesPerCell<1, kLayout>> unused = 0;
      convertGroups<Source, Cell, 1, kLayout, false>(in, kBlock, left, right, unused);
    }
  }
  return blocks * kBlock;
}

// Reads the data in pieces through the read buffer and converts each piece
// straight into the cells. Never writes past cell_capacity, whatever the
// file delivers.
template <class Source, class Cell, int kLoFi, Layout kLayout, bool kTrackPeak>
void convertData(WavLoadState& s) {
  constexpr uint32_t kChannels = kLayout == Layout::kMono ? 1 : 2;
  constexpr uint32_t kGroupBytes = kLoFi * kChannels * Source::kBytes;
  static_assert(Source::kPieceBytes % kGroupBytes == 0, "only the last piece may end inside a group");
  static_assert(kGroupBytes <= kReadSpareBytes, "the spare tail holds the rest of a partial group");
  using Sum = SumOf<Source, kValuesPerCell<kLoFi, kLayout>>;

  Cell* const cells = static_cast<Cell*>(s.output);
  const uint32_t right = kLayout == Layout::kPlanar ? static_cast<uint32_t>(s.right_offset) : 0;
  // Cells per channel: a planar left channel ends where the right one starts.
  uint32_t room = s.cell_capacity;
  if (kLayout == Layout::kPlanar) {
    room = right <= s.cell_capacity ? s.cell_capacity - right : 0;
    if (room > right) room = right;
  }

  // The two plain copies read each piece straight into the cells: it lands
  // in the left (or only) channel from the first cell not yet written and
  // is spread out in place, every store behind the loads. A piece that
  // would reach the right channel (the last few of a planar file) goes
  // through the read buffer as every other member's do.
  constexpr bool kInPlace = kLoFi == 1 && !kTrackPeak && kLayout != Layout::kMixed &&
                            ((std::is_same_v<Source, Pcm16> && std::is_same_v<Cell, int16_t>) ||
                             (std::is_same_v<Source, Float32> && std::is_same_v<Cell, float>));
  static_assert(!kInPlace || sizeof(Cell) == Source::kBytes, "a copy keeps the sample size");
  const uint32_t stage_end = kLayout == Layout::kPlanar ? right : s.cell_capacity;

  uint32_t remaining = s.data_bytes;
  uint32_t done = 0;
  Sum peak = 0;
  while (remaining > 0 && done < room) {
    const uint32_t asked = remaining < Source::kPieceBytes ? remaining : Source::kPieceBytes;
    uint8_t* in = s.read_buffer;
    if constexpr (kInPlace) {
      const uint32_t cells_asked = (asked + kGroupBytes - 1) / kGroupBytes * kChannels;
      if (done <= stage_end && cells_asked <= stage_end - done) in = reinterpret_cast<uint8_t*>(cells + done);
    }
    uint32_t got = platform::fileRead(s.file, in, asked);
    if (got > asked) got = 0;  // a read error ends the data as the end of the file does
    s.read_count = got;
    if (got == 0) break;
    remaining -= got;
    uint32_t groups = (got + kGroupBytes - 1) / kGroupBytes;
    // The samples missing from a final partial group count as zero.
    std::memset(in + got, 0, groups * kGroupBytes - got);
    if (groups > room - done) groups = room - done;
    uint32_t fast = 0;
    if constexpr (kLoFi == 1 && !kTrackPeak)
      fast = convertLanes<Source, Cell, kLayout>(in, groups, cells + done, cells + right + done);
    convertGroups<Source, Cell, kLoFi, kLayout, kTrackPeak>(in + fast * kGroupBytes,
                                                            groups - fast, cells + done + fast,
                                                            cells + right + done + fast, peak);
    done += groups;
    if (got < asked) break;  // the file ended inside the declared data
  }
  s.cells_converted = done;
  // The peak is the largest product before its rounding, held as a
  // float32; the normalise factor is formed from that. Rounding keeps
  // order, so the largest sum's product is the largest product.
  if constexpr (kTrackPeak) {
    constexpr double kScale = groupScale<Source, Cell, kLoFi, kLayout>();
    if constexpr (std::is_same_v<Sum, double>) {
      s.peak = roundProductToFloat(peak, kScale);
    } else {
      s.peak = static_cast<float>(peak * Extended{kScale});
    }
  }
}

template <class Source, class Cell, int kLoFi, Layout kLayout>
void convertLayout(WavLoadState& s) {
  if (s.normalise_level != 0.0f) {
    convertData<Source, Cell, kLoFi, kLayout, true>(s);
  } else {
    convertData<Source, Cell, kLoFi, kLayout, false>(s);
  }
}

// A member of the family. Takes file, data_bytes, channels, stereo_mode,
// right_offset, output, cell_capacity and normalise_level from the state;
// leaves read_count, cells_converted and (when normalising) peak there.
template <class Source, class Cell, int kLoFi>
void convertSamples(WavLoadState& s) {
  NearestRounding rounding;
  if (s.channels == 1) {
    convertLayout<Source, Cell, kLoFi, Layout::kMono>(s);
  } else if (s.stereo_mode != 0) {
    convertLayout<Source, Cell, kLoFi, Layout::kPlanar>(s);
  } else {
    convertLayout<Source, Cell, kLoFi, Layout::kMixed>(s);
  }
}

using SampleConverter = void (*)(WavLoadState&);

inline constexpr SampleConverter convertPcm16ToFloatLoFi1 = convertSamples<Pcm16, float, 1>;
inline constexpr SampleConverter convertPcm16ToFloatLoFi2 = convertSamples<Pcm16, float, 2>;
inline constexpr SampleConverter convertPcm16ToFloatLoFi4 = convertSamples<Pcm16, float, 4>;
inline constexpr SampleConverter convertPcm16ToFloatLoFi8 = convertSamples<Pcm16, float, 8>;
inline constexpr SampleConverter convertPcm16ToFloatLoFi16 = convertSamples<Pcm16, float, 16>;
inline constexpr SampleConverter convertPcm24ToFloatLoFi1 = convertSamples<Pcm24, float, 1>;
inline constexpr SampleConverter convertPcm24ToFloatLoFi2 = convertSamples<Pcm24, float, 2>;
inline constexpr SampleConverter convertPcm24ToFloatLoFi4 = convertSamples<Pcm24, float, 4>;
inline constexpr SampleConverter convertPcm24ToFloatLoFi8 = convertSamples<Pcm24, float, 8>;
inline constexpr SampleConverter convertPcm24ToFloatLoFi16 = convertSamples<Pcm24, float, 16>;
inline constexpr SampleConverter convertPcm32ToFloatLoFi1 = convertSamples<Pcm32, float, 1>;
inline constexpr SampleConverter convertPcm32ToFloatLoFi2 = convertSamples<Pcm32, float, 2>;
inline constexpr SampleConverter convertPcm32ToFloatLoFi4 = convertSamples<Pcm32, float, 4>;
inline constexpr SampleConverter convertPcm32ToFloatLoFi8 = convertSamples<Pcm32, float, 8>;
inline constexpr SampleConverter convertPcm32ToFloatLoFi16 = convertSamples<Pcm32, float, 16>;
inline constexpr SampleConverter convertFloat32ToFloatLoFi1 = convertSamples<Float32, float, 1>;
inline constexpr SampleConverter convertFloat32ToFloatLoFi2 = convertSamples<Float32, float, 2>;
inline constexpr SampleConverter convertFloat32ToFloatLoFi4 = convertSamples<Float32, float, 4>;
inline constexpr SampleConverter convertFloat32ToFloatLoFi8 = convertSamples<Float32, float, 8>;
inline constexpr SampleConverter convertFloat32ToFloatLoFi16 = convertSamples<Float32, float, 16>;
inline constexpr SampleConverter convertPcm16ToInt16LoFi1 = convertSamples<Pcm16, int16_t, 1>;
inline constexpr SampleConverter convertPcm16ToInt16LoFi2 = convertSamples<Pcm16, int16_t, 2>;
inline constexpr SampleConverter convertPcm16ToInt16LoFi4 = convertSamples<Pcm16, int16_t, 4>;
inline constexpr SampleConverter convertPcm16ToInt16LoFi8 = convertSamples<Pcm16, int16_t, 8>;
inline constexpr SampleConverter convertPcm16ToInt16LoFi16 = convertSamples<Pcm16, int16_t, 16>;
inline constexpr SampleConverter convertPcm24ToInt16LoFi1 = convertSamples<Pcm24, int16_t, 1>;
inline constexpr SampleConverter convertPcm24ToInt16LoFi2 = convertSamples<Pcm24, int16_t, 2>;
inline constexpr SampleConverter convertPcm24ToInt16LoFi4 = convertSamples<Pcm24, int16_t, 4>;
inline constexpr SampleConverter convertPcm24ToInt16LoFi8 = convertSamples<Pcm24, int16_t, 8>;
inline constexpr SampleConverter convertPcm24ToInt16LoFi16 = convertSamples<Pcm24, int16_t, 16>;
inline constexpr SampleConverter convertPcm32ToInt16LoFi1 = convertSamples<Pcm32, int16_t, 1>;
inline constexpr SampleConverter convertPcm32ToInt16LoFi2 = convertSamples<Pcm32, int16_t, 2>;
inline constexpr SampleConverter convertPcm32ToInt16LoFi4 = convertSamples<Pcm32, int16_t, 4>;
inline constexpr SampleConverter convertPcm32ToInt16LoFi8 = convertSamples<Pcm32, int16_t, 8>;
inline constexpr SampleConverter convertPcm32ToInt16LoFi16 = convertSamples<Pcm32, int16_t, 16>;
inline constexpr SampleConverter convertFloat32ToInt16LoFi1 = convertSamples<Float32, int16_t, 1>;
inline constexpr SampleConverter convertFloat32ToInt16LoFi2 = convertSamples<Float32, int16_t, 2>;
inline constexpr SampleConverter convertFloat32ToInt16LoFi4 = convertSamples<Float32, int16_t, 4>;
inline constexpr SampleConverter convertFloat32ToInt16LoFi8 = convertSamples<Float32, int16_t, 8>;
inline constexpr SampleConverter convertFloat32ToInt16LoFi16 = convertSamples<Float32, int16_t, 16>;

enum class SampleSource : int { kPcm16, kPcm24, kPcm32, kFloat32 };

// The member for a source, a cell type and a LoFi factor; a factor other
// than 2, 4, 8 or 16 gives the LoFi 1 member.
inline SampleConverter sampleConverter(SampleSource source, bool int16_cells, int32_t lofi) {
  static constexpr SampleConverter kMembers[4][2][5] = {
      {{convertPcm16ToFloatLoFi1, convertPcm16ToFloatLoFi2, convertPcm16ToFloatLoFi4,
        convertPcm16ToFloatLoFi8, convertPcm16ToFloatLoFi16},
       {convertPcm16ToInt16LoFi1, convertPcm16ToInt16LoFi2, convertPcm16ToInt16LoFi4,
        convertPcm16ToInt16LoFi8, convertPcm16ToInt16LoFi16}},
      {{convertPcm24ToFloatLoFi1, convertPcm24ToFloatLoFi2, convertPcm24ToFloatLoFi4,
        convertPcm24ToFloatLoFi8, convertPcm24ToFloatLoFi16},
       {convertPcm24ToInt16LoFi1, convertPcm24ToInt16LoFi2, convertPcm24ToInt16LoFi4,
        convertPcm24ToInt16LoFi8, convertPcm24ToInt16LoFi16}},
      {{convertPcm32ToFloatLoFi1, convertPcm32ToFloatLoFi2, convertPcm32ToFloatLoFi4,
        convertPcm32ToFloatLoFi8, convertPcm32ToFloatLoFi16},
       {convertPcm32ToInt16LoFi1, convertPcm32ToInt16LoFi2, convertPcm32ToInt16LoFi4,
        convertPcm32ToInt16LoFi8, convertPcm32ToInt16LoFi16}},
      {{convertFloat32ToFloatLoFi1, convertFloat32ToFloatLoFi2, convertFloat32ToFloatLoFi4,
        convertFloat32ToFloatLoFi8, convertFloat32ToFloatLoFi16},
       {convertFloat32ToInt16LoFi1, convertFloat32ToInt16LoFi2, convertFloat32ToInt16LoFi4,
        convertFloat32ToInt16LoFi8, convertFloat32ToInt16LoFi16}},
  };
  const int factor_index = lofi == 2 ? 1 : lofi == 4 ? 2 : lofi == 8 ? 3 : lofi == 16 ? 4 : 0;
  return kMembers[static_cast<int>(source) & 3][int16_cells ? 1 : 0][factor_index];
}

}  // namespace wav
