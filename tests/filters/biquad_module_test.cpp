// The biquad coefficient generator through the test host: coefficients
// against values computed independently, the frame in Realtime and Economy
// with block splits, Off, Bypass and Active, statuses and sleep.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/biquad_design.h"
#include "testhost/bound_value.h"
#include "bit_hash.h"
#include "testhost/host.h"

namespace {

using namespace testhost;

// The order is that of the pin descriptions. kA0 to kB2 must stay consecutive, pins 6 to 10,
// because the helpers reach the five coefficients as kA0 + i.
enum Pin {
  kPitch,
  kRes,
  kGain,
  kFilterType,
  kQuality,
  kActive,
  kA0,
  kA1,
  kA2,
  kB1,
  kB2,
  kFilterFunction,
  kFrequencyMode,
  kEngineOutput,
  kCascade,
  kResBalancing
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kPi = 3.14159265358979323846;

// The values stand in pin order: a0, a1, a2, b1, b2. The first three weight the input samples, the
// last two the fed-back output.
struct Coefficients {
  float v[5];
};

// One row of settings with its five expected coefficients in pin order. mode, cascade and
// auto_balance are choice values: mode 0 is octaves, 1 kHz and 2 Hz, and cascade 0 is the item
// labelled "1".
struct ReferenceCase {
  const char* type;
  int mode;
  float pitch, res, gain;
  int cascade, auto_balance;
  double expected[5];
};

const ReferenceCase kReference[] = {
#include "biquad_reference_cases.inc"
};

// A choice value by its label in the pin's list.
int choiceValue(const Instance& m, int pin, const std::string& label) {
  std::stringstream list(m.descriptions().at(static_cast<size_t>(pin)).type_hint);
  std::string item;
  int value = -1;
  while (std::getline(list, item, ',')) {
    const size_t eq = item.find('=');
    value = eq == std::string::npos ? value + 1 : std::stoi(item.substr(eq + 1));
    // Without an "=" eq is npos, and substr then takes the whole item.
    if (item.substr(0, eq) == label) return value;
  }
  // Marks the test as failed but lets it go on, with -1 as the value.
  ADD_FAILURE() << "no item " << label;
  return -1;
}

class BiquadModuleTest : public ::testing::Test {
 protected:
  static constexpr int kBlock = 64;

  void SetUp() override {
    ASSERT_TRUE(library.loaded()) << library.error();
    host.setBlockSize(kBlock);
  }

  Instance& open(const std::string& name = "biquad") { return host.addOpen(library, name); }

  void setType(Instance& m, const std::string& label) {
    m.setInt(kFilterType, choiceValue(m, kFilterType, label));
  }

  // Static inputs, a status for every input, one block.
  void configure(Instance& m, const std::string& type, int mode, float pitch, float res,
                 float gain = 0.5f) {
    // The pin values are all set before the inputs are announced and the block is run, so the
    // outputs read afterwards belong to the complete new setting. The constants also replace a
    // generator set on the same pins earlier.
    setType(m, type);
    m.setInt(kFrequencyMode, mode);
    m.setAudio(kPitch, pitch);
    m.setAudio(kRes, res);
    m.setAudio(kGain, gain);
    m.announceInputs();
    host.run(kBlock);
  }

  // Reads sample k of the block that ran last, since the buffers are written anew with each block.
  // k runs from 0 to the block size less one, and at() throws beyond the buffer.
  static Coefficients at(const Instance& m, int k) {
    Coefficients c;
    for (int i = 0; i < 5; ++i) c.v[i] = m.audioBuffer(kA0 + i)->at(static_cast<size_t>(k));
    return c;
  }
  static int filterFunction(Instance& m) {
    // The pin's value lies in the module's own variable, which the host knows by address, so it is
    // read from there and not from a buffer.
    return readBoundWord(DT_CHOICE, m.pin(kFilterFunction)->bound);
  }
  // The statuses sent on a pin, in order.
  static std::vector<int> statuses(const Instance& m, int pin) {
    std::vector<int> s;
    for (const StatusOutput& o : m.statusOutputs())
      if (o.pin == pin) s.push_back(o.status);
    return s;
  }
  // Answers -1 when the pin has sent no status, so a check against a real status fails and does
  // not read an empty list.
  static int lastStatus(const Instance& m, int pin) {
    const std::vector<int> s = statuses(m, pin);
    return s.empty() ? -1 : s.back();
  }
  // Marks every output sample, so a test sees which ones a call wrote.
  static void markOutputs(Instance& m, float mark) {
    for (int i = 0; i < 5; ++i) {
      std::vector<float>& b = m.pin(kA0 + i)->buffer;
      std::fill(b.begin(), b.end(), mark);
    }
  }

