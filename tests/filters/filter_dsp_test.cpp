// The filter units on their own: the table maths, the biquad tables and
// formulas by the responses they give, the allpass tables and coefficients.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/biquad_design.h"
#include "dsp/second_order_allpass.h"
#include "dsp/table_math.h"

namespace {

using namespace dsp;
using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- table maths ----

TEST(TableMath, AgreesWithTheMathsLibraryWithinAFewUlp) {
  // Steps such as 0.0137 keep x off round numbers, so most points fall between whatever grid a
  // table uses. The bound is relative: 4e-16 of the value is about two to four spacings of a
  // double, which holds at exp(-6) as well as at exp(6).
  for (double x = -6.0; x <= 6.0; x += 0.0137) {
    EXPECT_NEAR(table_math::Exp(x), std::exp(x), 4e-16 * std::exp(x)) << x;
  }
  for (double x = -10.0; x <= 20.0; x += 0.0173) {
    EXPECT_NEAR(table_math::Exp2(x), std::exp2(x), 4e-16 * std::exp2(x)) << x;
  }
  // Sine and cosine pass through zero, where a relative bound would shrink to nothing, so this one
  // is absolute. The range covers about 51 turns, so the reduction of large angles is tested too.
  for (double x = 0.0; x <= 320.0; x += 0.0311) {
    EXPECT_NEAR(table_math::Sin(x), std::sin(x), 2e-15) << x;
    EXPECT_NEAR(table_math::Cos(x), std::cos(x), 2e-15) << x;
  }
  // The range stays between the zero of the tangent and its pole at π/2 (1.570796), since the
  // relative bound needs a value that is neither 0 nor unbounded.
  for (double x = 1e-4; x < 1.5707; x += 0.00731) {
    EXPECT_NEAR(table_math::Tan(x), std::tan(x), 8e-16 * std::tan(x)) << x;
  }
  // These two must be exact, not just close: whole powers of two and sin 0 come out without a
  // rounding error.
  EXPECT_EQ(table_math::Exp2(3.0), 8.0);
  EXPECT_EQ(table_math::Sin(0.0), 0.0);
}

// ---- biquad tables ----

class BiquadTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { tables->Init(BiquadRate::For(44100.0f)); }
  // Reads one stored entry without interpolation, so a test can tell what the table holds from
  // what At makes of a position between entries.
  float linear(unsigned set, int i) const { return tables->entry(BiquadAxis::kLinear, set, i); }
  float octave(unsigned set, int i) const { return tables->entry(BiquadAxis::kOctave, set, i); }
  std::unique_ptr<BiquadTables> tables = std::make_unique<BiquadTables>();
};

// The kHz factor from the rate × 0.0001 and the Hz factor from the kHz
// factor × 0.001, each product in double and rounded to a float once.
TEST_F(BiquadTablesTest, RateValuesAreRoundedOnce) {
  // At 44100 the limit is 0.995 × 22050 = 21939.75 and the kHz factor is 4096 / 4.41 = 928.7982,
  // the table entries per kHz. The Hz factor is a thousandth of that.
  struct Case {
    float rate, nyquist, limit, khz, hz;
  } cases[] = {
      {44100.0f, 22050.0f, 21939.75f, 928.7982f, 0.9287982f},
      {48000.0f, 24000.0f, 23880.0f, 853.3333f, 0.8533333f},
      {96000.0f, 48000.0f, 47760.0f, 426.66666f, 0.42666665f},
  };
  // The comparisons are exact on purpose. A further rounding to float on the way can move the last
  // bit, which a tolerance would hide, and every table position is scaled by these factors.
  for (const Case& c : cases) {
    const BiquadRate r = BiquadRate::For(c.rate);
    EXPECT_EQ(r.nyquist, c.nyquist) << c.rate;
    EXPECT_EQ(r.frequency_limit, c.limit) << c.rate;
    EXPECT_EQ(r.khz_factor, c.khz) << c.rate;
    EXPECT_EQ(r.hz_factor, c.hz) << c.rate;
  }
}

TEST_F(BiquadTablesTest, LinearEntryZeroTakesTheFirstStepSoNothingIsInfinite) {
  // Entry 0 stands for 0 Hz, where the cotangent has no finite value. All four sets repeat entry 1
  // there, so they still describe one common angle.
  for (unsigned set : {kTan, kCot, kSin, kCos}) EXPECT_EQ(linear(set, 0), linear(set, 1)) << set;
  // Entry 1 is the angle π/4096, whose cotangent is about 1303.8; that is the largest cotangent
  // the linear axis can give.
  EXPECT_NEAR(linear(kCot, 0), 1.0 / std::tan(kPi / 4096.0), 1e-3);
}

