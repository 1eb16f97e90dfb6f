// Extended precision where the loader's arithmetic calls for it: the
// normalise ties, the float decimation sums, and the x87 mode a host may
// leave set. The fixtures are chosen so that double arithmetic, or the
// factor-first order, gives other cells.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/sample_convert.h"
#include "common/sample_options.h"
#include "wav_test_support.h"

namespace {

using sample_bank::kStorage16Bit;
using sample_bank::kStorage32Bit;
using wav_fixture::Bytes;
using wav_fixture::WavWriter;
using wav_test::bankOptions;
using wav_test::Loaded;
using wav_test::loadBytes;

// ---- normalise ties ----

struct PeakCase {
  int32_t peak;        // the loudest 16-bit sample of a one-sample file
  int choice;          // Normalise choice: 1 0 dB .. 5 -24 dB
  int16_t int16_cell;  // 32766 x level, ties to even
};

// 143 and 157 come out 8191 with a double factor, 151 and 182 with the
// factor formed first at extended precision; 5 is the noise sample.
const PeakCase kPeakCases[] = {
    {5, 3, 8192},      {-5, 3, -8192},    {143, 3, 8192},     {157, 3, 8192},   {151, 3, 8192},
    {182, 3, 8192},    {-151, 3, -8192},  {1, 3, 8192},       {3, 3, 8192},     {32767, 3, 8192},
    {-32768, 3, -8192}, {151, 1, 32766},  {-32768, 1, -32766}, {7, 2, 16383},   {151, 4, 4096},
    {157, 5, 2048},    {-143, 5, -2048},  {9999, 4, 4096},
};

TEST(NormaliseTies, TheLoudestSixteenBitCellIsTheLevelTimes32766) {
  for (const PeakCase& c : kPeakCases) {
    SCOPED_TRACE("peak " + std::to_string(c.peak) + ", choice " + std::to_string(c.choice));
    const float level = sample_bank::normaliseLevel(c.choice);
    const Loaded got = loadBytes(wav_test::pcm16File(1, {c.peak, c.peak / 2}),
                                 bankOptions(kStorage16Bit, 1, 1, level));
    ASSERT_EQ(got.result, 0);
    EXPECT_EQ(got.ints[0], c.int16_cell);
  }
}

TEST(NormaliseTies, TheFixturesTellTheArithmeticsApart) {
  // What the peak cell would be with the factor formed in double (the
  // product then rounded once), and with it formed first at extended
  // precision: neither gives 8192 for these.
  const auto doubleFactor = [](int peak) { return wav::roundProductToInt16(peak, 32766.0 / peak * 0.25); };
  const auto extendedFactor = [](int peak) {
    const wav::NearestRounding rounding;
    return static_cast<double>(std::nearbyint(peak * (32766.0L / peak * 0.25L)));
  };
  EXPECT_EQ(doubleFactor(143), 8191);
  EXPECT_EQ(doubleFactor(157), 8191);
  EXPECT_EQ(doubleFactor(5), 8191);
  EXPECT_EQ(extendedFactor(151), 8191);
  EXPECT_EQ(extendedFactor(182), 8191);
}

TEST(NormaliseTies, FloatCellsPeakAtTheLevelTimes0_99998) {
  for (const PeakCase& c : kPeakCases) {
    SCOPED_TRACE("peak " + std::to_string(c.peak) + ", choice " + std::to_string(c.choice));
    const float level = sample_bank::normaliseLevel(c.choice);
    const Loaded got = loadBytes(wav_test::pcm16File(1, {c.peak}), bankOptions(kStorage32Bit, 1, 1, level));
    ASSERT_EQ(got.result, 0);
    const float want = (c.peak < 0 ? -0.99998f : 0.99998f) * level;
    EXPECT_EQ(got.floats[0], want);
  }
}

// The cells around the peak: each the exact cell x 32766 x level / peak,
// rounded once with ties to even.
TEST(NormaliseTies, OtherCellsRoundTheExactQuotientOnce) {
  struct Cells {
    std::vector<int32_t> samples;
    int choice;
    std::vector<int16_t> cells;
  };
  const Cells cases[] = {
      // 151 / 302 x 8191.5 = 4095.75; 1 / 302 x 8191.5 = 27.12...
      {{302, 151, 1, -302, 0}, 3, {8192, 4096, 27, -8192, 0}},
      // 2 x 32766 / 4 = 16383 exactly; 1 x 32766 / 4 = 8191.5 to 8192
      {{4, 2, 1, 3}, 1, {32766, 16383, 8192, 24574 /* 24574.5 to even */}},
      // 1 x 8191.5 / 3 = 2730.5 exactly: to even
      {{3, 1, 2, -1}, 3, {8192, 2730, 5461, -2730}},
  };
  for (const Cells& c : cases) {
    const Loaded got = loadBytes(wav_test::pcm16File(1, c.samples),
                                 bankOptions(kStorage16Bit, 1, 1, sample_bank::normaliseLevel(c.choice)));
    ASSERT_EQ(got.result, 0);
    for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(got.ints[i], c.cells[i]) << "cell " << i;
  }
}

TEST(NormaliseTies, TheWaveformReaderNormalisesTheSameWay) {
  for (const PeakCase& c : kPeakCases) {
    SCOPED_TRACE("peak " + std::to_string(c.peak));
    const Loaded got =
        loadBytes(wav_test::pcm16File(1, {c.peak}),
                  wav::waveformReadOptions(1, 1, sample_bank::normaliseLevel(c.choice), 44100.0f));
    ASSERT_EQ(got.result, 0);
    EXPECT_EQ(got.ints[0], c.int16_cell);
  }
}

// ---- float sums ----

struct FloatSum {
  const char* what;
  int channels;
  int stereo_mode;
  int lofi;
  bool int16_cells;
  std::vector<float> samples;
  std::vector<double> cells;  // expected, from cell 0 (right channel from R)
  double double_cell0;        // what cell 0 would be with double sums
};

const float kBig24 = 0x1p24f;
const float kBig42 = 0x1p42f;

// A large and a small sample of opposite sign: the sum needs more than 53
// bits of significand and fewer than 64.
const FloatSum kFloatSums[] = {
    {"LoFi 4 mono, float cells", 1, 0, 4, false, {kBig24, -0x1p-30f, -kBig24, 0.0f}, {-0x1p-32}, 0.0},
    {"LoFi 2 stereo mixed, float cells", 2, 0, 2, false, {kBig24, -0x1p-30f, -kBig24, 0.0f}, {-0x1p-32}, 0.0},
    {"LoFi 1 stereo mixed, float cells", 2, 0, 1, false, {kBig24, 0x1p-30f}, {0x1p23}, 0x1p23},
    {"LoFi 16 mono, float cells", 1, 0, 16,
     false, {kBig42, 0x1p-12f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -kBig42}, {0x1p-16}, 0.0},
    {"LoFi 4 mono, 16-bit cells", 1, 0, 4, true, {kBig42, 0x1p-12f, -kBig42, 0.0f}, {2}, 0.0},
    {"LoFi 2 stereo mixed, 16-bit cells", 2, 0, 2, true, {kBig42, 0x1p-12f, -kBig42, 0.0f}, {2}, 0.0},
    // Left, its guard, right (from R = 2), its guard.
    {"LoFi 4 stereo kept, both channels", 2, 1, 4, true,
     {kBig42, -kBig42, 0x1p-12f, -0x1p-12f, -kBig42, kBig42, 0, 0}, {2, 2, -2, -2}, 0.0},
};

TEST(FloatSums, AreFormedAtExtendedPrecision) {
  for (const FloatSum& c : kFloatSums) {
    SCOPED_TRACE(c.what);
    const Bytes file = WavWriter().fmt(3, c.channels, 44100, 32).data(wav_fixture::float32(c.samples)).bytes();
    const Loaded got = loadBytes(
        file, bankOptions(c.int16_cells ? kStorage16Bit : kStorage32Bit, c.stereo_mode, c.lofi, 0.0f));
    ASSERT_EQ(got.result, 0);
    for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(got.cell(i), c.cells[i]) << "cell " << i;
    if (c.double_cell0 != c.cells[0]) {
      // The sum a double would form, for contrast.
      double sum = 0;
      const size_t values = c.stereo_mode ? c.lofi : c.lofi * c.channels;
      for (size_t i = 0; i < values; ++i) sum += c.samples[c.stereo_mode ? 2 * i : i];
      EXPECT_EQ(sum, c.double_cell0);
    }
  }
}

// Windows starts threads with the x87 unit at 53 bits; the converters set
// 64 for the load and give the caller its mode back.
TEST(FloatSums, Need64BitsWhateverPrecisionTheCallerLeftSet) {
  uint16_t before;
  __asm__ volatile("fnstcw %0" : "=m"(before));
  const uint16_t double_precision = static_cast<uint16_t>((before & ~0x0300) | 0x0200);
  __asm__ volatile("fldcw %0" : : "m"(double_precision));
  const Bytes file =
      WavWriter().fmt(3, 1, 44100, 32).data(wav_fixture::float32({kBig24, -0x1p-30f, -kBig24, 0.0f})).bytes();
  const Loaded got = loadBytes(file, bankOptions(kStorage32Bit, 1, 4, 0.0f));
  uint16_t after;
  __asm__ volatile("fnstcw %0" : "=m"(after));
  __asm__ volatile("fldcw %0" : : "m"(before));
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.floats[0], -0x1p-32f);
  EXPECT_EQ(after, double_precision);
}