  // Declared before host, so it is destroyed after it and the instances never outlive their code.
  Library library{BIQUAD_COEFFICIENTS_LIBRARY};
  Host host;
};

// The tolerance is relative, with a small absolute part for expected zeros: for 0.004578 it is
// about 4.7e-8, for 0 it is 1e-9.
void expectClose(const Coefficients& got, const double (&want)[5], const std::string& what) {
  for (int i = 0; i < 5; ++i) {
    const double tolerance = 1e-5 * std::fabs(want[i]) + 1e-9;
    EXPECT_NEAR(got.v[i], want[i], tolerance) << what << " coefficient " << i;
  }
}

TEST_F(BiquadModuleTest, PinsAreDescribedAsTheEnginesExpect) {
  struct Expected {
    const char* label;
    int direction, datatype;
    const char* initial;
    const char* hint;
  } pins[] = {
      {"Pitch/Freq", DR_INPUT, DT_FSAMPLE, "", ""},
      {"Res/Q 0:10", DR_INPUT, DT_FSAMPLE, "", ""},
      {"Gain 0:10", DR_INPUT, DT_FSAMPLE, "", ""},
      {"Filter Type", DR_INPUT, DT_CHOICE, "0",
       "Off,Bypass,LPF A,LPF B,LPF C,LPF D,LPF E,HPF A,HPF B,HPF C,HPF D,HPF E,BPF,BPF Peak,"
       "Notch,Notch 2,Parametric,Allpass"},
      {"Quality", DR_INPUT, DT_CHOICE, "0", "Realtime,Economy"},
      {"Active", DR_INPUT, DT_CHOICE, "1", "OFF,ON"},
      {"(*) a0", DR_OUT, DT_FSAMPLE, "", ""},
      {"a1", DR_OUT, DT_FSAMPLE, "", ""},
      {"a2", DR_OUT, DT_FSAMPLE, "", ""},
      {"b1", DR_OUT, DT_FSAMPLE, "", ""},
      {"b2", DR_OUT, DT_FSAMPLE, "", ""},
      {"Filter Function", DR_OUT, DT_CHOICE, "0", "Off,Bypass,IIR(all),IIR(a0:a1:b1)"},
      {"Pitch/Freq Mode", DR_INPUT, DT_CHOICE, "0", "Oct,Khz,Hz"},
      {"Output to ZQ_Jorvell?", DR_SETTING, DT_CHOICE, "0", "Yes,No"},
      {"Cascade", DR_INPUT, DT_CHOICE, "0", "1,2,3,4,5,6,7,8"},
      {"Res Balancing", DR_INPUT, DT_CHOICE, "0", "Manual,Auto"},
  };
  Instance& m = open();
  // Must hold before the loop, which indexes the descriptions by the length of the expected list.
  ASSERT_EQ(m.descriptions().size(), std::size(pins));
  for (size_t i = 0; i < std::size(pins); ++i) {
    const PinDescription& d = m.descriptions()[i];
    EXPECT_EQ(d.label, pins[i].label) << i;
    EXPECT_EQ(d.direction, pins[i].direction) << i;
    EXPECT_EQ(d.datatype, pins[i].datatype) << i;
    EXPECT_EQ(d.initial_value, pins[i].initial) << i;
    EXPECT_EQ(d.type_hint, pins[i].hint) << i;
    EXPECT_EQ(d.flags, 0) << i;
  }
}

TEST_F(BiquadModuleTest, CoefficientsOfEveryTypeMatchTheIndependentReference) {
  // One instance takes all the rows in turn, so state that a row wrongly leaves behind shows up in
  // the next.
  Instance& m = open();
  for (const ReferenceCase& c : kReference) {
    m.setInt(kCascade, c.cascade);
    m.setInt(kResBalancing, c.auto_balance);
    configure(m, c.type, c.mode, c.pitch, c.res, c.gain);
    const std::string what = std::string(c.type) + " mode " + std::to_string(c.mode) +
                             " pitch " + std::to_string(c.pitch);
    expectClose(at(m, 0), c.expected, what);
    // With static inputs the last sample of the block must match as the first does, which shows
    // that the whole block was filled.
    expectClose(at(m, kBlock - 1), c.expected, what + " (last sample)");
    // 2 is "IIR(all)" in the list Off, Bypass, IIR(all), IIR(a0:a1:b1).
    EXPECT_EQ(filterFunction(m), 2) << what;
  }
}

TEST_F(BiquadModuleTest, OneKilohertzLowpassesAsWorkedOut) {
  Instance& m = open();
  configure(m, "LPF B", 1, 0.1f, 0.0f);
  const Coefficients b = at(m, 0);
  // The tolerances are half a unit of the last digit given. As a check on the figures, a0 + a1 +
  // a2 is 0.018312 and 1 + b1 + b2 is 0.0183, so a constant signal passes with a gain of 1.
  EXPECT_NEAR(b.v[0], 0.004578, 5e-7);
  EXPECT_NEAR(b.v[1], 0.009156, 5e-7);
  EXPECT_EQ(b.v[2], b.v[0]);
  EXPECT_NEAR(b.v[3], -1.7890, 5e-5);
  EXPECT_NEAR(b.v[4], 0.8073, 5e-5);
  configure(m, "LPF A", 1, 0.1f, 0.0f);
  const Coefficients a = at(m, 0);
  EXPECT_NEAR(a.v[0], 0.004597, 5e-7);
  EXPECT_NEAR(a.v[3], -1.7875, 5e-5);
  EXPECT_NEAR(a.v[4], 0.8058, 5e-5);
}

TEST_F(BiquadModuleTest, OffAndBypassWriteTheirConstantsAnnounceOnceAndSleep) {
  struct Case {
    const char* type;
    float a0;
    // With a0 = 1 and the rest 0 a filter passes its input on unchanged; with all five at 0 it
    // gives silence.
    int function;
  } cases[] = {{"Off", 0.0f, 0}, {"Bypass", 1.0f, 1}};
  for (const Case& c : cases) {
    Instance& m = open(c.type);
    // The mark goes in before the block runs, so buffers that merely held zeros already could not
    // pass for written ones.
    markOutputs(m, 7.0f);
    configure(m, c.type, 0, 0.5f, 0.5f);
    const Coefficients v = at(m, 5);
    EXPECT_EQ(v.v[0], c.a0) << c.type;
    for (int i = 1; i < 5; ++i) EXPECT_EQ(v.v[i], 0.0f) << c.type;
    EXPECT_EQ(filterFunction(m), c.function) << c.type;
    for (int pin = kA0; pin <= kFilterFunction; ++pin) {
      ASSERT_FALSE(statuses(m, pin).empty()) << c.type;
      for (int s : statuses(m, pin)) EXPECT_EQ(s, PS_ONE_CHANGE) << c.type << " pin " << pin;
    }
    // Pins 6 to 10 first, then the Filter Function.
    const std::vector<StatusOutput>& out = m.statusOutputs();
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(out.back().pin, kFilterFunction);
    // The last six statuses are looked at. With n of them, entry n - 6 must be pin 6 (a0), entry n
    // - 2 pin 10 (b2), and the last one pin 11.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(out[out.size() - 6 + i].pin, kA0 + static_cast<int>(i));
    EXPECT_TRUE(m.asleep()) << c.type;
  }
}

TEST_F(BiquadModuleTest, SleepComesAfterOneBlockSizeOfStaticSamplesAndAnyStatusWakes) {
  Instance& m = open();
  setType(m, "LPF C");
  m.setAudio(kPitch, 0.5f);
  m.announceInputs();
  // Two halves of 32 samples make up the block size of 64. The change of Quality below wakes the
  // module and starts the count again, so it takes another 64 samples to fall asleep.
  host.run(kBlock / 2);
  EXPECT_FALSE(m.asleep());
  host.run(kBlock / 2);
  EXPECT_TRUE(m.asleep());
  m.setInt(kQuality, 1);
  host.run(kBlock / 2);
  EXPECT_FALSE(m.asleep());
  host.run(kBlock / 2);
  EXPECT_TRUE(m.asleep());
}

TEST_F(BiquadModuleTest, ActiveOffForcesOffAndKeepsTheTypeForLater) {
  Instance& m = open();
  configure(m, "LPF A", 0, 0.5f, 0.3f);
  EXPECT_EQ(filterFunction(m), 2);
  m.setInt(kActive, 0);
  host.run(kBlock);
  EXPECT_EQ(filterFunction(m), 0);
  EXPECT_EQ(at(m, 0).v[0], 0.0f);
  // While Active is off the new type must have no effect on the output, yet it must be remembered:
  // when Active returns, the filter is a notch and not the LPF A of before.
  setType(m, "Notch");
  host.run(kBlock);
  EXPECT_EQ(filterFunction(m), 0);
  EXPECT_EQ(at(m, 0).v[0], 0.0f);
  m.setInt(kActive, 1);
  host.run(kBlock);
  EXPECT_EQ(filterFunction(m), 2);
  // The notch's numerator: a0 = a2, zeros on the unit circle.
  const Coefficients v = at(m, 0);
  EXPECT_EQ(v.v[0], v.v[2]);
  // A lowpass has a0 = a2 too, so equality alone would not tell them apart. Its a0 is tiny at a
  // low frequency, 0.0046 at 1 kHz for example, while that of a notch is near 1.
  EXPECT_GT(v.v[0], 0.5f);
}

TEST_F(BiquadModuleTest, AStoredActiveValueSurvivesTheOpen) {
  // The host writes the bound values before the open and reports them after.
  Instance& on = open("on");
  configure(on, "LPF B", 0, 0.5f, 0.0f);
  EXPECT_EQ(filterFunction(on), 2);
  EXPECT_GT(at(on, 0).v[0], 0.0f);

  Instance& off = host.add(library, "off");
  off.open();
  off.setInt(kActive, 0);
  configure(off, "LPF B", 0, 0.5f, 0.0f);
  EXPECT_EQ(filterFunction(off), 0);
}

TEST_F(BiquadModuleTest, AnUnknownFilterTypeKeepsTheRoutineAndAnnouncesTheFunction) {
  Instance& m = open();
  configure(m, "HPF B", 0, 0.5f, 0.0f);
  const Coefficients before = at(m, 0);
  // Drops the statuses sent so far, so the one checked below can come only from the unknown type.
  m.clearOutputs();
  // The list has 18 items, 0 to 17, so 99 names none of them.
  m.setInt(kFilterType, 99);
  host.run(kBlock);
  EXPECT_EQ(filterFunction(m), 2);
  EXPECT_EQ(lastStatus(m, kFilterFunction), PS_ONE_CHANGE);
  EXPECT_EQ(at(m, 0).v[1], before.v[1]);
}

TEST_F(BiquadModuleTest, ResonanceBalanceForCascadedStagesUnderAuto) {
  // LPF A applies r·bal, so Res 1.0 balanced equals Manual at Res = bal.
  // Each x and each balance rounded to a float once, from double: the
  // figures 0.918367, 0.816326, 0.725624, 0.649729, 0.586735, 0.534140 and
  // 0.489796 for the labels "2" to "8".
  const float balances[] = {1.0f,        0.91836733f, 0.8163265f,  0.72562355f,
                            0.64972925f, 0.58673471f, 0.53413957f, 0.48979589f};
  const double figures[] = {1.0, 0.918367, 0.816326, 0.725624, 0.649729, 0.586735, 0.534140, 0.489796};
  Instance& m = open();
  for (int cascade = 0; cascade < 8; ++cascade) {
    // Guards the table itself: a mistyped balance would be caught here before it serves as a Res
    // value below.
    EXPECT_NEAR(balances[cascade], figures[cascade], 5e-7) << "cascade " << cascade;
    m.setInt(kCascade, cascade);
    m.setInt(kResBalancing, 1);
    configure(m, "LPF A", 0, 0.5f, 1.0f);
    const Coefficients balanced = at(m, 0);
    m.setInt(kResBalancing, 0);
    configure(m, "LPF A", 0, 0.5f, balances[cascade]);
    const Coefficients manual = at(m, 0);
    // Exact equality is right here: 1.0 times the balance is the balance itself, so both settings
    // lead to the same product without a rounding difference.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(balanced.v[i], manual.v[i]) << "cascade " << cascade;
  }
  // Manual ignores the cascade.
  m.setInt(kCascade, 7);
  m.setInt(kResBalancing, 0);
  configure(m, "LPF A", 0, 0.5f, 1.0f);
  const Coefficients manual_full = at(m, 0);
  m.setInt(kCascade, 0);
  configure(m, "LPF A", 0, 0.5f, 1.0f);
  EXPECT_EQ(at(m, 0).v[4], manual_full.v[4]);
}

// ---- Realtime and Economy ----

class BiquadFrameTest : public BiquadModuleTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first, since it checks the library and sets the block size. The tables
    // here are for 44100 Hz and serve only instances opened at that rate.
    BiquadModuleTest::SetUp();
    tables->Init(dsp::BiquadRate::For(44100.0f));
  }
  // Both inputs are plain functions of the host clock, so a test can work out the value the module
  // saw at a given sample. Neighbouring samples differ, which makes a read at the wrong index
  // visible.
  static float pitchAt(int clock) { return 0.3f + 0.001f * static_cast<float>(clock % 500); }
  static float resAt(int clock) { return 0.1f + 0.0015f * static_cast<float>(clock % 400); }