TEST_F(BiquadTablesTest, LinearEntriesAtTheFrequencyLimitHoldTheLimitsValues) {
  // 2038 / 4096 of the rate is the first entry at or past 0.995 of Nyquist.
  const double limit_angle = kPi * 21939.75 / 44100.0;
  // 2038 / 4096 is 0.49756 of the rate, just past the limit of 0.4975, while 2037 / 4096 is
  // 0.49731 and still below it. So the clamp has to begin exactly here and run through the top
  // entry.
  for (int i = 2038; i <= 2048; ++i) {
    EXPECT_FLOAT_EQ(linear(kTan, i), static_cast<float>(std::tan(limit_angle))) << i;
    // The tangent is stored for the half angle π·f/rate and the cosine for the full angle ω =
    // 2π·f/rate, hence the factor 2. Code that mixes tan and cos from one position relies on this.
    EXPECT_FLOAT_EQ(linear(kCos, i), static_cast<float>(std::cos(2 * limit_angle))) << i;
  }
  // The last entry under the limit keeps the tangent of its own angle, which shows that the clamp
  // does not start too early.
  EXPECT_FLOAT_EQ(linear(kTan, 2037), static_cast<float>(std::tan(kPi * 2037 / 4096.0)));
  EXPECT_NEAR(linear(kTan, 2048), 127.32134, 1e-3);  // not tan(π/2)
}

TEST_F(BiquadTablesTest, OctaveAxisRunsAtOneVoltPerOctaveUpToTheLimit) {
  // An octave position is (pitch + 1) × 682.6667, where pitch 1.0 is 10 V. Pitch 0.5 gives 1024
  // and 440 Hz, pitch 0 gives 682.67 and 13.75 Hz, and position 0 is −10 V, ten octaves lower
  // still.
  struct Case {
    double position;
    double hz;
  } cases[] = {
      {1024.00003, 440.0}, {682.6667, 13.75}, {0.0, 13.75 / 1024}, {1365.3334, 14080.0},
  };
  for (const Case& c : cases) {
    // The sets wanted are or-ed together as a template argument, and one position serves them all,
    // so tan and cos belong to the same frequency.
    const TableValues v = tables->At<BiquadAxis::kOctave, kTan | kCos>(c.position);
    const double w = kPi * c.hz / 44100.0;
    // Linear steps between entries 1 % apart in frequency; tan bends most.
    EXPECT_NEAR(v.tan, std::tan(w), 2e-4 * std::tan(w)) << c.position;
    EXPECT_NEAR(v.cos, std::cos(2 * w), 2e-5) << c.position;
  }
  // 20 V is far above Nyquist: the limit, as on the linear axis.
  EXPECT_EQ(octave(kTan, 2048), linear(kTan, 2048));
}

TEST_F(BiquadTablesTest, PositionsPastTheTopOrNotANumberReadTheTopEntry) {
  // 2389.3 is the octave position of pitch 2.5, a value that a plain control voltage can reach.
  // The infinity and the NaN matter because turning either into an index is undefined behaviour in
  // C++.
  for (double x : {2048.0, 2389.3, 1e300, static_cast<double>(kInf), static_cast<double>(kNaN)}) {
    const TableValues v = tables->At<BiquadAxis::kLinear, kTan | kCot | kSin | kCos>(x);
    EXPECT_EQ(v.tan, linear(kTan, 2048)) << x;
    EXPECT_EQ(v.cos, linear(kCos, 2048)) << x;
  }
  const TableValues mid = tables->At<BiquadAxis::kLinear, kTan>(100.25);
  // Position 100.25 is entry 100 plus a quarter of the step to entry 101. The cast makes the
  // difference a double, so the expected value carries no extra float rounding.
  EXPECT_DOUBLE_EQ(mid.tan, linear(kTan, 100) + 0.25 * (double(linear(kTan, 101)) - linear(kTan, 100)));
}

TEST_F(BiquadTablesTest, PositionsFollowTheFrequencyModesAndMirrorBelowMinusTenVolts) {
  using T = BiquadTables;
  // Pitch 0.1 is 1 kHz in this mode, and 0.1 × 928.7982 is entry 92.88 of 4096 per sample rate.
  EXPECT_NEAR(T::Position<BiquadAxis::kLinear>(0.1f, 928.7982f), 92.88, 0.01);
  // On the linear axis a negative pitch reads the entry of its magnitude, so the mirror lies at 0
  // Hz.
  EXPECT_EQ(T::Position<BiquadAxis::kLinear>(-0.1f, 928.7982f),
            T::Position<BiquadAxis::kLinear>(0.1f, 928.7982f));
  // The factor is 0.0 and the position still comes out as 1024, so the octave axis does not scale
  // by it. The octave designs below pass 0.0 for the same reason.
  EXPECT_NEAR(T::Position<BiquadAxis::kOctave>(0.5f, 0.0), 1024.00003, 1e-6);
  EXPECT_EQ(T::Position<BiquadAxis::kOctave>(-1.0f, 0.0), 0.0);
  // The octave axis mirrors at pitch −1, where the position is 0: −1.5 and −0.5 both lie half a
  // unit away and both give about 341.33.
  EXPECT_EQ(T::Position<BiquadAxis::kOctave>(-1.5f, 0.0), T::Position<BiquadAxis::kOctave>(-0.5f, 0.0));
  EXPECT_NEAR(T::Position<BiquadAxis::kOctave>(2.0f, 0.0), 2048.0, 1e-4);
}

