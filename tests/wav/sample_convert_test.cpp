// The converter family against a long-double reference: every source,
// cell type, LoFi factor and channel arrangement, across piece boundaries
// and with a partial last group.

#include "common/sample_convert.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "wav_test_support.h"

namespace {

using wav::Layout;
using wav::SampleSource;
using wav_fixture::Bytes;

// A sample is 2, 3 or 4 bytes wide. Both 32-bit kinds take the last branch, and so would a source
// added later.
uint32_t bytesOf(SampleSource source) {
  return source == SampleSource::kPcm16 ? 2 : source == SampleSource::kPcm24 ? 3 : 4;
}

// One sample as the reference reads it; bytes past the data are zero.
long double referenceValue(SampleSource source, const Bytes& data, size_t offset) {
  uint8_t b[4] = {0, 0, 0, 0};
  // A sample cut off by the end of the data keeps the bytes it has: a 24-bit one with two bytes
  // left reads as those two under a zero top byte.
  for (uint32_t i = 0; i < bytesOf(source); ++i)
    if (offset + i < data.size()) b[i] = data[offset + i];
  switch (source) {
    case SampleSource::kPcm16:
      // The two bytes join as an int from 0 to 65535 and the cast brings the sign back: 00 80 is
      // 0x8000, read as -32768.
      return static_cast<int16_t>(b[0] | b[1] << 8);
    case SampleSource::kPcm24:
      // The three bytes go to the top of a 32-bit word, so bit 31 is the sample's own sign and the
      // value is 256 times the sample: 00 00 80 gives -2147483648. This puts 24-bit and 32-bit
      // sources on one scale, and referenceScale divides both by 2^31.
      return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 8 | static_cast<uint32_t>(b[1]) << 16 |
                                  static_cast<uint32_t>(b[2]) << 24);
    case SampleSource::kPcm32:
      // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more
      // shifted by 24 does not fit in an int.
      return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    case SampleSource::kFloat32: {
      float f;
      std::memcpy(&f, b, 4);
      return f;
    }
  }
  return 0;
}

// The factor that turns the sum of a whole group into one cell. Dividing by the LoFi factor, and
// by 2 more when both channels enter one sum, makes it an average: 16-bit samples into 16-bit
// cells, mixed at LoFi 2, get 1 / 2 / 2 = 0.25 for their four samples. Planar channels are summed
// apart, so they skip the extra 2.
long double referenceScale(SampleSource source, bool int16_cells, int lofi, Layout layout) {
  const bool pcm16 = source == SampleSource::kPcm16;
  const bool fl = source == SampleSource::kFloat32;
  // Each base is a quotient rounded to double and widened afterwards. Computed in long double it
  // would be a slightly different factor, and float cells are compared bit for bit.
  double base;
  if (int16_cells) {
    base = pcm16 ? 1.0 : fl ? 32767.0 : 32767.0 / 2147483648.0;
  } else {
    base = pcm16 ? 0.99998 / 32768.0 : fl ? 1.0 : 0.99998 / 2147483648.0;
  }
  // The LoFi factors in use and the 2 are powers of two, so these divisions change the exponent
  // alone and add no rounding.
  return static_cast<long double>(base) / lofi / (layout == Layout::kMixed ? 2 : 1);
}

// The cast is the one rounding between the product and a float cell. NaN gives +0.0, while
// infinities pass through.
float referenceFloat(long double product) {
  if (std::isnan(product)) return 0.0f;
  return static_cast<float>(product);
}

// The limits are tested before the cast because converting a value outside int16_t is undefined;
// they also catch both infinities. Between them nearbyintl follows the current rounding mode, by
// default nearest with ties to even: 2.5 gives 2 and 3.5 gives 4.
int16_t referenceInt16(long double product) {
  if (std::isnan(product)) return 0;
  if (product >= 32767.0L) return 32767;
  if (product <= -32768.0L) return -32768;
  return static_cast<int16_t>(std::nearbyintl(product));
}

// What a converter should produce, kept as products that are not yet rounded or clamped. Mono and
// mixed layouts use left alone. The peak is the largest finite magnitude among these products, so
// it can lie beyond what a 16-bit cell holds.
struct Reference {
  std::vector<long double> left;   // products, one per group
  std::vector<long double> right;  // planar only
  long double peak = 0;
};