  // Calls the designer directly for one section type, on the octave axis only, so it fits tests
  // that leave Pitch/Freq Mode at 0. A test that leaves the Gain pin unset passes 0 where the gain
  // matters.
  template <class F>
  Coefficients expected(float pitch, float res, float gain = 0.5f) const {
    const dsp::Biquad b = dsp::BiquadDesigner<F, dsp::BiquadAxis::kOctave>::Compute(
        *tables, 0.0, 1.0f, pitch, res, gain);
    return {{b.a0, b.a1, b.a2, b.b1, b.b2}};
  }
  static void expectEqual(const Coefficients& got, const Coefficients& want, const std::string& what) {
    // No tolerance: the module must give exactly the floats the designer gives for the same
    // inputs.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got.v[i], want.v[i]) << what << " coefficient " << i;
  }

  std::unique_ptr<dsp::BiquadTables> tables = std::make_unique<dsp::BiquadTables>();
};

TEST_F(BiquadFrameTest, RealtimeFollowsAStreamingPitchAtEverySampleAndNeverSleeps) {
  Instance& m = open();
  setType(m, "LPF B");
  m.setAudio(kPitch, pitchAt);
  m.setAudio(kRes, 0.4f);
  m.announceInputs();
  m.sendStatus(kPitch, PS_STREAMING);
  host.run(kBlock);
  // Taken after a first block, when the settings are already in force. The buffers later hold the
  // last of four more blocks, so sample k belongs to clock base + 192 + k.
  const int base = host.clock();
  host.run(4 * kBlock);
  EXPECT_FALSE(m.asleep());
  EXPECT_TRUE(m.sleepClocks().empty());
  for (int pin = kA0; pin <= kB2; ++pin) EXPECT_EQ(lastStatus(m, pin), PS_STREAMING);
  for (int k = 0; k < kBlock; ++k)
    expectEqual(at(m, k), expected<dsp::LpfB>(pitchAt(base + 3 * kBlock + k), 0.4f),
                "sample " + std::to_string(k));
}