// A rate below zero gives factors below zero; the position stays one that
// reads inside the tables (from 0 up, or not a number: the top entry).
TEST_F(BiquadTablesTest, PositionsOfAnyFactorStayOnTheTables) {
  const double factors[] = {BiquadRate::For(-44100.0f).khz_factor, BiquadRate::For(-44100.0f).hz_factor,
                            -1.0, -0.0, static_cast<double>(-kInf)};
  // The check is written as "not below zero" because a NaN must pass: −0.0 times an infinite
  // factor is one, and At sends it to the top entry. EXPECT_GE would fail on it.
  for (double factor : factors)
    for (float pitch : {0.5f, -0.5f, 1e30f, -0.0f, kInf, -kInf, kNaN})
      EXPECT_FALSE(BiquadTables::Position<BiquadAxis::kLinear>(pitch, factor) < 0.0)
          << "factor " << factor << " pitch " << pitch;
}

// ---- biquad formulas by their responses ----

Complex response(const Biquad& v, double w) {
  // Evaluates the transfer function on the unit circle at angle w. In Biquad the a values are the
  // numerator and the b values the denominator, the reverse of AllpassFilter::Coefficients further
  // down. At w = 0 z1 is 1, so the result is (a0 + a1 + a2) / (1 + b1 + b2); at π z1 is −1.
  const Complex z1 = std::polar(1.0, -w);
  const Complex z2 = z1 * z1;
  return (double(v.a0) + double(v.a1) * z1 + double(v.a2) * z2) /
         (1.0 + double(v.b1) * z1 + double(v.b2) * z2);
}

class BiquadResponseTest : public BiquadTablesTest {
 protected:
  // Oct mode; the angle the pitch stands for.
  template <class F>
  Biquad design(float pitch, float res, float gain = 0.5f, float bal = 1.0f) const {
    // The octave axis takes its position from the pitch alone, so the factor is 0.0. Gain and bal
    // have defaults because most tests vary just pitch and res.
    return BiquadDesigner<F, BiquadAxis::kOctave>::Compute(*tables, 0.0, bal, pitch, res, gain);
  }
  // This is the full angle ω that response() takes, not the half angle of the tangent table. Pitch
  // 0.5 is 13.75 × 2^5 = 440 Hz, or 0.0627 radians per sample.
  static double angle(float pitch) { return 2 * kPi * 13.75 * std::exp2(pitch * 10.0) / 44100.0; }
};

TEST_F(BiquadResponseTest, LowpassesPassDcAtUnityExceptTheScaledATypes) {
  for (float res : {0.0f, 0.4f, 1.0f}) {
    const float pitch = 0.7f;  // 1760 Hz
    EXPECT_NEAR(std::abs(response(design<LpfB>(pitch, res), 0.0)), 1.0, 1e-4) << res;
    EXPECT_NEAR(std::abs(response(design<LpfC>(pitch, res), 0.0)), 1.0, 1e-4) << res;
    EXPECT_NEAR(std::abs(response(design<LpfD>(pitch, res), 0.0)), 1.0, 1e-4) << res;
    EXPECT_NEAR(std::abs(response(design<LpfE>(pitch, res), 0.0)), 1.0, 1e-4) << res;
    // LPF A lowers its numerator as the resonance rises.
    const double k = 0.5 * (1.01f - res) + 0.5;
    EXPECT_NEAR(std::abs(response(design<LpfA>(pitch, res), 0.0)), k, 1e-4) << res;
  }
}

TEST_F(BiquadResponseTest, HighpassesPassNyquistAtUnityAndHpfEInverts) {
  for (float res : {0.0f, 0.4f, 1.0f}) {
    const float pitch = 0.7f;
    // At Nyquist z is −1 and the response is a real number. The test reads the real part and not
    // the magnitude because the magnitude would hide the inverted sign of HpfE.
    EXPECT_NEAR(response(design<HpfB>(pitch, res), kPi).real(), 1.0, 1e-4) << res;
    EXPECT_NEAR(response(design<HpfC>(pitch, res), kPi).real(), 1.0, 1e-4) << res;
    EXPECT_NEAR(response(design<HpfD>(pitch, res), kPi).real(), 1.0, 1e-4) << res;
    EXPECT_NEAR(response(design<HpfE>(pitch, res), kPi).real(), -1.0, 1e-4) << res;
    const double k = 0.5 * (1.01f - res) + 0.5;
    EXPECT_NEAR(response(design<HpfA>(pitch, res), kPi).real(), k, 1e-4) << res;
  }
}