Reference reference(SampleSource source, bool int16_cells, int lofi, Layout layout, const Bytes& data) {
  const uint32_t b = bytesOf(source);
  const uint32_t channels = layout == Layout::kMono ? 1 : 2;
  const size_t group_bytes = static_cast<size_t>(lofi) * channels * b;
  // The count is rounded up, so a partial last group gets a cell of its own: 17003 mono 16-bit
  // samples at LoFi 2 are 34006 bytes in groups of 4, which gives 8502 groups.
  const size_t groups = (data.size() + group_bytes - 1) / group_bytes;
  const long double k = referenceScale(source, int16_cells, lofi, layout);
  Reference r;
  // NaN and infinity are left out here; one infinite sample would otherwise hide the real peak.
  auto track = [&r](long double p) {
    if (std::isfinite(p) && std::fabs(p) > r.peak) r.peak = std::fabs(p);
  };
  for (size_t g = 0; g < groups; ++g) {
    const size_t base = g * group_bytes;
    if (layout == Layout::kPlanar) {
      long double l = 0, rt = 0;
      for (int i = 0; i < lofi; ++i) {
        // Frames are interleaved, so even samples belong to the left channel and odd ones to the
        // right.
        l += referenceValue(source, data, base + (2 * i) * b);
        rt += referenceValue(source, data, base + (2 * i + 1) * b);
      }
      r.left.push_back(l * k);
      r.right.push_back(rt * k);
      track(l * k);
      track(rt * k);
    } else {
      long double sum = 0;
      // The sum is taken first and scaled once. Integer sums are exact: the largest group, 16
      // stereo frames, adds 32 values of at most 2^31 in size, well within what even a double
      // holds.
      for (uint32_t i = 0; i < lofi * channels; ++i) sum += referenceValue(source, data, base + i * b);
      r.left.push_back(sum * k);
      track(sum * k);
    }
  }
  return r;
}

// Random samples over the whole range of the source, with its extremes.
Bytes sampleData(SampleSource source, size_t samples, uint32_t seed) {
  uint32_t x = seed;
  auto next = [&x] {
    // The arithmetic wraps at 32 bits, and the sequence depends on the seed alone, so a failing
    // case fails the same way on the next run.
    x = x * 1664525u + 1013904223u;
    return x;
  };
  Bytes out;
  for (size_t i = 0; i < samples; ++i) {
    const uint32_t r = next();
    // Extremes come at samples 5, 102, 199 and so on. The step of 97 is odd, so odd and even
    // positions alternate, and with them the lowest and the highest value. In stereo data the
    // lowest ones therefore fall on the right channel and the highest on the left.
    const bool extreme = i % 97 == 5;
    switch (source) {
      case SampleSource::kPcm16:
        // The upper half of the word is used because the low bits of a generator that wraps at a
        // power of two repeat after a short period.
        wav_fixture::put16(out, extreme ? (i & 1 ? 0x8000 : 0x7FFF) : r >> 16);
        break;
      case SampleSource::kPcm24:
        wav_fixture::put24(out, extreme ? (i & 1 ? 0x800000 : 0x7FFFFF) : r >> 8);
        break;
      case SampleSource::kPcm32:
        wav_fixture::put32(out, extreme ? (i & 1 ? 0x80000000u : 0x7FFFFFFFu) : r);
        break;
      // Random words divided by 1.8e9 reach about 1.19 either way, so ordinary samples pass full
      // scale too, not just the -1.25 extreme.
      case SampleSource::kFloat32:
        // Beyond full scale at times, so 16-bit cells saturate.
        wav_fixture::putFloat(out, extreme ? (i & 1 ? -1.25f : 1.0f)
                                           : static_cast<float>(static_cast<int32_t>(r)) / 1.8e9f);
        break;
    }
  }
  return out;
}

// Runs one member over raw data bytes, with the cells laid out as the
// reader lays them out.
struct ConverterRun {
  // One of the two vectors is filled, according to the cell type asked for; the other stays empty.
  std::vector<float> floats;
  std::vector<int16_t> ints;
  // Stays 0 unless the layout is planar; then it is the index of the first right cell.
  uint32_t right_offset = 0;
  uint32_t converted = 0;
  double peak = 0;
};

