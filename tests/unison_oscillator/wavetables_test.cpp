// The oscillator's tables, pitch conversions, drift sequence, detune layout,
// harmonic limit and table lookup, as units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/unison_voices.h"
#include "dsp/wavetables.h"

namespace {

using namespace dsp;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds the table on the first call and hands out the same static storage afterwards, so the
// pointer stays valid for the whole run and callers must not free it.
const float* sineTable() {
  static float sine[kSineFloats];
  static bool built = false;
  if (!built) {
    buildSineTable(sine);
    built = true;
  }
  return sine;
}

// Fills and then normalises in place, in that order, because normaliseAmplitudes works on the
// values already in the array. Entry k - 1 belongs to harmonic k.
std::vector<float> normalisedAmplitudes(int set) {
  std::vector<float> a(kHarmonics);
  fillHarmonicAmplitudes(set, a.data());
  normaliseAmplitudes(a.data());
  return a;
}

// One set, built once per process whichever test asks first.
const float* builtSet(int set) {
  // The extra slot lets a set number from 1 to kWaveSets index the array directly. The array keeps
  // ownership, so callers hold plain pointers that remain valid between tests.
  static std::unique_ptr<float[]> sets[kWaveSets + 1];
  if (!sets[set]) {
    sets[set].reset(new float[kSetFloats]);
    const std::vector<float> a = normalisedAmplitudes(set);
    buildWavetableSet(sineTable(), a.data(), sets[set].get());
  }
  return sets[set].get();
}

// The limit table is built without the sample rate; the other tables take the 0 V pitch in cycles
// per sample, for example 13.75 / 44100, about 0.000312.
PitchTables pitchTablesAt(double rate) {
  PitchTables t;
  buildLimitPitchTable(t);
  buildPitchTables(t, kZeroVoltHz / rate);
  return t;
}

TEST(SineTable, HalfAmplitudeSineWithExactZeros) {
  const float* s = sineTable();
  struct Case {
    int index;
    float value;
  } cases[] = {{0, 0.0f}, {512, 0.5f}, {1024, 0.0f}, {1536, -0.5f}, {2048, 0.0f},
               {256, static_cast<float>(0.5 * std::sqrt(0.5))},
               {1, static_cast<float>(0.5 * std::sin(2 * kPi / 2048))}};
  // One cycle is 2048 samples at half amplitude, so the quarter points 512 and 1536 hold 0.5 and
  // -0.5, and 256, an eighth of a cycle, holds 0.5 sin 45 degrees, about 0.354.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(s[c.index], c.value) << c.index;
  for (int i = 0; i < kSineFloats; ++i) {
    ASSERT_NEAR(s[i], 0.5 * std::sin(2 * kPi * i / 2048), 3e-8) << i;
    // The odd symmetry must be exact, not merely close: sample 1748 has to be the negative of
    // sample 300. At multiples of 1024 the mirror lands on the same point of the cycle, so the
    // values are compared without the sign change. The mask folds the mirror of 0, which is 2048,
    // back to 0.
    ASSERT_EQ(s[(2048 - i) & kWaveMask], i % 1024 == 0 ? s[i] : -s[i]) << i;
  }
}

TEST(HarmonicAmplitudes, EachSetFollowsItsRule) {
  // a_k / a_1 before normalisation, for the first twelve harmonics.
  const double t3 = 1.0 / 9, t5 = 1.0 / 25, p3 = 1.0 / (1.75 * 1.75), p5 = 1.0 / (2.5 * 2.5);
  // The less obvious rows: set 6 is 1 / k squared on odd harmonics with alternating sign; set 7
  // does the same with denominators 1, 1.75, 2.5, 3.25, growing by 0.75 per odd harmonic, so
  // harmonic 9 gives 1 / 16. Set 9 keeps the harmonics whose remainder by 4 is 1 or 2, set 10
  // those with remainder 0 or 1.
  struct Case {
    int set;
    double ratio[12];
  } cases[] = {
      {1, {1, 1. / 2, 1. / 3, 1. / 4, 1. / 5, 1. / 6, 1. / 7, 1. / 8, 1. / 9, 1. / 10, 1. / 11, 1. / 12}},
      {2, {1, 1. / 2, 1. / 3, 1. / 4, 1. / 5, 1. / 6, 1. / 7, 1. / 8, 1. / 9, 1. / 10, 1. / 11, 1. / 12}},
      {3, {1, .5, .25, .125, .0625, .03125, .015625, .0078125, .00390625, .001953125, .0009765625, .00048828125}},
      {4, {1, .8, .64, .512, .4096, .32768, .262144, .2097152, .16777216, .134217728, .1073741824, .08589934592}},
      {5, {1, 0, 1. / 3, 0, 1. / 5, 0, 1. / 7, 0, 1. / 9, 0, 1. / 11, 0}},
      {6, {1, 0, -t3, 0, t5, 0, -1. / 49, 0, 1. / 81, 0, -1. / 121, 0}},
      {7, {1, 0, -p3, 0, p5, 0, -1. / (3.25 * 3.25), 0, 1. / 16, 0, -1. / (4.75 * 4.75), 0}},
      {8, {1, 1. / 2, 0, 1. / 4, 0, 0, 0, 1. / 8, 0, 0, 0, 0}},
      {9, {1, 1. / 2, 0, 0, 1. / 5, 1. / 6, 0, 0, 1. / 9, 1. / 10, 0, 0}},
      {10, {1, 0, 0, 1. / 4, 1. / 5, 0, 0, 1. / 8, 1. / 9, 0, 0, 1. / 12}},
  };
  for (const Case& c : cases) {
    std::vector<float> a(kHarmonics);
    fillHarmonicAmplitudes(c.set, a.data());
    // Sets 1 and 2 share the same ratios and differ in sign. Dividing by a[0] below cancels that
    // sign, so it has to be checked here.
    EXPECT_EQ(a[0], c.set == 1 ? -1.0f : 1.0f) << "set " << c.set;
    for (int k = 0; k < 12; ++k)
      EXPECT_NEAR(a[k] / a[0], c.ratio[k], 1e-6) << "set " << c.set << " harmonic " << k + 1;
  }
  // The ratios above stop at harmonic 12, so the sparse set is counted over its full length: the
  // powers of two from 1 to 256 are nine harmonics, the last at index 255.
  std::vector<float> octava(kHarmonics);
  fillHarmonicAmplitudes(8, octava.data());
  int nonzero = 0;
  for (float v : octava) nonzero += v != 0.0f;
  EXPECT_EQ(nonzero, 9);  // 1, 2, 4, ..., 256
  EXPECT_FLOAT_EQ(octava[255], 1.0f / 256);
}

TEST(SawSet, NormalisedBySumOfInverseSquares) {
  std::vector<float> a(kHarmonics);
  fillHarmonicAmplitudes(1, a.data());
  double sum = 0;
  // With a_k of size 1 / k, weighting by a further 1 / k turns the sum into that of 1 / k squared,
  // which nears pi squared / 6 = 1.6449 and is 1.6410 over these harmonics. Normalising divides by
  // it: -1 / 1.6410354 = -0.6093714.
  for (int k = 1; k <= kHarmonics; ++k) sum += std::fabs(a[k - 1]) / k;
  EXPECT_NEAR(sum, 1.6410354, 1e-6);
  normaliseAmplitudes(a.data());
  EXPECT_NEAR(a[0], -0.6093714, 1e-6);
  const float* saw = builtSet(1);
  // Sample 512 is the peak of the half-amplitude sine, so the fundamental contributes 0.5 x
  // -0.6093714 there.
  EXPECT_NEAR(saw[512], -0.3046857, 1e-6);  // table 0: the fundamental alone
}

TEST(WavetableSets, EveryTableStartsAndEndsAtZeroAndHoldsItsHarmonics) {
  const float* sine = sineTable();
  for (int set = 1; set <= kWaveSets; ++set) {
    SCOPED_TRACE(set);
    const float* tables = builtSet(set);
    const std::vector<float> a = normalisedAmplitudes(set);
    for (int t = 0; t < kHarmonics; ++t) {
      const float* table = tables + t * kTableStrideFloats;
      // Both ends are compared exactly. The sample at kWaveSamples is the right neighbour when a
      // position between 2047 and 2048 is interpolated, so a difference from sample 0 would put a
      // step into the wave at the wrap.
      ASSERT_EQ(table[0], 0.0f) << "table " << t;
      ASSERT_EQ(table[kWaveSamples], 0.0f) << "table " << t;
    }
    // The sine components of a few tables against the amplitudes: harmonic
    // k of table t is 0.5 a_k for k <= t + 1 and nothing above.
    for (int t : {0, 6, 44, 200, 255}) {
      const float* table = tables + t * kTableStrideFloats;
      // Runs past harmonic 256 so that the full table is also shown to hold nothing above its last
      // harmonic.
      for (int k = 1; k <= 260; ++k) {
        double sn = 0, cs = 0;
        for (int i = 0; i < kWaveSamples; ++i) {
          // Stepping the sine table by k and masking the index reads harmonic k without computing
          // a sine. The 512 added on the next line is a quarter cycle, which turns the sine into a
          // cosine.
          sn += table[i] * sine[(k * i) & kWaveMask];
          cs += table[i] * sine[(k * i + 512) & kWaveMask];
        }
        // The reference sine has amplitude 0.5, so a component of amplitude A sums to A x 0.5 x
        // kWaveSamples / 2. Doubling and dividing by kWaveSamples x 0.5 gives A back.
        const double amplitude = 2.0 * sn / (kWaveSamples * 0.5);
        const double expected = k <= t + 1 && k <= kHarmonics ? 0.5 * a[k - 1] : 0.0;
        ASSERT_NEAR(amplitude, expected, 2e-7) << "table " << t << " harmonic " << k;
        // A cosine part would mean a harmonic is shifted in phase, which the sine sum alone would
        // not reveal.
        ASSERT_NEAR(2.0 * cs / (kWaveSamples * 0.5), 0.0, 2e-7) << "table " << t << " harmonic " << k;
      }
    }
  }
}

TEST(WavetableSets, OctavaTablesRepeatBetweenPowersOfTwo) {
  const float* octava = builtSet(8);
  const float* t127 = octava + 127 * kTableStrideFloats;
  // Table 127 holds harmonics up to 128 and the next one in this set is 256, so the tables between
  // add only zero amplitudes and must match it bit for bit.
  for (int t = 128; t <= 254; ++t)
    for (int i = 0; i <= kWaveSamples; ++i)
      ASSERT_EQ(octava[t * kTableStrideFloats + i], t127[i]) << t << " " << i;
  const float* t255 = octava + 255 * kTableStrideFloats;
  EXPECT_NE(t255[1], t127[1]);  // harmonic 256 joins
}

TEST(PitchConversion, OctaveModeIncrementsAndLimits) {
  const PitchTables t = pitchTablesAt(44100.0);
  // The input is volts / 10: 0.5 is 5 V, five octaves above 13.75 Hz, which is 440 Hz. The result
  // is in cycles per sample. A semitone is therefore 0.1 / 12.
  EXPECT_NEAR(octaveToIncrement(t, 0.5f), 440.0 / 44100, 1e-9);
  EXPECT_NEAR(octaveToIncrement(t, 0.6f), 880.0 / 44100, 5e-9);  // 0.6f is a little above 6 V
  EXPECT_NEAR(octaveToIncrement(t, 0.0f), 13.75 / 44100, 1e-10);
  EXPECT_NEAR(octaveToIncrement(t, 0.5f + 0.1f / 12), 440.0 * std::pow(2.0, 1 / 12.0) / 44100, 3e-8);
  EXPECT_NEAR(octaveToIncrement(t, -0.1f), 13.75 / 2 / 44100, 1e-10);
  // Below 0 V between whole volts the octave is the floor, not the truncation.
  for (double volts : {-0.5, -1.5, -2.5, -0.25, -29.5}) {
    const double expected = 13.75 * std::exp2(volts) / 44100;
    // Compared as a ratio because the increments get tiny: at -29.5 V the value is about 4e-13,
    // and an absolute tolerance such as those above would accept almost anything.
    EXPECT_NEAR(octaveToIncrement(t, static_cast<float>(volts / 10)) / expected, 1.0, 1e-6) << volts;
  }
  // Limited to +-30 V; NaN counts as below -30 V; infinities take the edges.
  struct Case {
    float in, same_as;
  } cases[] = {{3.5f, 3.0f}, {-3.2f, -3.0f}, {kInf, 3.0f}, {-kInf, -3.0f}, {kNaN, -3.0f},
               {std::numeric_limits<float>::max(), 3.0f}, {-0.0f, 0.0f}};
  for (const Case& c : cases)
    EXPECT_EQ(octaveToIncrement(t, c.in), octaveToIncrement(t, c.same_as)) << c.in;
  const double top = 13.75 * std::pow(2.0, 30) / 44100;
  // The cases above compare the function with itself at the edges, so the edges need checking
  // against the formula too. The lowest one must still be positive, not flushed to zero.
  EXPECT_NEAR(octaveToIncrement(t, 3.0f) / top, 1.0, 1e-6);
  EXPECT_GT(octaveToIncrement(t, -3.0f), 0.0);
}

TEST(PitchConversion, OctaveToHzUsesTheLimitTable) {
  const PitchTables t = pitchTablesAt(48000.0);
  EXPECT_FLOAT_EQ(octaveToHz(t, 0.5f), 440.0f);
  EXPECT_FLOAT_EQ(octaveToHz(t, 0.0f), 13.75f);
  // The table has 120 entries per volt with -30 V at index 0, so its last entry, 7199, stands for
  // 3599 / 120 = 29.99 V. An input of 2.999 falls at 7198.8 and is expected at 7199; 3.0 would be
  // index 7200, one past the end, and has to be held at 7199. NaN goes to the bottom, as in
  // octaveToIncrement.
  struct Case {
    float in;
    int index;
  } cases[] = {{2.999f, 7199}, {3.0f, 7199}, {1e30f, 7199}, {kInf, 7199},
               {-3.0f, 0},     {-5.0f, 0},   {-kInf, 0},    {kNaN, 0}};
  for (const Case& c : cases) EXPECT_EQ(octaveToHz(t, c.in), t.limitPitch[c.index]) << c.in;
  EXPECT_NEAR(t.limitPitch[0] / (13.75 / std::pow(2.0, 30)), 1.0, 1e-6);
  EXPECT_NEAR(t.limitPitch[7199] / (13.75 * std::pow(2.0, 3599.0 / 120)), 1.0, 1e-5);
}

TEST(PitchConversion, StepTableFollowsTheRate) {
  const PitchTables t = pitchTablesAt(44100.0);
  const double k = 13.75 / 44100;
  EXPECT_FLOAT_EQ(t.step[0].base, static_cast<float>(k));
  // The step table splits an octave into 256 parts. Entry 256 is a full octave above entry 0,
  // hence the factor 2, and a slope is the difference from one entry to the next.
  EXPECT_FLOAT_EQ(t.step[256].base, static_cast<float>(2 * k));
  EXPECT_NEAR(t.step[0].slope, k * (std::pow(2.0, 1 / 256.0) - 1), 1e-12);
  // Entry n is 2 to the power n - 30, so the indices 0 to 60 cover the 30 octaves either side of 0
  // V that the pitch is limited to.
  EXPECT_EQ(t.octave[30], 1.0f);
  EXPECT_EQ(t.octave[60], 1073741824.0f);
  EXPECT_EQ(t.octave[0], 1.0f / 1073741824.0f);
}

TEST(DriftRandom, OneSequenceFromTheSeed) {
  uint32_t state = kDriftSeed;
  EXPECT_NEAR(driftRandom(state), -0.0121114f, 1e-7);
  EXPECT_NEAR(driftRandom(state), 0.000358832f, 1e-9);
  // The state times the scale rounded once to float: draws 14, 20 and 29
  // come out one bit away when the state is made a float first.
  struct Draw {
    int number;
    float value;
  } draws[] = {{14, -0x1.c82a7cp-10f}, {20, -0x1.b64c72p-7f}, {29, 0x1.848f74p-9f}};
  // Two draws were taken above, and the cases go on from the same state. Their numbers must
  // therefore ascend, since a draw cannot be taken back.
  int drawn = 2;
  for (const Draw& d : draws) {
    float v = 0.0f;
    while (drawn < d.number) v = driftRandom(state), ++drawn;
    EXPECT_EQ(v, d.value) << "draw " << d.number;
  }
  for (int i = 0; i < 100000; ++i) {
    const float v = driftRandom(state);
    // The range is half open: the lower bound may occur, the upper one may not.
    ASSERT_GE(v, -0.015f);
    ASSERT_LT(v, 0.015f);
  }
}

TEST(UnisonDetune, VoicesInOutputOrder) {
  const double f = 0.01;
  double inc[7];
  // Detune 1 V (0.1), Stretch 1 V (0.1): d = 0.001, s = 0.1.
  unisonIncrements<3>(f, 0.1f, 0.1f, inc);
  // With an odd count above one the centre voice comes first at the plain increment. Then pairs
  // follow, one multiplied up and one divided down. Stretch widens successive voices: 1 + 0.001 x
  // 1.1 = 1.0011 going up and 1 + 0.001 x 1.2 = 1.0012 going down.
  EXPECT_NEAR(inc[0], f, 1e-15);
  EXPECT_NEAR(inc[1], f * 1.0011, 1e-10);
  EXPECT_NEAR(inc[2], f / 1.0012, 1e-10);
  unisonIncrements<1>(f, 0.1f, 0.1f, inc);
  // A single voice is itself detuned by 1 + d, and stretch has no part in it.
  EXPECT_NEAR(inc[0], f * 1.001, 1e-12);
  unisonIncrements<7>(f, 0.1f, 0.0f, inc);
  const double d = 0.001;
  // With stretch at zero the pairs are symmetric, at one, two and three times d. The buffer is
  // shared between the calls, so just the first N entries belong to the latest one.
  const double expected7[] = {f, f * (1 + d), f / (1 + d), f * (1 + 2 * d), f / (1 + 2 * d),
                              f * (1 + 3 * d), f / (1 + 3 * d)};
  for (int n = 0; n < 7; ++n) EXPECT_NEAR(inc[n], expected7[n], 1e-10) << n;
  unisonIncrements<6>(f, 0.1f, 0.1f, inc);  // even: no centre voice
  const double s = 0.1;
  // The stretch factor counts voices from 1 to 6 while the detune multiple rises once per pair.
  // The last voice is f / (1 + 0.003 x 1.6) = f / 1.0048.
  const double expected6[] = {f * (1 + d * (1 + s)),     f / (1 + d * (1 + 2 * s)),
                              f * (1 + 2 * d * (1 + 3 * s)), f / (1 + 2 * d * (1 + 4 * s)),
                              f * (1 + 3 * d * (1 + 5 * s)), f / (1 + 3 * d * (1 + 6 * s))};
  for (int n = 0; n < 6; ++n) EXPECT_NEAR(inc[n], expected6[n], 1e-9) << n;
}

TEST(HarmonicLimit, RatioTruncatedWithinOneTo256) {
  // The ratio is truncated, not rounded: 20000 / 440 = 45.45 gives 45 and 20000 / 78.2 = 255.75
  // gives 255. Ratios below 1 still leave the fundamental. A zero, negative or NaN frequency, and
  // infinity over infinity, take the upper end, 256, rather than 1.
  struct Case {
    float limit_hz, freq_hz;
    int harmonics;
  } cases[] = {{20000, 440, 45},    {20000, 13000, 1},  {20000, 20001, 1}, {20000, 78, 256},
               {20000, 78.2f, 255}, {20000, 0, 256},    {20000, -0.0f, 256}, {20000, -440, 256},
               {20000, kNaN, 256},  {kNaN, 440, 256},   {20000, kInf, 1}, {kInf, 440, 256},
               {kInf, kInf, 256},   {1, 1e30f, 1},      {1, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(harmonicLimit(c.limit_hz, c.freq_hz), c.harmonics) << c.limit_hz << " / " << c.freq_hz;
}

TEST(TableLookup, PositionsWrapExactlyAtAnyDistance) {
  float table[kSineFloats];
  for (int i = 0; i <= kWaveSamples; ++i) table[i] = static_cast<float>(i & kWaveMask);
  // Replaces the 0 that the masked loop stored here. With 0 as right neighbour, position 2047.5
  // would interpolate to 1023.5 instead of 2047.5.
  table[kWaveSamples] = 2048.0f;  // a ramp, so the value names the index
  struct Case {
    // The far positions check that the fraction survives the wrap: 4e10 is a whole number of
    // cycles, so 4e10 + 3.5 must read 3.5, and one case lies just past 2^31, beyond a 32-bit
    // signed index. Negative positions wrap upwards, so -0.5 reads 2047.5.
    double x;
    float value;
  } cases[] = {{0.0, 0.0f},           {10.25, 10.25f},           {2047.5, 2047.5f},
               {2048.0, 0.0f},        {-1.0, 2047.0f},           {-0.5, 2047.5f},
               {4e10 + 3.5, 3.5f},    {-4e10 - 3.0, 2045.0f},    {1125899906842624.0 + 7, 7.0f},
               {-2048.0 * 1e9, 0.0f}, {2147483648.0 + 1.75, 1.75f}};
  // At an exact integer the lookup may land on the next sample's left end;
  // on this ramp sample 2048 reads as 2048, the same place as 0.
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(std::fmod(lookup(table, c.x), 2048.0f), c.value) << c.x;
}

TEST(TableLookup, StepsAndPhasesStayUsable) {
  EXPECT_EQ(usableStep(std::numeric_limits<double>::quiet_NaN(), 64), 0.0);
  EXPECT_EQ(usableStep(std::numeric_limits<double>::infinity(), 64), 0.0);
  // A step already within range passes through unchanged. Larger ones are reduced by whole cycles,
  // which leaves the point read in the table the same.
  EXPECT_EQ(usableStep(10.5, 1024), 10.5);
  EXPECT_EQ(usableStep(4096.0 * 1e15 + 2048.0 * 3, 1024), 0.0);  // a whole number of cycles
  EXPECT_LT(std::fabs(usableStep(-1e300, 1024)), 2048.0);
  struct Case {
    // Position is in samples and phase in cycles: -512 is -0.25 cycles, so 0.75. For -1e-300
    // adding a cycle would round to 1.0, outside the range, so 0 is expected. -1e-9 is large
    // enough to stay just below 1.
    double position, phase;
  } cases[] = {{0.0, 0.0}, {1024.0, 0.5}, {2048.0 * 5 + 512, 0.25}, {-512.0, 0.75},
               {-1e-300, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
               {std::numeric_limits<double>::infinity(), 0.0},
               // Whole cycles, odd and even, either sign; -0.0 comes back +0.0.
               {2048.0, 0.0}, {4096.0, 0.0}, {-2048.0, 0.0}, {-6144.0, 0.0}, {-0.0, 0.0},
               {2048.0 * 3 + 0x1p-20, 0x1p-31}, {-1e-9, 1.0 - 1e-9 / 2048},
               // Either side of 2^51 cycles, where the halves of a cycle are the last bits.
               {2048.0 * 2251799813685247.5, 0.5}, {2048.0 * 2251799813685248.5, 0.5},
               {2048.0 * 4503599627370496.0, 0.0}};
  for (const Case& c : cases) {
    const double phase = wrapPhase(c.position);
    EXPECT_EQ(phase, c.phase) << c.position;
    // The equality above treats -0.0 and 0.0 as the same, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(phase)) << c.position;
  }
  EXPECT_EQ(startPosition(0.5), 1024.0);
  EXPECT_LT(startPosition(1e30), 2048.0);
  EXPECT_GE(startPosition(-1e30), 0.0);
}

TEST(PulseVoice, WidthsWrapAndDegenerateWidthsAreSilent) {
  const float* saw = builtSet(1) + 255 * kTableStrideFloats;
  std::vector<float> out(256), plain(256);
  // Whole widths, among them 1e30f, since floats that large have no fraction, and widths that are
  // not finite must give exact zeros.
  for (float w : {0.0f, 1.0f, 3.0f, kNaN, kInf, -kInf, 1e30f}) {
    std::vector<float> width(256, w);
    renderVoice<true>(saw, 100.0, 7.3, width.data(), out.data(), 256);
    for (float v : out) ASSERT_EQ(v, 0.0f) << w;
  }
  std::vector<float> w125(256, 1.25f), w025(256, 0.25f), other(256);
  renderVoice<true>(saw, 100.0, 7.3, w125.data(), out.data(), 256);
  renderVoice<true>(saw, 100.0, 7.3, w025.data(), other.data(), 256);
  for (int j = 0; j < 256; ++j) ASSERT_NEAR(out[j], other[j], 1e-6) << j;
  // Every finite width plays its exact fraction of a cycle: the halves of
  // widths from 2^22 to 2^23 included; from 2^23 up every float is whole.
  struct Same {
    // Between 2^22 and 2^23 floats are 0.5 apart, so a half is the smallest fraction left there.
    // 8388607.5 is half a cycle short of 2^23 and must match -0.5. The outputs are compared
    // exactly, unlike the 1.25 against 0.25 check above.
    float width, as;
  } same[] = {{4194304.5f, 0.5f},  {6291456.5f, 0.5f},   {-4194304.5f, -0.5f},
              {8388607.5f, -0.5f}, {4194303.75f, -0.25f}, {8388608.0f, 0.0f}};
  for (const Same& c : same) {
    std::vector<float> width(256, c.width), as(256, c.as);
    renderVoice<true>(saw, 100.0, 7.3, width.data(), out.data(), 256);
    renderVoice<true>(saw, 100.0, 7.3, as.data(), other.data(), 256);
    ASSERT_EQ(out, other) << c.width;
  }
  // A plain voice takes no widths, so null is passed. The return value is the position after the
  // last sample: 100 + 256 x 7.3 = 1968.8.
  const double end = renderVoice<false>(saw, 100.0, 7.3, nullptr, plain.data(), 256);
  EXPECT_NEAR(end, 100.0 + 256 * 7.3, 1e-9);
}

// Voices rendered two by two, or one alone two samples at a time, give the
// bits renderVoice gives one voice at a time: at exact integers (where the
// lookup lands on the left end of the next sample), far from the cycle, at
// negative positions and steps, and with widths whole, huge or not numbers.
TEST(VoicesSideBySide, GiveTheBitsOfOneVoiceAtATime) {
  const float* saw = builtSet(1) + 255 * kTableStrideFloats;
  const float* square = builtSet(5) + 20 * kTableStrideFloats;
  struct Voice {
    double position, step;
    float width;
  } voices[] = {{0.0, 1.0, 0.0f},     {3.0, 2.0, 0.5f},        {100.25, 7.3, 1.25f},
                {-2048.5, -13.1, -0.75f}, {4e10 + 0.5, 3e7, 2.5f}, {1e15, -1e9, 4194303.5f},
                {7.0, 0.0, kNaN},    {-0.0, -0.0, -0.0f},     {2047.9, 0.1, 4194304.5f},
                {512.0, 1024.0, kInf}, {1234.5, 0.5, 1e30f}};
  constexpr int kCount = 37;  // odd: the lone voice ends on a single sample
  std::vector<float> widths[std::size(voices)];
  // Widths change from sample to sample: a small offset cycles over three samples and each fifth
  // sample flips the sign, so a width applied to the wrong sample or voice shows up in the output.
  for (size_t v = 0; v < std::size(voices); ++v)
    for (int j = 0; j < kCount; ++j)
      widths[v].push_back(j % 5 == 4 ? -voices[v].width : voices[v].width + 0.01f * (j % 3));
  for (bool pulse : {false, true}) {
    std::vector<float> expected[std::size(voices)], got[std::size(voices)];
    double end[std::size(voices)], phase[std::size(voices)];
    VoiceRun runs[std::size(voices)];
    for (size_t v = 0; v < std::size(voices); ++v) {
      // Alternating the tables makes the two voices of a pair read different ones.
      const float* table = v % 2 ? square : saw;
      expected[v].resize(kCount);
      got[v].resize(kCount);
      // Goes through the phase, as the runs do below, so that both sides start from the same
      // rounded value. Using the position directly could differ in the last bits.
      const double from = startPosition(voices[v].position / kWaveSamples);
      end[v] = wrapPhase(pulse ? renderVoice<true>(table, from, voices[v].step, widths[v].data(),
                                                   expected[v].data(), kCount)
                               : renderVoice<false>(table, from, voices[v].step, nullptr,
                                                    expected[v].data(), kCount));
      // The run keeps raw pointers into got and phase, so the buffers are sized before this line
      // and must not be resized afterwards.
      runs[v] = {table, voices[v].step, widths[v].data(), got[v].data(), &phase[v]};
    }
    // All of them two by two (the last one alone), then each one alone.
    for (int alone = 0; alone < 2; ++alone) {
      for (size_t v = 0; v < std::size(voices); ++v) {
        // Rendering writes the end phase back through the run, so the start has to be restored for
        // the second pass. The filler 9.0f keeps a sample left unwritten from matching on the
        // first pass's output.
        phase[v] = voices[v].position / kWaveSamples;
        std::fill(got[v].begin(), got[v].end(), 9.0f);
      }
      const int n = static_cast<int>(std::size(voices));
      // In pairs the loop body runs once with all eleven voices; alone it runs once per voice.
      for (int first = 0; first < n; first += alone ? 1 : n) {
        const int voices_now = alone ? 1 : n;
        if (pulse)
          renderVoices<true>(runs + first, voices_now, kCount);
        else
          renderVoices<false>(runs + first, voices_now, kCount);
      }
      for (size_t v = 0; v < std::size(voices); ++v) {
        SCOPED_TRACE(testing::Message() << "voice " << v << (pulse ? " pulse" : " plain")
                                        << (alone ? " alone" : " in pairs"));
        // Bytes are compared because == would reject equal NaNs and accept -0.0 for 0.0.
        EXPECT_EQ(std::memcmp(expected[v].data(), got[v].data(), sizeof(float) * kCount), 0);
        EXPECT_EQ(std::memcmp(&end[v], &phase[v], sizeof(double)), 0);
      }
    }
  }
}

// A rising edge is prev <= 0 < cur, wherever it falls among the four
// samples one test covers: -0.0 counts as low, 0.0 is not high, NaN is
// neither, and the sample before the call stands in front of the first.
TEST(SyncEdges, AreFoundWhereSyncRisesAndNowhereElse) {
  constexpr float L = -0.5f, H = 0.5f;
  struct Case {
    std::vector<float> in;
    // Stands in front of in[0], so it matters when from is 0. A later start looks at in[from - 1]:
    // in the L, H, L, H case starting at 2, the edge found is 3.
    float before;
    int from;
    // Equals the length of the input when there is no edge. The lengths 6, 9 and 13 are not
    // multiples of four, so the samples left over after the groups of four are covered as well.
    // 1e-45f, the smallest positive float, already counts as high.
    int edge;
  } cases[] = {
      {{H, H, H, H, H, H}, -1.0f, 0, 0},
      {{H, H, H, H, H, H}, 0.0f, 0, 0},
      {{H, H, H, H, H, H}, -0.0f, 0, 0},
      {{H, H, H, H, H, H}, 0.1f, 0, 6},
      {{H, H, H, H, H, H}, kNaN, 0, 6},
      {{L, L, L, L, L, H}, 1.0f, 0, 5},
      {{L, H, L, H, L, H, L, H, L}, 1.0f, 0, 1},
      {{L, H, L, H, L, H, L, H, L}, 1.0f, 2, 3},
      {{L, H, L, H, L, H, L, H, L}, 1.0f, 8, 9},
      {{L, L, L, L, 0.0f, 0.0f, -0.0f, 1e-45f, H}, 1.0f, 0, 7},
      {{L, L, L, L, L, L, L, L, L, kNaN, H, H, L}, 1.0f, 0, 13},
      {{L, L, L, L, L, L, L, L, L, L, L, L, H}, 1.0f, 1, 12},
      {{L, L, L, L, L, L, L, L, L, L, L, kInf, H}, 1.0f, 1, 11},
      {{L, L, L, L, L, L, L, L, L, L, L, L, L}, 1.0f, 0, 13},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nextRisingEdge(c.in.data(), c.before, c.from, static_cast<int>(c.in.size())), c.edge)
        << "case " << (&c - cases);
}

}  // namespace