TEST_F(BiquadResponseTest, GainAtTheCutoffIsTheResonanceOfTheCDAndETypes) {
  for (float res : {0.0f, 0.3f, 0.6f, 0.9f}) {
    const float pitch = 0.6f;  // 880 Hz
    const double w = angle(pitch);
    // The expected gains span a wide range, so the bounds are relative. From res 0 to 0.9, qc goes
    // from 0.656 to 10.5, qd from 0.0017 to 11.0 and qe from 0.5 to 57.6.
    const double qc = std::pow(0.9f + res, 4);
    const double qd = std::pow(0.45f + res, 8);
    const double qe = std::pow(1.0 + double(res) * res, 8) / 2;
    // A second-order lowpass or highpass has the gain Q at its cutoff, so the magnitude there
    // reads back the resonance curve of the type. The lowpass and the highpass of one letter must
    // share that curve.
    EXPECT_NEAR(std::abs(response(design<LpfC>(pitch, res), w)), qc, 1e-3 * qc) << res;
    EXPECT_NEAR(std::abs(response(design<HpfC>(pitch, res), w)), qc, 1e-3 * qc) << res;
    EXPECT_NEAR(std::abs(response(design<LpfD>(pitch, res), w)), qd, 1e-3 * qd) << res;
    EXPECT_NEAR(std::abs(response(design<HpfD>(pitch, res), w)), qd, 1e-3 * qd) << res;
    EXPECT_NEAR(std::abs(response(design<LpfE>(pitch, res), w)), qe, 1e-3 * qe) << res;
    EXPECT_NEAR(std::abs(response(design<HpfE>(pitch, res), w)), qe, 1e-3 * qe) << res;
  }
}

TEST_F(BiquadResponseTest, AllpassKeepsUnitMagnitudeAcrossTheBand) {
  for (float res : {0.0f, 0.5f, 0.99f}) {
    for (float pitch : {0.2f, 0.5f, 0.9f}) {
      const Biquad v = design<AllpassSection>(pitch, res);
      // With a2 = 1, b1 = a1 and b2 = a0 the numerator is the denominator in reverse order, and
      // the two have equal magnitude all over the unit circle. The equalities are exact, so
      // rounding the coefficients to float cannot spoil the flatness; a mismatch in one last bit
      // could.
      EXPECT_EQ(v.a2, 1.0f);
      EXPECT_EQ(v.b1, v.a1);
      EXPECT_EQ(v.b2, v.a0);
      for (double w = 0.001; w < kPi; w += 0.01)
        EXPECT_NEAR(std::abs(response(v, w)), 1.0, 1e-9) << pitch << " " << res << " " << w;
    }
  }
}

TEST_F(BiquadResponseTest, NotchesPutTheirZerosOnTheCutoff) {
  for (float res : {0.0f, 0.5f, 1.0f}) {
    const float pitch = 0.55f;
    // The zeros sit at the table's cos ω, a hair from the exact angle;
    // the narrowest notch is narrower than that hair.
    const double w = std::acos(tables->At<BiquadAxis::kOctave, kCos>(1.55 * 682.6667f).cos);
    EXPECT_LT(std::abs(response(design<NotchSection>(pitch, res), w)), 2e-3) << res;
    EXPECT_LT(std::abs(response(design<Notch2Section>(pitch, res), w)), 2e-3) << res;
    EXPECT_NEAR(std::abs(response(design<Notch2Section>(pitch, res), 0.0)), 1.0, 1e-4) << res;
  }
  const Biquad narrow = design<NotchSection>(0.55f, 0.0f);
  // b2 is the squared radius of a complex pole pair, so at res 0 the poles sit at radius 0.9999,
  // just inside the unit circle. That gives the narrowest notch while the filter stays stable.
  EXPECT_FLOAT_EQ(narrow.b2, 0.9999f * 0.9999f);
  EXPECT_EQ(narrow.a0, narrow.a2);
}

TEST_F(BiquadResponseTest, ResonatorEdgesPassTheInputOrSitOnTheUnitCircle) {
  // At res 0 the section is y = x: the numerator is 1 and there is no feedback at all.
  const Biquad open = design<Bpf>(0.5f, 0.0f);
  EXPECT_EQ(open.a0, 1.0f);
  EXPECT_EQ(open.a1, 0.0f);
  EXPECT_EQ(open.a2, 0.0f);
  EXPECT_EQ(open.b1, 0.0f);
  EXPECT_EQ(open.b2, 0.0f);
  const Biquad ringing = design<Bpf>(0.5f, 1.0f);
  EXPECT_EQ(ringing.a0, 0.0f);
  EXPECT_EQ(ringing.a2, 0.0f);
  // b2 = 1 puts a complex pole pair on the unit circle itself, where a ringing neither grows nor
  // dies away. The stability check further down allows this edge for that reason.
  EXPECT_EQ(ringing.b2, 1.0f);
  const Biquad peak = design<BpfPeak>(0.5f, 0.0f);
  EXPECT_EQ(peak.a0, 1.0f);
  EXPECT_EQ(peak.b2, 0.0f);
  // BPF Peak scales by q, BPF by q²: more gain at the same resonance.
  const double w = angle(0.5f);
  EXPECT_GT(std::abs(response(design<BpfPeak>(0.5f, 0.8f), w)),
            std::abs(response(design<Bpf>(0.5f, 0.8f), w)));
}