// Writes the data to a temporary file, fills the load state by hand, lets sampleConverter pick the
// member, and copies the results out of the state. The state is shared between runs, so the
// channel count, stereo mode, level and peak are set anew each time. The checks in here are EXPECT
// because the ASSERT macros need a function returning void.
ConverterRun runConverter(SampleSource source, bool int16_cells, int lofi, Layout layout, const Bytes& data,
                 bool track_peak) {
  wav_test::TempFolder folder;
  const std::string path = folder.file("data.raw");
  EXPECT_TRUE(wav_fixture::writeFile(path, data));
  wav::WavLoadState& s = wav_test::sharedState();
  s.file = platform::fileOpen(path.c_str(), platform::kOpenRead);
  EXPECT_NE(s.file, platform::kFileError);
  s.data_bytes = static_cast<uint32_t>(data.size());
  s.channels = layout == Layout::kMono ? 1 : 2;
  s.stereo_mode = layout == Layout::kPlanar ? 1 : 0;
  // A level other than zero makes the converter track the peak; with zero the tests expect the
  // peak to stay 0.
  s.normalise_level = track_peak ? 1.0f : 0.0f;
  s.peak = 0;
  // Both divisions round down, so a partial sample or group is not counted here; its cell comes
  // out of the extra room added below.
  uint32_t cells = s.data_bytes / bytesOf(source) / lofi;
  ConverterRun run;
  // The left channel gets one cell more than its whole groups. For 17003 stereo frames at LoFi 2,
  // cells is 17003 and the right channel starts at 8502; the partial group's left cell, 8501, lies
  // just before it.
  if (layout == Layout::kPlanar) run.right_offset = cells / 2 + 1;
  if (layout == Layout::kMixed) cells /= 2;
  s.right_offset = static_cast<int32_t>(run.right_offset);
  s.cell_capacity = cells + wav::kSpareCells;
  if (int16_cells) {
    // The cells start with a value other than zero, so one that was never written does not pass
    // for silence.
    run.ints.assign(s.cell_capacity, 0x7777);
    s.output = run.ints.data();
  } else {
    run.floats.assign(s.cell_capacity, -7.0f);
    s.output = run.floats.data();
  }
  wav::sampleConverter(source, int16_cells, lofi)(s);
  platform::fileClose(s.file);
  // For planar data this counts the cells of one channel, not of both.
  run.converted = s.cells_converted;
  run.peak = s.peak;
  return run;
}

using ConverterCase = std::tuple<SampleSource, bool, int, Layout>;

class ConverterTable : public ::testing::TestWithParam<ConverterCase> {};

// Each case runs twice on the same data, with and without peak tracking, and both runs must give
// the same cells. Tracking may change the peak field and nothing else that is compared.
TEST_P(ConverterTable, MatchesExtendedPrecisionReference) {
  const auto [source, int16_cells, lofi, layout] = GetParam();
  // 17003 frames: not a multiple of any group, and stereo data span two or
  // three read pieces.
  const size_t frames = 17003;
  const size_t channels = layout == Layout::kMono ? 1 : 2;
  // The LoFi factor is part of the seed, so each factor sees different samples.
  const Bytes data = sampleData(source, frames * channels, 12345u + lofi);
  const Reference want = reference(source, int16_cells, lofi, layout, data);

  for (bool track_peak : {false, true}) {
    SCOPED_TRACE(track_peak ? "tracking the peak" : "not tracking the peak");
    const ConverterRun run = runConverter(source, int16_cells, lofi, layout, data, track_peak);
    ASSERT_EQ(run.converted, want.left.size());
    // ASSERT inside a lambda leaves just the lambda, so the loops below go on and report further
    // wrong cells.
    auto check = [&](size_t cell, long double product) {
      if (int16_cells) {
        ASSERT_EQ(run.ints[cell], referenceInt16(product)) << "cell " << cell;
      } else {
        const float expected = referenceFloat(product);
        // Comparing bytes tells -0.0 from +0.0, which == would treat as equal.
        ASSERT_EQ(std::memcmp(&run.floats[cell], &expected, 4), 0)
            << "cell " << cell << ": " << run.floats[cell] << " vs " << expected;
      }
    };
    for (size_t j = 0; j < want.left.size(); ++j) check(j, want.left[j]);
    for (size_t j = 0; j < want.right.size(); ++j) check(run.right_offset + j, want.right[j]);
    if (track_peak) {
      // The expected peak is the unrounded product rounded to float and widened again, even for
      // 16-bit cells.
      EXPECT_EQ(run.peak, static_cast<double>(static_cast<float>(want.peak)));
    } else {
      EXPECT_EQ(run.peak, 0.0);
    }
  }
}