// ---- SSE2 lanes against the scalar loop ----

// Values the lanes must hand back or get right: ties of the float
// rounding, NaN, infinities, -0.0, subnormals, sums a double cannot hold.
Bytes awkwardData(wav::SampleSource source, size_t samples, uint32_t seed) {
  uint32_t x = seed;
  const auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  const float floats[] = {NAN, INFINITY, -INFINITY, -0.0f, 1e-42f, FLT_MAX, 1.0f, -1.0f, kBig24, 0x1p-30f,
                          0.5f, 16383.5f / 32767.0f};
  Bytes out;
  for (size_t i = 0; i < samples; ++i) {
    const uint32_t r = next();
    const bool special = (r >> 28) < 5;
    switch (source) {
      case wav::SampleSource::kPcm16:
        wav_fixture::put16(out, special ? (r & 1 ? 0x8000 : 0x7FFF) : r >> 16);
        break;
      case wav::SampleSource::kPcm24:
        // -8362500 lands a double product on a float tie.
        wav_fixture::put24(out, special ? (r & 1 ? static_cast<uint32_t>(-8362500) : 0x800000) : r >> 8);
        break;
      case wav::SampleSource::kPcm32:
        wav_fixture::put32(out, special ? static_cast<uint32_t>(-8362500) << 8 : r);
        break;
      case wav::SampleSource::kFloat32:
        wav_fixture::putFloat(out, special ? floats[(r >> 8) % 12]
                                           : static_cast<float>(static_cast<int32_t>(r)) / 2.1e9f);
        break;
    }
  }
  return out;
}