TEST_F(BiquadResponseTest, NumeratorSignsOfTheHighpasses) {
  // 0.125 is exact in binary, so the steps add up without error and the loop does reach res 1.0,
  // the value where a clamp is most likely to change a sign.
  for (float res = 0.0f; res <= 1.0f; res += 0.125f) {
    for (float bal : {0.489796f, 1.0f}) {
      // Equal outer values with a middle one of the opposite sign are the highpass pattern 1, −2,
      // 1, which blocks DC. HpfE carries it negated, in line with its response of −1 at Nyquist.
      const Biquad e = design<HpfE>(0.6f, res, 0.5f, bal);
      EXPECT_EQ(e.a0, e.a2);
      EXPECT_LE(e.a0, 0.0f);
      EXPECT_GE(e.a1, 0.0f);
      for (const Biquad& v : {design<HpfA>(0.6f, res, 0.5f, bal), design<HpfB>(0.6f, res, 0.5f, bal),
                              design<HpfC>(0.6f, res, 0.5f, bal), design<HpfD>(0.6f, res, 0.5f, bal)}) {
        EXPECT_EQ(v.a0, v.a2);
        EXPECT_GE(v.a0, 0.0f);
        EXPECT_LE(v.a1, 0.0f);
      }
    }
  }
}

TEST_F(BiquadResponseTest, ParametricIsNearlyFlatAtHalfGainBoostsAboveAndCutsBelow) {
  const float pitch = 0.5f;
  const double w = angle(pitch);
  // The sweep covers the whole band, since a bump away from the centre would be missed by a check
  // at w alone.
  for (double x = 0.01; x < kPi; x += 0.05)
    EXPECT_NEAR(std::abs(response(design<ParametricSection>(pitch, 0.5f, 0.5f), x)), 1.0, 0.01) << x;
  EXPECT_GT(std::abs(response(design<ParametricSection>(pitch, 0.5f, 0.9f), w)), 2.0);
  EXPECT_LT(std::abs(response(design<ParametricSection>(pitch, 0.5f, 0.1f), w)), 0.5);
  const Biquad cut = design<ParametricSection>(pitch, 0.3f, 0.0f);
  // Equal outer coefficients put a complex pair of zeros on the unit circle, so at gain 0 the cut
  // can reach full depth.
  EXPECT_EQ(cut.a0, cut.a2);
}

// Designs one filter type over 10 pitches, 12 resonances, 5 gains and both axes, 1200 designs in
// all, and checks that each one is finite and stable. The name goes into the failure message, as
// the type itself would not show there.
template <class F>
void expectFiniteAndStable(const BiquadTables& tables, const char* name) {
  // 1e-40 is a subnormal float, and −0.0 compares equal to zero yet keeps its sign in products and
  // quotients. Both can slip past a guard that tests for zero or for a sign.
  const float values[] = {kNaN, -kInf, -1e30f, -1.0f, -0.0f, 0.0f, 1e-40f, 0.3f, 1.0f, 3.0f, 1e30f, kInf};
  // −1.5 lies below the mirror point of the octave axis, and 2.5 lands at position 2389.3, past
  // the top entry.
  const float pitches[] = {kNaN, -kInf, -1e30f, -1.5f, -1.0f, 0.0f, 0.5f, 2.5f, 1e30f, kInf};
  for (float pitch : pitches) {
    for (float r : values) {
      for (float g : {kNaN, -1.0f, 0.5f, 7.0f, kInf}) {
        for (const Biquad& v : {BiquadDesigner<F, BiquadAxis::kOctave>::Compute(tables, 0.0, 1.0f, pitch, r, g),
                                BiquadDesigner<F, BiquadAxis::kLinear>::Compute(tables, 928.7982, 1.0f, pitch, r, g)}) {
          const float all[] = {v.a0, v.a1, v.a2, v.b1, v.b2};
          // This is an ASSERT because the stability comparisons mean nothing for a NaN. It leaves
          // just this helper, so the caller still goes on to the next type.
          for (float c : all) ASSERT_TRUE(std::isfinite(c)) << name << " " << pitch << " " << r << " " << g;
          // Inside the stability triangle, or on its edge (BPF at full resonance).
          EXPECT_LE(v.b2, 1.0f) << name << " " << pitch << " " << r;
          // The poles are inside the unit circle when b2 < 1 and |b1| < 1 + b2. The slack of 1e-6
          // is for b1 and b2 being rounded to float separately.
          EXPECT_LE(std::fabs(v.b1), 1.0f + v.b2 + 1e-6f) << name << " " << pitch << " " << r;
        }
      }
    }
  }
}