std::string caseName(const ::testing::TestParamInfo<ConverterCase>& info) {
  const auto [source, int16_cells, lofi, layout] = info.param;
  // Both name tables are indexed by the numeric value of the enumerator, so they must follow the
  // order of the enums. The joined name has to be unique, with letters, digits and underscores
  // only, for the test library to accept it.
  static const char* kSources[] = {"Pcm16", "Pcm24", "Pcm32", "Float32"};
  static const char* kLayouts[] = {"Mono", "Planar", "Mixed"};
  return std::string(kSources[static_cast<int>(source)]) + "To" + (int16_cells ? "Int16" : "Float") +
         "LoFi" + std::to_string(lofi) + kLayouts[static_cast<int>(layout)];
}

INSTANTIATE_TEST_SUITE_P(
    AllMembers, ConverterTable,
    ::testing::Combine(::testing::Values(SampleSource::kPcm16, SampleSource::kPcm24,
                                         SampleSource::kPcm32, SampleSource::kFloat32),
                       ::testing::Bool(), ::testing::Values(1, 2, 4, 8, 16),
                       ::testing::Values(Layout::kMono, Layout::kPlanar, Layout::kMixed)),
    caseName);

// The two plain copies read long files straight into their cells and
// spread each piece out in place; the last pieces of a planar file go
// through the read buffer. Every cell is still the file's sample.
TEST(SampleConvert, CopiesReadInPlaceKeepEveryCellOfALongFile) {
  for (const SampleSource source : {SampleSource::kPcm16, SampleSource::kFloat32}) {
    for (const Layout layout : {Layout::kMono, Layout::kPlanar}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(source) << " layout " << static_cast<int>(layout));
      const size_t channels = layout == Layout::kMono ? 1 : 2;
      const size_t frames = 200003;  // a dozen pieces, the last one short
      Bytes data = sampleData(source, frames * channels, 4242u);
      if (source == SampleSource::kFloat32) {
        // NaNs become silence; -0.0 and subnormals stay as they are.
        const uint32_t specials[] = {0x7FC00001u, 0xFF800001u, 0x80000000u, 0x00000003u};
        // The index starts inside sample 1 and is rounded down to its first byte: 7 gives byte 4,
        // 4011 gives byte 4008, which is sample 1002. A step of 1001 samples is odd, so in stereo
        // the special values land on the two channels in turn.
        for (size_t i = 7; i + 4 <= data.size(); i += 4 * 1001)
          std::memcpy(&data[i / 4 * 4], &specials[(i / 4004) % 4], 4);
      }
      const bool int16_cells = source == SampleSource::kPcm16;
      // LoFi 1 with no peak to track and matching sample and cell types is what makes this a plain
      // copy.
      const ConverterRun run = runConverter(source, int16_cells, 1, layout, data, false);
      ASSERT_EQ(run.converted, frames);
      // A copy: each cell is its sample's bits, a NaN's +0.0 apart.
      const auto sample = [&](size_t frame, size_t channel) {
        uint32_t bits = 0;
        std::memcpy(&bits, &data[(frame * channels + channel) * (int16_cells ? 2 : 4)], int16_cells ? 2 : 4);
        // With the sign cleared, anything above 0x7F800000 is a NaN. Infinity equals that value
        // and so keeps its bits.
        if (!int16_cells && (bits & 0x7FFFFFFFu) > 0x7F800000u) bits = 0;
        return bits;
      };
      const auto cell = [&](size_t index) {
        uint32_t bits = 0;
        if (int16_cells) std::memcpy(&bits, &run.ints[index], 2);
        else std::memcpy(&bits, &run.floats[index], 4);
        return bits;
      };
      for (size_t j = 0; j < frames; ++j) {
        ASSERT_EQ(cell(j), sample(j, 0)) << "cell " << j;
        if (channels == 2) {
          ASSERT_EQ(cell(run.right_offset + j), sample(j, 1)) << "right cell " << j;
        }
      }
    }
  }
}

