#pragma once
// The sample converter family: the "data" chunk of an open WAV file into
// float or 16-bit cells, decimated by 1, 2, 4, 8 or 16, as mono, planar
// stereo or stereo mixed to one channel. Forty members, one body: source,
// cell type and LoFi factor are template parameters, so the inner loops
// decide nothing per sample.

#include <emmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/wav_load_state.h"
#include "platform/platform.h"

namespace wav {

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
};

// ---- rounding ----

// Bits a double loses when rounded to float, and the pattern of a double
// lying exactly halfway between two floats.
constexpr uint32_t kFloatDroppedBits = 0x1FFFFFFF;
constexpr uint32_t kFloatHalfway = 0x10000000;

// The rounding error of p = a * b, exactly (Dekker's product; SSE doubles).
inline double productError(double a, double b, double p) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  double t = kSplit * a;
  const double a_hi = t - (t - a);
  const double a_lo = a - a_hi;
  t = kSplit * b;
  const double b_hi = t - (t - b);
  const double b_lo = b - b_hi;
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

// a * b rounded once to float, as if formed at extended precision: a
// double product that lands exactly halfway between two floats would
// otherwise round twice.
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

// The conversions assume round-to-nearest and no flush-to-zero; a host may
// leave other modes set on the thread that runs a load.
class NearestRounding {
 public:
  NearestRounding() : saved_(_mm_getcsr()) { _mm_setcsr(kDefaultMxcsr); }
  ~NearestRounding() { _mm_setcsr(saved_); }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

 private:
  static constexpr unsigned kDefaultMxcsr = 0x1F80;  // all exceptions masked, nearest
  unsigned saved_;
};

// ---- one cell ----

// NaN and infinity never become the peak.
inline void trackPeak(double& peak, double product) {
  const double magnitude = std::fabs(product);
  if (magnitude > peak && magnitude <= DBL_MAX) peak = magnitude;
}

template <class Source>
inline void storeCell(float& cell, double sum, double scale) {
  if constexpr (Source::kIsFloat) {
    // The scale is a power of two: the product is exact, one rounding.
    const float v = static_cast<float>(sum * scale);
    cell = v == v ? v : 0.0f;
  } else {
    cell = roundProductToFloat(sum, scale);
  }
}

template <class Source>
inline void storeCell(int16_t& cell, double sum, double scale) {
  if constexpr (Source::kIsFloat) {
    cell = roundProductToInt16(sum, scale);
  } else {
    // Integer sums times these scales are exact in a double and stay
    // within -32768..32767: a single rounding, no saturation needed.
    cell = static_cast<int16_t>(_mm_cvtsd_si32(_mm_set_sd(sum * scale)));
  }
}

// ---- groups and pieces ----

enum class Layout { kMono, kPlanar, kMixed };

template <class Source, class Cell, int kLoFi, Layout kLayout>
constexpr double groupScale() {
  constexpr double base = std::is_same_v<Cell, float> ? Source::kFloatScale : Source::kInt16Scale;
  return base / kLoFi / (kLayout == Layout::kMixed ? 2 : 1);  // powers of two: exact
}

// Converts whole groups of kLoFi frames. Sums run in file order and are
// exact for integer sources; the first sample starts the sum so that a
// plain copy keeps -0.0.
template <class Source, class Cell, int kLoFi, Layout kLayout, bool kTrackPeak>
void convertGroups(const uint8_t* in, uint32_t groups, Cell* left, Cell* right, double& peak) {
  constexpr uint32_t kBytes = Source::kBytes;
  constexpr double kScale = groupScale<Source, Cell, kLoFi, kLayout>();
  for (uint32_t g = 0; g < groups; ++g) {
    if constexpr (kLayout == Layout::kPlanar) {
      double l = Source::decode(in);
      double r = Source::decode(in + kBytes);
      for (int i = 1; i < kLoFi; ++i) {
        l += Source::decode(in + 2 * i * kBytes);
        r += Source::decode(in + (2 * i + 1) * kBytes);
      }
      in += 2 * kLoFi * kBytes;
      if constexpr (kTrackPeak) {
        trackPeak(peak, l * kScale);
        trackPeak(peak, r * kScale);
      }
      storeCell<Source>(left[g], l, kScale);
      storeCell<Source>(right[g], r, kScale);
    } else {
      constexpr int kValues = kLayout == Layout::kMono ? kLoFi : 2 * kLoFi;
      double sum = Source::decode(in);
      for (int i = 1; i < kValues; ++i) sum += Source::decode(in + i * kBytes);
      in += kValues * kBytes;
      if constexpr (kTrackPeak) trackPeak(peak, sum * kScale);
      storeCell<Source>(left[g], sum, kScale);
    }
  }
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

  Cell* const cells = static_cast<Cell*>(s.output);
  const uint32_t right = kLayout == Layout::kPlanar ? static_cast<uint32_t>(s.right_offset) : 0;
  // Cells per channel: a planar left channel ends where the right one starts.
  uint32_t room = s.cell_capacity;
  if (kLayout == Layout::kPlanar) {
    room = right <= s.cell_capacity ? s.cell_capacity - right : 0;
    if (room > right) room = right;
  }

  uint32_t remaining = s.data_bytes;
  uint32_t done = 0;
  double peak = 0.0;
  while (remaining > 0 && done < room) {
    const uint32_t asked = remaining < Source::kPieceBytes ? remaining : Source::kPieceBytes;
    uint32_t got = platform::fileRead(s.file, s.read_buffer, asked);
    if (got > asked) got = 0;  // a read error ends the data as the end of the file does
    s.read_count = got;
    if (got == 0) break;
    remaining -= got;
    uint32_t groups = (got + kGroupBytes - 1) / kGroupBytes;
    // The samples missing from a final partial group count as zero.
    std::memset(s.read_buffer + got, 0, groups * kGroupBytes - got);
    if (groups > room - done) groups = room - done;
    convertGroups<Source, Cell, kLoFi, kLayout, kTrackPeak>(s.read_buffer, groups, cells + done,
                                                            cells + right + done, peak);
    done += groups;
    if (got < asked) break;  // the file ended inside the declared data
  }
  s.cells_converted = done;
  // The peak is held as a float32; the normalise factor is formed from that.
  if constexpr (kTrackPeak) s.peak = static_cast<float>(peak);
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