TEST_F(BiquadResponseTest, EveryTypeGivesFiniteStableCoefficientsForAnyInput) {
  expectFiniteAndStable<LpfA>(*tables, "LPF A");
  expectFiniteAndStable<LpfB>(*tables, "LPF B");
  expectFiniteAndStable<LpfC>(*tables, "LPF C");
  expectFiniteAndStable<LpfD>(*tables, "LPF D");
  expectFiniteAndStable<LpfE>(*tables, "LPF E");
  expectFiniteAndStable<HpfA>(*tables, "HPF A");
  expectFiniteAndStable<HpfB>(*tables, "HPF B");
  expectFiniteAndStable<HpfC>(*tables, "HPF C");
  expectFiniteAndStable<HpfD>(*tables, "HPF D");
  expectFiniteAndStable<HpfE>(*tables, "HPF E");
  expectFiniteAndStable<Bpf>(*tables, "BPF");
  expectFiniteAndStable<BpfPeak>(*tables, "BPF Peak");
  expectFiniteAndStable<NotchSection>(*tables, "Notch");
  expectFiniteAndStable<Notch2Section>(*tables, "Notch 2");
  expectFiniteAndStable<ParametricSection>(*tables, "Parametric");
  expectFiniteAndStable<AllpassSection>(*tables, "Allpass");
}

TEST_F(BiquadResponseTest, ResAboveTenVoltsActsAsTenVolts) {
  // Res 1.0 is 10 V, so 3.0 is 30 V and must give the same poles as 1.0. Even there b2 stays under
  // 1, so LPF A does not ring on for ever.
  const Biquad over = design<LpfA>(0.5f, 3.0f);
  const Biquad full = design<LpfA>(0.5f, 1.0f);
  EXPECT_EQ(over.b2, full.b2);
  EXPECT_LT(over.b2, 1.0f);
  // A res that is not a number acts as 0; otherwise it would spread to the coefficients and from
  // there into the filter's history.
  const Biquad nan = design<AllpassSection>(0.5f, kNaN);
  const Biquad zero = design<AllpassSection>(0.5f, 0.0f);
  EXPECT_EQ(nan.a0, zero.a0);
}

TEST_F(BiquadResponseTest, LpfCAtNyquistIsNoLongerAPoleOnTheUnitCircle) {
  // Khz mode at 2.205 (22.05 kHz): the linear table's top entry.
  const Biquad v = BiquadDesigner<LpfC, BiquadAxis::kLinear>::Compute(*tables, 928.7982, 1.0f, 2.205f,
                                                                     0.0f, 0.0f);
  EXPECT_LT(v.b2, 0.99f);
  EXPECT_NEAR(std::abs(response(v, 0.0)), 1.0, 1e-4);
  EXPECT_NE(v.a1, 2.0f);
}

// ---- allpass ----

class AllpassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables take the Nyquist frequency while the filter takes the sample rate, so the two
    // numbers differ by a factor of two for the same 44.1 kHz.
    tables->Init(22050.0);
    filter.SetSampleRate(44100.0);
    filter.Init();
  }
  std::unique_ptr<AllpassTables> tables = std::make_unique<AllpassTables>();
  AllpassFilter filter;
};

TEST_F(AllpassTest, PitchTableRunsAtOneVoltPerOctaveUpToNinetyNinePercentOfNyquist) {
  // The position is pitch × 5000 + 1000, or 500 entries per volt, and the table covers pitch −0.2
  // to 1.2. Pitch 1.2 would be 56320 Hz and is held at 0.99 × 22050 = 21829.5 Hz.
  struct Case {
    float pitch;
    double hz;
  } cases[] = {{0.5f, 440.0}, {0.0f, 13.75}, {-0.2f, 3.4375}, {0.7f, 1760.0}, {1.2f, 21829.5}, {5.0f, 21829.5}};
  for (const Case& c : cases)
    EXPECT_NEAR(tables->Pitch(c.pitch * 5000.0 + 1000.0), c.hz, 1e-5 * c.hz) << c.pitch;
}

TEST_F(AllpassTest, ClampedPositionsKeepTheirFractionAndTheGuardRepeatsTheTop) {
  const double top = tables->Pitch(7000.0);
  // Position 7000.6 interpolates between the top entry and a guard entry of the same value, so the
  // fraction has no effect and no read goes past the table.
  EXPECT_EQ(tables->Pitch(7000.6), top);
  EXPECT_EQ(tables->Pitch(7500.3), top);
  // Below entry 0 the fraction reaches back past it.
  const double e0 = tables->Pitch(0.0), e1 = tables->Pitch(1.0);
  EXPECT_DOUBLE_EQ(tables->Pitch(-0.5), e0 - 0.5 * (e1 - e0));
  // The fraction is what remains after truncation toward zero, and the index is clamped
  // separately. So −100.5 keeps −0.5 and reads the same as −0.5, slightly below entry 0.
  EXPECT_DOUBLE_EQ(tables->Pitch(-100.5), e0 - 0.5 * (e1 - e0));
  // Not a number and −∞ read entry 0, +∞ the top; never an index from them.
  EXPECT_EQ(tables->Pitch(std::nan("")), e0);
  EXPECT_EQ(tables->Pitch(-HUGE_VAL), e0);
  EXPECT_EQ(tables->Pitch(HUGE_VAL), top);
  EXPECT_EQ(tables->Pitch(1e300), top);
  EXPECT_EQ(tables->Q(std::nan("")), tables->Q(0.0));
}