// ---- worked values ----

struct WorkedValue {
  const char* what;
  SampleSource source;
  bool int16_cells;
  int lofi;
  Layout layout;
  Bytes data;
  std::vector<double> cells;  // expected, from cell 0
};

class WorkedValues : public ::testing::TestWithParam<WorkedValue> {};

TEST_P(WorkedValues, GiveTheStatedCells) {
  const WorkedValue& w = GetParam();
  // The run does not track the peak, and just the cells listed in the case are compared; cells
  // after them go unchecked.
  const ConverterRun run = runConverter(w.source, w.int16_cells, w.lofi, w.layout, w.data, false);
  for (size_t i = 0; i < w.cells.size(); ++i) {
    if (w.int16_cells) {
      EXPECT_EQ(run.ints[i], w.cells[i]) << w.what << ", cell " << i;
    } else {
      EXPECT_EQ(run.floats[i], static_cast<float>(w.cells[i])) << w.what << ", cell " << i;
    }
  }
}

// Negative full scale of a 24-bit source gives -32767, not -32768, because the factor is 32767 /
// 2^31. In the planar LoFi 2 case six samples make 6 / 2 = 3 cells, so the right channel starts at
// 3 / 2 + 1 = 2 and its cells follow the two left ones directly.
const WorkedValue kWorkedValues[] = {
    {"Pcm16 full negative to float", SampleSource::kPcm16, false, 1, Layout::kMono,
     wav_fixture::pcm16({-32768, 16384}), {-0.99998, 16384 * (0.99998 / 32768)}},
    {"Pcm16 to Int16 is a copy", SampleSource::kPcm16, true, 1, Layout::kMono,
     wav_fixture::pcm16({-32768, 32767, -1, 0, 1}), {-32768, 32767, -1, 0, 1}},
    {"Pcm24 full negative", SampleSource::kPcm24, false, 1, Layout::kMono, {0x00, 0x00, 0x80}, {-0.99998}},
    {"Pcm24 full scale to Int16", SampleSource::kPcm24, true, 1, Layout::kMono,
     {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F}, {-32767, 32767}},
    {"Float 0.5 to Int16 rounds 16383.5 to even", SampleSource::kFloat32, true, 1, Layout::kMono,
     wav_fixture::float32({0.5f, -0.5f}), {16384, -16384}},
    {"mixed 3 and 2 give 2.5, stored 2", SampleSource::kPcm16, true, 1, Layout::kMixed,
     wav_fixture::pcm16({3, 2}), {2}},
    {"LoFi 2 averages, partial group of 301 and 0 ties to 150", SampleSource::kPcm16, true, 2,
     Layout::kMono, wav_fixture::pcm16({100, 200, 301}), {150, 150}},
    {"LoFi 2 planar, third frame alone", SampleSource::kPcm16, true, 2, Layout::kPlanar,
     wav_fixture::pcm16({10, -10, 30, -30, 51, -51}),
     {20, 26 /* (51 + 0) / 2 = 25.5 */, -20 /* right, from R = 2 */, -26}},
    // A double product that lands exactly between two floats: rounding it
    // again would give -0x1.fe6574p-1.
    {"Pcm24 -8362500 rounds once", SampleSource::kPcm24, false, 1, Layout::kMono,
     wav_fixture::pcm24({-8362500}), {-0x1.fe6572p-1}},
};

INSTANTIATE_TEST_SUITE_P(Stated, WorkedValues, ::testing::ValuesIn(kWorkedValues));