TEST_F(BiquadFrameTest, LowpassesReadResOncePerCallWhileTheNotchFollowsEverySample) {
  Instance& m = open();
  setType(m, "LPF C");
  m.setAudio(kPitch, pitchAt);
  m.setAudio(kRes, resAt);
  m.announceInputs();
  m.sendStatus(kPitch, PS_STREAMING);
  m.sendStatus(kRes, PS_STREAMING);
  host.run(kBlock);
  // A status event at sample 20 of the next block splits it into two calls.
  const int base = host.clock();
  m.sendStatus(kGain, PS_ONE_CHANGE, base + 20);
  host.run(kBlock);
  for (int k = 0; k < kBlock; ++k) {
    // The calls cover samples 0 to 19 and 20 to 63. Sample 30 therefore takes its pitch from base
    // + 30 but its resonance from base + 20.
    const int call_start = k < 20 ? base : base + 20;
    expectEqual(at(m, k), expected<dsp::LpfC>(pitchAt(base + k), resAt(call_start)),
                "LPF C sample " + std::to_string(k));
  }
  setType(m, "Notch");
  // One block goes by after the change of type, so the block that is compared lies wholly under
  // the notch.
  host.run(kBlock);
  const int notch_base = host.clock();
  host.run(kBlock);
  for (int k = 0; k < kBlock; ++k)
    expectEqual(at(m, k), expected<dsp::NotchSection>(pitchAt(notch_base + k), resAt(notch_base + k)),
                "Notch sample " + std::to_string(k));
}