// Beyond the int range the position still gives its own fraction: Pitch
// −500000.03125 is position −2499999156.25, entry 0 with fraction −0.25,
// 3.43631 Hz rather than entry 0's 3.4375 Hz.
TEST_F(AllpassTest, PositionsBeyondTheIntRangeKeepTheirFraction) {
  const double e0 = tables->Pitch(0.0), e1 = tables->Pitch(1.0);
  EXPECT_NEAR(e0, 3.4375, 1e-12);
  EXPECT_NEAR(tables->Pitch(-500000.03125f * 5000.0 + 1000.0), 3.43631, 5e-6);
  struct Case {
    // −2147483648 is the lowest 32-bit int, so the rows around it catch a conversion made too
    // early. From 2^52 = 4503599627370496 on a double has no fractional bits; the value ending in
    // 495.5 is the last one with a half.
    double position, frac;
  } cases[] = {
      {-2147483648.0, 0.0},      {-2147483648.5, -0.5},     {-2147483649.75, -0.75},
      {-2499999156.25, -0.25},   {-4503599627370495.5, -0.5}, {-4503599627370496.0, 0.0},
      {-1e300, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(tables->Pitch(c.position), e0 + c.frac * (e1 - e0)) << c.position;
  // The guard repeats the top entry: any fraction there reads the top.
  for (double p : {2147483648.5, 2499999156.25, 4503599627370495.5})
    EXPECT_EQ(tables->Pitch(p), tables->Pitch(7000.0)) << p;
  const double q0 = tables->Q(0.0), q1 = tables->Q(1.0);
  EXPECT_DOUBLE_EQ(tables->Q(-3000000000.5), q0 - 0.5 * (q1 - q0));
}

TEST_F(AllpassTest, QTableFromHalfToNinetyAcrossRes) {
  // Positions 0, 256 and 512 are the two ends and the middle. The middle is 1.007, far below the
  // geometric mean of the ends (about 6.4), so most of the rise happens in the upper half.
  EXPECT_NEAR(tables->Q(0.0), 0.45127109637602414, 1e-12);
  EXPECT_NEAR(tables->Q(256.0), 1.0070284522873933, 1e-12);
  EXPECT_NEAR(tables->Q(512.0), 89.49426985932226, 1e-10);
  EXPECT_EQ(tables->Q(513.0), tables->Q(512.0));
}

TEST_F(AllpassTest, CoefficientsMirrorEachOther) {
  for (double f : {0.5, 20.0, 440.0, 5000.0, 22050.0, 1e9}) {
    for (double q : {-1.0, 0.0005, 0.45, 3.0, 89.5}) {
      filter.ComputeCoefficients(*tables, f, q);
      const AllpassFilter::Coefficients c = filter.coefficients();
      // Here b is the feed-forward side and a the feedback side. With b2 = 1 the two sides are
      // each other's reverse, which makes the filter an allpass.
      EXPECT_EQ(c.a1, c.b1);
      EXPECT_EQ(c.a2, c.b0);
      // b0 = (1 − α)·B and b2 = (1 + α)·B with B = 1 / (1 + α).
      EXPECT_NEAR(c.b2, 1.0, 1e-12) << f << " " << q;
      // (1 − α) / (1 + α) lies strictly between −1 and 1 just when α is finite and above 0: α =
      // 0.25 gives 0.6, while −0.25 gives 1.67, an unstable pole. So a q of −1 and a frequency of
      // 1e9 have to be bounded before the formula.
      EXPECT_GT(c.b0, -1.0) << f << " " << q;
      EXPECT_LT(c.b0, 1.0) << f << " " << q;
    }
  }
}

// The 0.01-radian sine table gives the cosine too coarsely for low centre
// frequencies: at 0 V the filter turns at about 34 Hz, not 13.75 Hz.
TEST_F(AllpassTest, CentreFrequencyBelowFiveVoltsSitsAboveItsPitch) {
  // Works out where the filter really turns from its coefficients alone; nothing is rendered, so
  // the history plays no part.
  auto centre = [&](float pitch) {
    filter.ComputeCoefficients(*tables, tables->Pitch(pitch * 5000.0 + 1000.0), 1.0);
    const AllpassFilter::Coefficients c = filter.coefficients();
    // b1 = −2·cos ω·B and b2 = (1 + α)·B = 1: cos ω = −b1 / (2·B), B = (b0 + b2) / 2.
    const double cos_w = -c.b1 / (c.b0 + c.b2);
    return std::acos(cos_w) * 44100.0 / (2 * kPi);
  };
  EXPECT_NEAR(centre(0.5f), 440.0, 2.0);
  // Near zero the cosine is nearly flat: 1 − cos ω is 1.9e-6 at 13.75 Hz and 1.2e-5 at 34 Hz. An
  // error of 1e-5 therefore moves the centre by some 20 Hz here, but by about 1 Hz at 440 Hz.
  EXPECT_NEAR(centre(0.0f), 34.0, 1.5);
}

TEST_F(AllpassTest, ImpulseResponseIsFlatFrom20HzTo20kHz) {
  for (float pitch : {0.1f, 0.5f, 0.9f}) {
    for (float res : {0.0f, 0.5f}) {
      // The filter is reused by all passes, so its history is cleared first; a tail of the
      // previous pass would add to this impulse response.
      filter.Init();
      // 65536 samples are about 1.5 seconds, long enough for the response to die away even at the
      // lowest pitch, 27.5 Hz. Cutting it short would show up as ripple in the sum.
      constexpr size_t kLength = 1 << 16;
      std::vector<float> in(kLength, 0.0f), out(kLength);
      in[0] = 1.0f;
      const std::vector<float> p(kLength, pitch), r(kLength, res);
      filter.Render(*tables, in.data(), p.data(), r.data(), out.data(), kLength);
      for (double hz = 20.0; hz <= 20000.0; hz *= 1.25) {
        const double w = 2 * kPi * hz / 44100.0;
        Complex sum = 0.0;
        // One frequency of the Fourier transform, summed directly. The transform of an impulse
        // response is the frequency response, so its magnitude has to be 1.
        for (size_t n = 0; n < kLength; ++n) sum += double(out[n]) * std::polar(1.0, -w * double(n));
        EXPECT_NEAR(std::abs(sum), 1.0, 1e-6) << pitch << " " << res << " " << hz;
      }
    }
  }
}

// The steady-pitch loop against the recursion written out sample by sample,
// through silence (where the denormal guard counts), noise, a non-finite
// sample and a block split: the same bits.
TEST_F(AllpassTest, SteadyPitchGivesTheBitsOfTheSampleBySampleRecursion) {
  constexpr size_t kLength = 2048;
  std::vector<float> in(kLength, 0.0f), out(kLength);
  uint32_t seed = 12345;
  for (size_t n = 100; n < kLength; ++n) {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the seed divided by 2^23, minus 1, give noise from −1 up to just below 1,
    // without rounding in a float. The first 100 samples and 1500 to 1599 stay silent.
    in[n] = n >= 1500 && n < 1600 ? 0.0f : static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  in[700] = kInf;
  const std::vector<float> p(kLength, 0.37f), r(kLength, 0.61f);
  filter.Render(*tables, in.data(), p.data(), r.data(), out.data(), 333);
  // The second call has to carry on with the history of the first. Pitch and res are constant, so
  // it can read both arrays from their start again.
  filter.Render(*tables, in.data() + 333, p.data(), r.data(), out.data() + 333, kLength - 333);
  // Reading the coefficients after rendering is valid because pitch and res are steady, so they
  // are the same for all samples.
  const AllpassFilter::Coefficients c = filter.coefficients();
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t n = 0; n < kLength; ++n) {
    const double x = in[n];
    // The order of the terms counts. Floating-point addition is not associative, so the same sum
    // regrouped can differ in the last bit and fail the comparison below.
    const double y = c.b2 * x2 + c.b1 * x1 + c.b0 * x - c.a1 * y1 - c.a2 * y2 + 1e-150;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    float v = static_cast<float>(y + 1e-37);
    // The test comes after the conversion to float, so a finite double too large for a float also
    // clears the history.
    if (!std::isfinite(v)) {
      x1 = x2 = y1 = y2 = 0.0;
      v = 0.0f;
    }
    // Comparing bytes is stricter than ==, which treats 0.0 and −0.0 as equal.
    ASSERT_EQ(std::memcmp(&v, &out[n], sizeof v), 0) << n << ": " << v << " " << out[n];
  }
}

TEST_F(AllpassTest, ANonFiniteOutputClearsTheHistory) {
  constexpr size_t kLength = 64;
  std::vector<float> in(kLength, 0.0f), out(kLength), fresh(kLength);
  const std::vector<float> p(kLength, 0.5f), r(kLength, 0.5f);
  for (float bad : {kNaN, kInf, -kInf}) {
    filter.Init();
    in.assign(kLength, 0.0f);
    // Two bad samples in a row show that the filter recovers from the first and can be cleared
    // again at once. Samples 5 to 9 then pass silence before the impulse.
    in[3] = bad;
    in[4] = bad;
    in[10] = 1.0f;
    filter.Render(*tables, in.data(), p.data(), r.data(), out.data(), kLength);
    for (float v : out) ASSERT_TRUE(std::isfinite(v)) << bad;
    // From sample 10 on, the filter answers as a fresh one.
    AllpassFilter clean;
    clean.SetSampleRate(44100.0);
    clean.Init();
    std::vector<float> impulse(kLength - 10, 0.0f);
    impulse[0] = 1.0f;
    clean.Render(*tables, impulse.data(), p.data(), r.data(), fresh.data(), kLength - 10);
    // The comparison allows 1e-6 because the filter has run through silent samples since its last
    // clearing and holds the tiny guard values in its history, which the fresh one does not.
    for (size_t n = 10; n < kLength; ++n) EXPECT_NEAR(out[n], fresh[n - 10], 1e-6) << bad << " " << n;
  }
}

}  // namespace