TEST(SampleConvert, Pcm24LastIncompleteSampleHasItsMissingBytesZero) {
  // Two samples, then two bytes of a third: 0x34 0x12 and a missing high byte.
  const Bytes data = {0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x34, 0x12};
  // Eight bytes divide into two whole samples, so the third cell lies in the spare ones. If the
  // missing byte kept the 0xFF of the sample before, the third cell would come out negative.
  const ConverterRun run = runConverter(SampleSource::kPcm24, true, 1, Layout::kMono, data, false);
  ASSERT_EQ(run.converted, 3u);
  // 0x001234 * 256 * 32767 / 2^31 = 18.2
  EXPECT_EQ(run.ints[2], 18);
}

TEST(SampleConvert, StereoWhoseLastPieceIsOneFrameEndsNormally) {
  // 16385 stereo frames at LoFi 2: one piece of 65536 bytes, then 4 bytes.
  const Bytes data = sampleData(SampleSource::kPcm16, 2 * 16385, 7);
  const ConverterRun run = runConverter(SampleSource::kPcm16, true, 2, Layout::kPlanar, data, false);
  // 16385 frames in pairs make 8192 whole groups and one partial group, so the last cell of each
  // channel is half of the last frame's sample, the missing frame counting as zero.
  EXPECT_EQ(run.converted, 8193u);
  const Reference want = reference(SampleSource::kPcm16, true, 2, Layout::kPlanar, data);
  EXPECT_EQ(run.ints[8192], referenceInt16(want.left[8192]));
  EXPECT_EQ(run.ints[run.right_offset + 8192], referenceInt16(want.right[8192]));
}

// The bytes are compared because -0.0 equals 0.0 as a number. The subnormal in the list would turn
// into zero if the copy went through arithmetic that flushes such values.
TEST(SampleConvert, FloatCopyKeepsEveryBitPatternButNaN) {
  const std::vector<float> values = {-0.0f, 0.0f, FLT_MIN, -FLT_MAX, 1e-42f /* subnormal */, 3.5f,
                                     std::numeric_limits<float>::infinity()};
  const ConverterRun run = runConverter(SampleSource::kFloat32, false, 1, Layout::kMono,
                               wav_fixture::float32(values), false);
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(std::memcmp(&run.floats[i], &values[i], 4), 0) << "cell " << i;
}

struct SpecialFloat {
  float value;
  float float_cell;
  int16_t int16_cell;
};

// NaN is stored as silence; beyond full scale, 16-bit cells saturate.
TEST(SampleConvert, NonFiniteAndOverRangeFloatSamples) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The 16-bit factor is 32767 both ways, so -1.0 gives -32767. -32768 appears where the product
  // lies below the range: -1.5 * 32767 is -49150.5 and is clamped.
  const SpecialFloat cases[] = {
      {nan, 0.0f, 0},           {-nan, 0.0f, 0},        {inf, inf, 32767},
      {-inf, -inf, -32768},     {1.5f, 1.5f, 32767},    {-1.5f, -1.5f, -32768},
      {1.0f, 1.0f, 32767},      {-1.0f, -1.0f, -32767},
  };
  for (const SpecialFloat& c : cases) {
    SCOPED_TRACE(c.value);
    const Bytes data = wav_fixture::float32({c.value});
    EXPECT_EQ(runConverter(SampleSource::kFloat32, false, 1, Layout::kMono, data, false).floats[0],
              c.float_cell);
    EXPECT_EQ(runConverter(SampleSource::kFloat32, true, 1, Layout::kMono, data, false).ints[0],
              c.int16_cell);
  }
}

// The largest finite magnitude is that of -0.5. For 16-bit cells the peak is the product before
// rounding, 16383.5, not the stored 16384.
TEST(SampleConvert, NonFiniteValuesNeverBecomeThePeak) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Bytes data = wav_fixture::float32({nan, 0.25f, inf, -0.5f, -inf});
  EXPECT_EQ(runConverter(SampleSource::kFloat32, false, 1, Layout::kMono, data, true).peak, 0.5);
  EXPECT_EQ(runConverter(SampleSource::kFloat32, true, 1, Layout::kMono, data, true).peak,
            0.5 * 32767);
}

// 100 samples are 50 stereo frames, twelve and a half groups at LoFi 4, so the filled-up last
// group is covered as well.
TEST(SampleConvert, SilenceHasPeakZero) {
  const Bytes data = wav_fixture::pcm16(std::vector<int32_t>(100, 0));
  EXPECT_EQ(runConverter(SampleSource::kPcm16, false, 4, Layout::kMixed, data, true).peak, 0.0);
}