TEST_F(BiquadFrameTest, OnlyGainStreamingStillComputesPerSampleAndStreams) {
  Instance& m = open();
  setType(m, "LPF A");
  m.setAudio(kPitch, 0.5f);
  m.setAudio(kGain, [](int clock) { return 0.001f * static_cast<float>(clock % 100); });
  m.announceInputs();
  m.sendStatus(kGain, PS_STREAMING);
  host.run(4 * kBlock);
  for (int pin = kA0; pin <= kB2; ++pin) EXPECT_EQ(lastStatus(m, pin), PS_STREAMING);
  EXPECT_FALSE(m.asleep());
  // The expected value is worked out with a fixed gain of 0.5 although the pin streams: Gain does
  // not enter LPF A. The outputs are still announced as streaming, and the module stays awake.
  expectEqual(at(m, kBlock - 1), expected<dsp::LpfA>(0.5f, 0.0f), "LPF A");
}

TEST_F(BiquadFrameTest, EconomyWithTheEngineWritesOnlyIndexZeroFromTheCallsFirstSample) {
  host.setBlockSize(128);
  Instance& m = open();
  m.setInt(kQuality, 1);
  m.setInt(kEngineOutput, 0);  // "Yes"
  setType(m, "LPF D");
  m.setAudio(kPitch, pitchAt);
  m.setAudio(kRes, 0.6f);
  m.announceInputs();
  m.sendStatus(kPitch, PS_STREAMING);
  host.run(128);
  // Marked after the first block and before the second, so a sample still at 9 was not written by
  // either call of the second block.
  markOutputs(m, 9.0f);
  const int base = host.clock();
  m.sendStatus(kGain, PS_ONE_CHANGE, base + 64);  // calls at 0 and at 64
  host.run(128);
  // Both calls write index 0, whatever their start, so the second call's value is the one left:
  // the pitch at base + 64.
  expectEqual(at(m, 0), expected<dsp::LpfD>(pitchAt(base + 64), 0.6f), "index 0");
  for (int k = 1; k < 128; ++k) EXPECT_EQ(at(m, k).v[0], 9.0f) << k;
  // Economy with a streaming input announces streaming outputs.
  for (int pin = kA0; pin <= kB2; ++pin) EXPECT_EQ(lastStatus(m, pin), PS_STREAMING);
  EXPECT_FALSE(m.asleep());
}