template <class Source, class Cell, wav::Layout kLayout>
void lanesMatchScalar(wav::SampleSource source, const char* name) {
  SCOPED_TRACE(name);
  constexpr size_t kGroups = 4099;
  constexpr size_t kChannels = kLayout == wav::Layout::kMono ? 1 : 2;
  const Bytes data = awkwardData(source, kGroups * kChannels + 8, 99);
  std::vector<Cell> lanes(2 * kGroups + 16, Cell(7)), scalar(2 * kGroups + 16, Cell(7));
  const wav::NearestRounding rounding;
  wav::SumOf<Source, kLayout == wav::Layout::kMixed ? 2 : 1> peak = 0;
  const uint32_t fast = wav::convertLanes<Source, Cell, kLayout>(data.data(), kGroups, lanes.data(),
                                                                  lanes.data() + kGroups + 8);
  ASSERT_GE(fast, kGroups - 8);
  wav::convertGroups<Source, Cell, 1, kLayout, false>(data.data() + fast * kChannels * Source::kBytes,
                                                      kGroups - fast, lanes.data() + fast,
                                                      lanes.data() + kGroups + 8 + fast, peak);
  wav::convertGroups<Source, Cell, 1, kLayout, false>(data.data(), kGroups, scalar.data(),
                                                      scalar.data() + kGroups + 8, peak);
  for (size_t i = 0; i < lanes.size(); ++i)
    ASSERT_EQ(std::memcmp(&lanes[i], &scalar[i], sizeof(Cell)), 0) << "cell " << i;
}

template <class Source, class Cell>
void allLayouts(wav::SampleSource source, const std::string& name) {
  lanesMatchScalar<Source, Cell, wav::Layout::kMono>(source, (name + " mono").c_str());
  lanesMatchScalar<Source, Cell, wav::Layout::kPlanar>(source, (name + " planar").c_str());
  lanesMatchScalar<Source, Cell, wav::Layout::kMixed>(source, (name + " mixed").c_str());
}

TEST(SampleLanes, GiveTheScalarLoopsCellsBitForBit) {
  allLayouts<wav::Pcm16, float>(wav::SampleSource::kPcm16, "Pcm16 to float");
  allLayouts<wav::Pcm16, int16_t>(wav::SampleSource::kPcm16, "Pcm16 to Int16");
  allLayouts<wav::Pcm24, float>(wav::SampleSource::kPcm24, "Pcm24 to float");
  allLayouts<wav::Pcm24, int16_t>(wav::SampleSource::kPcm24, "Pcm24 to Int16");
  allLayouts<wav::Pcm32, float>(wav::SampleSource::kPcm32, "Pcm32 to float");
  allLayouts<wav::Pcm32, int16_t>(wav::SampleSource::kPcm32, "Pcm32 to Int16");
  allLayouts<wav::Float32, float>(wav::SampleSource::kFloat32, "Float32 to float");
  allLayouts<wav::Float32, int16_t>(wav::SampleSource::kFloat32, "Float32 to Int16");
}

}  // namespace