// The function pointers themselves are compared, so no conversion runs and no file is needed.
TEST(SampleConvert, LoFiOutsideTheListGetsTheLoFi1Member) {
  for (int lofi : {0, 3, 32, -1}) {
    EXPECT_EQ(wav::sampleConverter(SampleSource::kPcm24, true, lofi), wav::convertPcm24ToInt16LoFi1);
  }
}

TEST(SampleConvert, EndOfFileInsideTheDeclaredDataStopsTheConversion) {
  wav_test::TempFolder folder;
  const std::string path = folder.file("short.raw");
  ASSERT_TRUE(wav_fixture::writeFile(path, wav_fixture::pcm16({1, 2, 3})));
  wav::WavLoadState& s = wav_test::sharedState();
  s.file = platform::fileOpen(path.c_str(), platform::kOpenRead);
  s.data_bytes = 1000;  // the file holds 6
  s.channels = 1;
  s.stereo_mode = 0;
  s.normalise_level = 0;
  // The 1000 declared bytes stand for 500 cells, and five more are spare. The fill value shows how
  // far the converter wrote.
  std::vector<int16_t> cells(505, 0x7777);
  s.output = cells.data();
  s.cell_capacity = static_cast<uint32_t>(cells.size());
  wav::convertPcm16ToInt16LoFi1(s);
  platform::fileClose(s.file);
  EXPECT_EQ(s.cells_converted, 3u);
  EXPECT_EQ(cells[2], 3);
  EXPECT_EQ(cells[3], 0x7777);  // left for the reader to zero
}

// ---- rounding helpers ----

struct IntRounding {
  // The two factors go in separately, so the helper can judge their exact product and not one
  // already rounded to double.
  double a, b;
  int16_t cell;
};

// 32767.5 is a tie that would go to 32768, so it has to end at the limit. 1e300 * 1e300 overflows
// to infinity and saturates like any large product; NaN becomes 0.
TEST(SampleRounding, ProductToInt16TiesToEvenAndSaturates) {
  const IntRounding cases[] = {
      {2.5, 1, 2},         {3.5, 1, 4},          {-2.5, 1, -2},       {-3.5, 1, -4},
      {32767.4, 1, 32767}, {32767.5, 1, 32767},  {40000, 1, 32767},   {-32768.5, 1, -32768},
      {-1e9, 1, -32768},   {1e300, 1e300, 32767}, {0.49999, 1, 0},    {-0.0, 1, 0},
  };
  for (const IntRounding& c : cases) EXPECT_EQ(wav::roundProductToInt16(c.a, c.b), c.cell) << c.a;
  EXPECT_EQ(wav::roundProductToInt16(std::nan(""), 1.0), 0);
}

TEST(SampleRounding, ProductThatOnlySeemsATieRoundsTowardsTheExactValue) {
  // 0.1 * 25 is just above 2.5 exactly but rounds to 2.5 in a double.
  ASSERT_EQ(0.1 * 25.0, 2.5);
  // Rounding the double product would see a tie and give the even 2; the result 3 shows that the
  // part lost in the multiplication counts.
  EXPECT_EQ(wav::roundProductToInt16(0.1, 25.0), 3);
  // A true tie still goes to even.
  EXPECT_EQ(wav::roundProductToInt16(0.5, 5.0), 2);
}

// The 0x6000 bits of MXCSR hold the rounding mode, and both set means toward zero, under which
// 2.75 would give 2. The inner block ends the helper's scope before the mode is read again. The
// last line puts back the mode the test began with; it is reached even when a check fails, since
// these are EXPECT.
TEST(SampleRounding, MxcsrModeOfTheCallerIsRestored) {
  const unsigned before = _mm_getcsr();
  _mm_setcsr((before & ~0x6000u) | 0x6000u);  // round toward zero
  {
    wav::NearestRounding nearest;
    EXPECT_EQ(wav::roundProductToInt16(2.75, 1.0), 3);
  }
  EXPECT_EQ(_mm_getcsr() & 0x6000u, 0x6000u);
  _mm_setcsr(before);
}

}  // namespace