TEST_F(BiquadFrameTest, EconomyWithoutTheEngineFillsEachCallFromItsFirstSample) {
  host.setBlockSize(128);
  Instance& m = open();
  m.setInt(kQuality, 1);
  m.setInt(kEngineOutput, 1);  // "No"
  setType(m, "LPF D");
  m.setAudio(kPitch, pitchAt);
  m.setAudio(kRes, 0.6f);
  m.announceInputs();
  m.sendStatus(kPitch, PS_STREAMING);
  host.run(128);
  const int base = host.clock();
  m.sendStatus(kGain, PS_ONE_CHANGE, base + 64);
  host.run(128);
  for (int k = 0; k < 128; ++k) {
    // Sample 100 lies in the second call, so it holds the value worked out for base + 64, as do
    // samples 64 to 127.
    const int call_start = k < 64 ? base : base + 64;
    expectEqual(at(m, k), expected<dsp::LpfD>(pitchAt(call_start), 0.6f), std::to_string(k));
  }
}

TEST_F(BiquadFrameTest, SwitchingToEconomyWhileStreamingKeepsTheStatusAndComputesPerCall) {
  Instance& m = open();
  setType(m, "Parametric");
  m.setAudio(kPitch, pitchAt);
  m.announceInputs();
  m.sendStatus(kPitch, PS_STREAMING);
  host.run(kBlock);
  // Quality changes while Pitch keeps streaming and no new status is sent. The outputs must stay
  // announced as streaming even though they now change only once per call.
  m.setInt(kQuality, 1);
  m.setInt(kEngineOutput, 1);
  host.run(kBlock);
  const int base = host.clock();
  host.run(kBlock);
  for (int pin = kA0; pin <= kB2; ++pin) EXPECT_EQ(lastStatus(m, pin), PS_STREAMING);
  for (int k = 0; k < kBlock; ++k)
    expectEqual(at(m, k), expected<dsp::ParametricSection>(pitchAt(base), 0.0f, 0.0f), std::to_string(k));
}

TEST_F(BiquadFrameTest, KhzAndHzModesReadTheLinearAxis) {
  Instance& m = open();
  configure(m, "Allpass", 1, 0.1f, 0.5f);  // 1 kHz
  const Coefficients khz = at(m, 0);
  // In the kHz mode a pin value of 0.1 is 1 kHz, in the Hz mode 100 is 1000 Hz: both scale by ten,
  // in their own unit.
  configure(m, "Allpass", 2, 1000.0f / 10.0f, 0.5f);  // 1000 Hz as 100 V
  const Coefficients hz = at(m, 0);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(hz.v[i], khz.v[i], 1e-5);
  // cos ω of 1 kHz.
  EXPECT_NEAR(-khz.v[1] / (1.0 + khz.v[0]), std::cos(2 * kPi * 1000 / 44100), 1e-4);
  configure(m, "Allpass", 0, 0.5f, 0.5f);  // back to 440 Hz on the octave axis
  EXPECT_NEAR(-at(m, 0).v[1] / (1.0 + at(m, 0).v[0]), std::cos(2 * kPi * 440 / 44100), 1e-4);
}

TEST_F(BiquadFrameTest, NonFiniteAndHugeInputsOnEveryAudioPinGiveFiniteCoefficients) {
  const char* types[] = {"LPF A", "LPF B", "LPF C", "LPF D", "LPF E", "HPF A", "HPF B", "HPF C",
                         "HPF D", "HPF E", "BPF", "BPF Peak", "Notch", "Notch 2", "Parametric",
                         "Allpass"};
  const float bad[] = {kNaN, kInf, -kInf, -0.0f, 1e-45f, 3e38f, -3e38f};
  // One instance takes all 1008 combinations (3 modes, 16 types, 3 pins, 7 values), so a bad value
  // that stuck in its state would spoil the cases after it.
  Instance& m = open();
  for (int mode = 0; mode < 3; ++mode) {
    for (const char* type : types) {
      for (int pin : {kPitch, kRes, kGain}) {
        for (float v : bad) {
          configure(m, type, mode, pin == kPitch ? v : 0.5f, pin == kRes ? v : 0.5f,
                    pin == kGain ? v : 0.5f);
          const Coefficients c = at(m, 0);
          for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(std::isfinite(c.v[i])) << type << " pin " << pin << " value " << v;
          // b2 is the product of the two poles. Above 1 at least one pole lies outside the unit
          // circle, and a filter run with these coefficients would grow without limit.
          EXPECT_LE(c.v[4], 1.0f) << type << " pin " << pin << " value " << v;
        }
      }
    }
  }
}

#if defined(__i386__)
uint16_t x87ControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
uint32_t sseControl() {
  uint32_t csr;
  __asm__ volatile("stmxcsr %0" : "=m"(csr));
  // The low six bits are exception flags that ordinary arithmetic sets and leaves set, so
  // comparing them would fail without a change of mode.
  return csr & ~0x3Fu;  // the control bits, not the sticky flags
}

TEST_F(BiquadFrameTest, TheHostThreadsFloatingPointControlIsLeftAsItWas) {
  // A host may run with its own precision and rounding; we keep them.
  const uint16_t custom = 0x027F;  // 53-bit precision, round to nearest, all masked
  // Kept so that the last line can put it back. The checks in between are EXPECTs, which do not
  // leave the function, so the restore is reached even when one fails.
  uint16_t saved = x87ControlWord();
  __asm__ volatile("fldcw %0" : : "m"(custom));
  // Read before the module opens, so a change made at the open counts as much as one made while
  // processing.
  const uint32_t sse = sseControl();
  Instance& m = open();
  setType(m, "HPF D");
  m.setAudio(kPitch, pitchAt);
  m.announceInputs();
  m.sendStatus(kPitch, PS_STREAMING);
  host.run(4 * kBlock);
  EXPECT_EQ(x87ControlWord(), custom);
  EXPECT_EQ(sseControl(), sse);
  __asm__ volatile("fldcw %0" : : "m"(saved));
}
#endif

TEST_F(BiquadFrameTest, AnOpenAtAnotherRateRebuildsTheTablesAndBackAgain) {
  Instance& a = open("first");
  configure(a, "LPF E", 0, 0.5f, 0.2f);
  const Coefficients at_44100 = at(a, 0);
  // The new rate applies to the instance opened next, while the first one stays open. The
  // coefficients of the first were copied before, so later blocks cannot alter them.
  host.setSampleRate(48000.0f);
  Instance& b = open("second");
  configure(b, "LPF E", 0, 0.5f, 0.2f);
  const Coefficients at_48000 = at(b, 0);
  // LPF E: cos ω = −b1 / (1 + b2), of 440 Hz at each rate.
  EXPECT_NEAR(-at_48000.v[3] / (1 + at_48000.v[4]), std::cos(2 * kPi * 440 / 48000), 1e-4);
  EXPECT_NEAR(-at_44100.v[3] / (1 + at_44100.v[4]), std::cos(2 * kPi * 440 / 44100), 1e-4);
  EXPECT_NE(at_48000.v[3], at_44100.v[3]);
  host.close(b, CloseOrder::GuiFirst);
  host.setSampleRate(44100.0f);
  Instance& c = open("third");
  configure(c, "LPF E", 0, 0.5f, 0.2f);
  // Exact equality: going to 48000 Hz and back must give the very same coefficients as the first
  // open at 44100 Hz.
  expectEqual(at(c, 0), at_44100, "back at 44100");
  host.close(a, CloseOrder::AudioFirst);
  // The third instance must go on computing after the first has closed, so it must not rely on
  // anything that goes away with it.
  configure(c, "LPF E", 0, 0.5f, 0.2f);
  expectEqual(at(c, 0), at_44100, "after the first closed");
}

}  // namespace

namespace {

// The same bits in the .so and the .dll: one checksum over every type on
// both axes with streaming inputs, written out here for both builds.
TEST_F(BiquadModuleTest, BothBuildsComputeTheSameBits) {
  Instance& m = open();
  // The three sweeps repeat after 3500, 2800 and 2500 samples, so their values keep meeting in new
  // combinations. Pitch runs from -1.2 to about 1.95, Res and Gain from 0 to just above 1.
  m.setAudio(kPitch, [](int c) { return -1.2f + 0.0009f * static_cast<float>(c % 3500); });
  m.setAudio(kRes, [](int c) { return 0.00037f * static_cast<float>(c % 2800); });
  m.setAudio(kGain, [](int c) { return 0.00041f * static_cast<float>(c % 2500); });
  m.announceInputs();
  m.sendStatus(kPitch, PS_STREAMING);
  m.sendStatus(kRes, PS_STREAMING);
  m.sendStatus(kGain, PS_STREAMING);
  uint32_t hash = kBitHashStart;
  // Types 0 and 1 are Off and Bypass, which only write constants, so the loop starts at the first
  // real filter. The 16 types, 3 modes and 8 blocks make 384 blocks of 64 samples.
  for (int type = 2; type <= 17; ++type) {
    for (int mode = 0; mode < 3; ++mode) {
      m.setInt(kFilterType, type);
      m.setInt(kFrequencyMode, mode);
      for (int block = 0; block < 8; ++block) {
        host.run(kBlock);
        // Each result feeds the next call, so the order of types, modes, blocks and pins is part
        // of the checksum. The size is in bytes, four per float.
        for (int i = 0; i < 5; ++i) hash = bitHash(hash, m.audioBuffer(kA0 + i)->data(), kBlock * 4);
      }
    }
  }
  EXPECT_EQ(hash, 638650963u);
}

// A host that gives no rate (0, below zero, not a number, or none a host
// could run at) gets the coefficients of the default rate: finite on all
// five outputs for every type on both axes, as at 44100 Hz.
TEST_F(BiquadModuleTest, ARateThatIsNoRateComputesAsTheDefaultRate) {
  // Sets each input anew, announces them and runs one block, so the first sample belongs to this
  // setting alone. It takes the host as an argument because two hosts run side by side.
  auto run = [](Host& h, Instance& m, int type, int mode, float pitch) {
    m.setInt(kFilterType, type);
    m.setInt(kFrequencyMode, mode);
    m.setAudio(kPitch, pitch);
    m.setAudio(kRes, 0.5f);
    m.setAudio(kGain, 0.5f);
    m.announceInputs();
    h.run(kBlock);
    return at(m, 0);
  };
  // This host keeps its own rate and serves as the yardstick for all the odd rates.
  Host usual;
  usual.setBlockSize(kBlock);
  Instance& reference = usual.addOpen(library);
  for (float rate : {0.0f, -0.0f, -44100.0f, kNaN, -kNaN, kInf, -kInf, 1e30f}) {
    Host h;
    // Set before addOpen, so the instance meets the odd rate when it opens.
    h.setSampleRate(rate);
    h.setBlockSize(kBlock);
    Instance& m = h.addOpen(library);
    for (int type = 2; type <= 17; ++type) {
      for (int mode = 0; mode < 3; ++mode) {
        for (float pitch : {0.0f, 0.1f, 0.5f, 1.7f}) {
          const Coefficients got = run(h, m, type, mode, pitch);
          const Coefficients want = run(usual, reference, type, mode, pitch);
          for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(std::isfinite(got.v[i])) << rate << " type " << type << " mode " << mode
                                                 << " pitch " << pitch << " coefficient " << i;
            // Both instances get the same setting through the same helper, so the coefficients
            // must be equal, not just close. The finite check comes first because a NaN never
            // compares equal and would hide the cause.
            EXPECT_EQ(got.v[i], want.v[i]) << rate << " type " << type << " mode " << mode
                                           << " pitch " << pitch << " coefficient " << i;
          }
        }
      }
    }
    // Looked at once per rate, after its 16 types, 3 modes and 4 pitches have run.
    EXPECT_TRUE(m.faults().empty()) << rate;
  }
}

}  // namespace
