// The unison oscillator through the test host: output status, the voices'
// pitches and spectra, sync, HOLD, drift and inputs that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "dsp/wavetables.h"
#include "osc_fixture.h"
#include "spectrum.h"
#include "testhost/bound_value.h"

namespace osc_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// FNV-1a over the bits of everything the seven outputs recorded.
uint32_t recordedHash(const Instance& m) {
  uint32_t hash = 2166136261u;
  for (int v = 0; v < kVoices; ++v)
    for (float x : *m.recorded(kOut1 + v)) {
      uint32_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      hash = (hash ^ bits) * 16777619u;
    }
  return hash;
}

std::vector<std::pair<int, int>> statusSequence(const Instance& m) {
  std::vector<std::pair<int, int>> s;
  for (const StatusOutput& o : m.statusOutputs()) s.push_back({o.pin, o.status});
  return s;
}

TEST_F(Oscillator, DescribesItsFortyFourPins) {
  const LibraryProperties p = library.readProperties();
  EXPECT_EQ(p.title, "ZQ_Unison_Osc2_Multi_2k");
  EXPECT_EQ(p.ident, "Audio_Unison_Osc2_V2_Multi_2k_ZQ2008");
  EXPECT_EQ(p.sdk_revision, 2240);
  Instance& m = host.add(library, "osc");
  EXPECT_EQ(m.queryPins(), kPins);
  const auto& d = m.descriptions();
  EXPECT_EQ(d[kPitch].label, "Pitch");
  EXPECT_EQ(d[kPitch].initial_value, "5.000");
  EXPECT_EQ(d[kOut1 + 6].label, "Osc_Voice_7 Out");
  EXPECT_EQ(d[kOut1 + 6].direction, DR_OUT);
  EXPECT_EQ(d[kWaveform1 + 3].label, "Waveform 4");
  EXPECT_EQ(d[kHarmonics1].initial_value, "255");
  EXPECT_EQ(d[kHarmonics1].type_hint.substr(0, 8), "1,2,3,4,");
  EXPECT_EQ(d[kHarmonics1].type_hint.substr(d[kHarmonics1].type_hint.size() - 11), "254,255,256");
  EXPECT_EQ(d[kFreqLimit].type_hint, "22050,100,22050,100");
  EXPECT_EQ(d[kPulseWidth1 + 6].label, "Pulse Width 7");
  EXPECT_EQ(d[kDriftRate].initial_value, "10");
  for (const PinDescription& pin : d) EXPECT_EQ(pin.flags, 0) << pin.label;
  // The outputs describe no default at all, not an empty text.
  for (int v = 0; v < kVoices; ++v) {
    SEPinProperties p{};
    ASSERT_EQ(m.audioCommand(MC_PIN_PROPERTIES, kOut1 + v, 0, &p), 1);
    EXPECT_EQ(p.initial_value, nullptr) << v;
  }
}

TEST_F(Oscillator, ANewInstanceIsSilentConstantAndSleeps) {
  Instance& m = host.addOpen(library, "osc");
  m.announceInputs();
  host.run(3 * host.blockSize());
  int constant = 0;
  for (const StatusOutput& o : m.statusOutputs()) {
    EXPECT_EQ(o.status, PS_ONE_CHANGE) << o.pin;
    constant += o.pin >= kOut1 && o.pin < kOut1 + kVoices;
  }
  EXPECT_GE(constant, kVoices);
  for (int v = 0; v < kVoices; ++v) EXPECT_EQ(peak(*m.audioBuffer(kOut1 + v)), 0.0f) << v;
  EXPECT_TRUE(m.asleep());
}

TEST_F(Oscillator, AModuleKeptRunningWhileSilentAsksForSleepOnEveryCallForHours) {
  // A host may keep calling a module that asked for sleep (an input that
  // streams keeps it awake). After 2^31 samples, 13.5 hours at 44.1 kHz,
  // silent and held modules still ask on every call. The outputs have no
  // buffers, so calls of 2^30 samples stand in for hours of blocks.
  for (int hold : {0, 1}) {
    SCOPED_TRACE(hold ? "held" : "silent");
    Instance& m = host.addOpen(library, hold ? "held" : "silent");
    int requests = 0;
    m.setHandler(Side::Audio, HR_SLEEP, [&requests](Instance&, const Request&) {
      ++requests;
      return std::optional<int>(0);  // heard, and the calls go on
    });
    m.setInt(kHold, hold);    // ON: held
    m.setInt(kActive, hold);  // OFF: zeros
    host.run(host.blockSize());
    for (int v = 0; v < kVoices; ++v)
      *static_cast<float**>(m.descriptions()[kOut1 + v].bound_variable) = nullptr;
    ModuleRecord* r = m.audioRecord();
    for (int call = 0; call < 4; ++call) r->process_entry(r->object_ptr, 0, 1 << 30);
    requests = 0;
    for (int call = 0; call < 4; ++call) r->process_entry(r->object_ptr, 0, host.blockSize());
    EXPECT_EQ(requests, 4);
    host.close(m);
  }
}

TEST_F(Oscillator, SwitchingActiveOnStreamsTheVoicesInUse) {
  Instance& m = host.addOpen(library, "osc");
  m.setInt(kUnison, 3);
  host.run(host.blockSize());
  m.clearOutputs();
  m.setInt(kActive, 1);
  host.run(host.blockSize());
  std::vector<std::pair<int, int>> expected;
  for (int v = 0; v < kVoices; ++v) expected.push_back({kOut1 + v, PS_STREAMING});
  for (int v = 3; v < kVoices; ++v) expected.push_back({kOut1 + v, PS_ONE_CHANGE});
  EXPECT_EQ(statusSequence(m), expected);
  for (int v = 0; v < 3; ++v) EXPECT_GT(peak(*m.audioBuffer(kOut1 + v)), 0.1f) << v;
  for (int v = 3; v < kVoices; ++v) EXPECT_EQ(peak(*m.audioBuffer(kOut1 + v)), 0.0f) << v;

  // Off again: every output constant, voice 1 written with zeros, then sleep.
  m.clearOutputs();
  m.setInt(kActive, 0);
  host.run(3 * host.blockSize());
  expected.clear();
  for (int v = 0; v < kVoices; ++v) expected.push_back({kOut1 + v, PS_ONE_CHANGE});
  for (int v = 1; v < kVoices; ++v) expected.push_back({kOut1 + v, PS_ONE_CHANGE});
  EXPECT_EQ(statusSequence(m), expected);
  for (int v = 0; v < kVoices; ++v) EXPECT_EQ(peak(*m.audioBuffer(kOut1 + v)), 0.0f) << v;
  EXPECT_TRUE(m.asleep());
}

TEST_F(Oscillator, UnisonCountsAreLimitedAndSilenceTheVoicesAbove) {
  Instance& m = activeOscillator(7);
  struct Case {
    int unison, sounding;
  } cases[] = {{1, 1}, {5, 5}, {0, 1}, {9, 7}, {-3, 1}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unison);
    m.clearOutputs();
    m.setInt(kUnison, c.unison);
    host.run(2 * host.blockSize());
    for (int v = 0; v < kVoices; ++v)
      EXPECT_EQ(peak(*m.audioBuffer(kOut1 + v)) > 0.1f, v < c.sounding) << v;
    int silenced = 0;
    for (const StatusOutput& o : m.statusOutputs()) silenced += o.status == PS_ONE_CHANGE;
    EXPECT_EQ(silenced, kVoices - c.sounding);
  }
}

TEST_F(Oscillator, UnisonThreeDetunesAroundTheCentre) {
  // Sine voices, 5 V = 440 Hz, Detune 1 V, Stretch 1 V.
  Instance& m = activeOscillator(3);
  m.setRecording(true);
  host.run(44100);
  const double f1 = zeroCrossingHz(*m.recorded(kOut1), kRate);
  const double f2 = zeroCrossingHz(*m.recorded(kOut1 + 1), kRate);
  const double f3 = zeroCrossingHz(*m.recorded(kOut1 + 2), kRate);
  EXPECT_NEAR(f1, 440.0, 0.002);
  EXPECT_NEAR(f2 / f1, 1.0011, 2e-6);
  EXPECT_NEAR(f1 / f3, 1.0012, 2e-6);
}

TEST_F(Oscillator, UnisonOneRunsDetunedByItself) {
  Instance& m = activeOscillator(1);
  m.setRecording(true);
  host.run(44100);
  EXPECT_NEAR(zeroCrossingHz(*m.recorded(kOut1), kRate), 440.0 * 1.001, 0.002);
}

TEST_F(Oscillator, PitchModesReadVoltsAsOctavesKilohertzOrHertz) {
  struct Case {
    int mode;
    float value;
    double hz;
  } cases[] = {{0, 0.6f, 880.0}, {1, 0.1f, 1000.0}, {2, 30.0f, 300.0}, {0, -0.2f, 13.75 / 4},
               // Between whole volts below 0 V the octave is the one below.
               {0, -0.05f, 13.75 * std::exp2(-0.5)}, {0, -0.15f, 13.75 * std::exp2(-1.5)},
               {0, -0.25f, 13.75 * std::exp2(-2.5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Host h;
    h.setHandler(Side::Audio, HR_SHARED_BLOCK, &answerFromProcessBlocks);
    Instance& m = h.addOpen(library, "osc");
    m.setInt(kUnison, 1);
    m.setAudio(kDetune, 0.0f);
    m.setInt(kPitchMode, c.mode);
    m.setAudio(kPitch, c.value);
    m.setInt(kActive, 1);
    m.announceInputs();
    m.setRecording(true);
    h.run(44100);
    EXPECT_NEAR(zeroCrossingHz(*m.recorded(kOut1), kRate) / c.hz, 1.0, 1e-4);
  }
}

// 1234.5 Hz saw, limit system A at 20 kHz: harmonics 1 to 16 (19752 Hz)
// sound, the 17th (20986.5 Hz) does not, and nothing else rises above -90 dB.
TEST_F(Oscillator, HarmonicLimitLeavesNoAliases) {
  Instance& m = host.addOpen(library, "osc");
  m.setInt(kUnison, 1);
  m.setAudio(kDetune, 0.0f);
  m.setInt(kWaveform1, kSaw);
  m.setInt(kPitchMode, 2);         // Hz: 1 V = 1 Hz
  m.setAudio(kPitch, 123.45f);     // 1234.5 V
  m.setInt(kLimitSystem, 1);
  m.setInt(kActive, 1);
  m.announceInputs();
  host.run(host.blockSize());
  // 2469 cycles, so every harmonic falls on a bin; the window keeps the
  // last fraction of a bin that float pitch leaves from leaking.
  const std::vector<double> a = amplitudeSpectrum(withBlackmanHarris7(record(m, kOut1, 88200)));
  const int bin = 2469;  // 1234.5 Hz at 0.5 Hz per bin
  const double fundamental = a[bin];
  EXPECT_GT(fundamental, 0.03);
  for (int k = 1; k <= 16; ++k)
    EXPECT_NEAR(a[k * bin] / fundamental, 1.0 / k, 0.01 / k) << "harmonic " << k;
  double worst = 0;
  int worst_bin = 0;
  for (size_t b = 0; b < a.size(); ++b) {
    const int nearest = static_cast<int>((b + bin / 2) / bin);
    const bool main_lobe = nearest <= 16 && std::abs(static_cast<int>(b) - nearest * bin) <= kMainLobeBins;
    if (!main_lobe && a[b] > worst) worst = a[b], worst_bin = static_cast<int>(b);
  }
  EXPECT_LT(20 * std::log10(worst / fundamental), -90.0) << "at " << worst_bin * 0.5 << " Hz";
}

TEST_F(Oscillator, HarmonicCountsChooseTheTable) {
  // Harmonics 1 (value 0) plays the fundamental alone, like a sine.
  Instance& m = host.addOpen(library, "osc");
  m.setInt(kUnison, 1);
  m.setAudio(kDetune, 0.0f);
  m.setInt(kWaveform1, kSquare);
  m.setInt(kHarmonics1, 0);
  m.setInt(kLimitSystem, 0);
  m.setInt(kPitchMode, 2);
  m.setAudio(kPitch, 123.45f);
  m.setInt(kActive, 1);
  m.announceInputs();
  host.run(host.blockSize());
  std::vector<double> a = amplitudeSpectrum(record(m, kOut1, 88200));
  EXPECT_GT(a[2469], 0.1);
  EXPECT_LT(a[3 * 2469], 1e-5 * a[2469]);
  m.setInt(kHarmonics1, 2);  // three harmonics: 1 and 3 of the square
  host.run(host.blockSize());
  a = amplitudeSpectrum(record(m, kOut1, 88200));
  EXPECT_NEAR(a[3 * 2469] / a[2469], 1.0 / 3, 1e-3);
  EXPECT_LT(a[5 * 2469], 1e-5 * a[2469]);
}

// Harmonics sounding in a 1234.5 Hz voice: 29400 samples hold 823 cycles.
int harmonicsPresent(const std::vector<float>& x) {
  const std::vector<double> a = amplitudeSpectrum(withBlackmanHarris7(x));
  constexpr int kBin = 823;
  int n = 0;
  for (int k = 1; k * kBin < static_cast<int>(a.size()); ++k) n += a[k * kBin] > 1e-5 * a[kBin];
  return n;
}

TEST_F(Oscillator, FrequencyLimitSystemsCountHarmonicsFromTheirPitch) {
  // Saw at 1234.5 Hz in Hz mode; Freq Limit and Pitch Ref in audio values.
  struct Case {
    const char* name;
    int system;
    float limit, pitch_ref;
    int harmonics;
  } cases[] = {
      {"A at 20 kHz", 1, 2000.0f, 0.0f, 16},
      {"A at 5 kHz", 1, 500.0f, 0.0f, 4},
      {"A below 1 Hz: the root alone", 1, 0.05f, 0.0f, 1},
      {"A at a limit that is not a number", 1, std::nanf(""), 0.0f, 1},
      {"B from a 3 kHz reference", 2, 2000.0f, 300.0f, 6},
      {"B from a reference of 0 Hz", 2, 2000.0f, 0.0f, 17},  // 256, of which 17 lie below Nyquist
      {"OFF", 0, 100.0f, 0.0f, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance& m = activeOscillator(1, kSaw, c.name);
    audio(m, kDetune, 0.0f);
    m.setInt(kPitchMode, 2);
    audio(m, kPitch, 123.45f);
    audio(m, kFreqLimit, c.limit);
    audio(m, kPitchRef, c.pitch_ref);
    m.setInt(kLimitSystem, c.system);
    host.run(host.blockSize());
    EXPECT_EQ(harmonicsPresent(record(m, kOut1, 29400)), c.harmonics);
    host.close(m);
  }
}

TEST_F(Oscillator, ChoiceValuesOutsideTheirListsAreLimited) {
  // A stored patch may hold anything: waveforms below 0 play the sine, above
  // 20 the last pulse form; harmonic counts stay within 1..256.
  Instance& m = activeOscillator(1, kSaw);
  audio(m, kDetune, 0.0f);
  m.setInt(kPitchMode, 2);
  audio(m, kPitch, 123.45f);
  m.setInt(kLimitSystem, 0);
  struct Case {
    int waveform, harmonics_value, harmonics;
  } cases[] = {{-5, 255, 1}, {kSaw, -7, 1}, {kSaw, 999, 17}, {kSaw, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.waveform << " " << c.harmonics_value);
    m.setInt(kWaveform1, c.waveform);
    m.setInt(kHarmonics1, c.harmonics_value);
    host.run(host.blockSize());
    EXPECT_EQ(harmonicsPresent(record(m, kOut1, 29400)), c.harmonics);
  }
  m.setInt(kWaveform1, 99);  // the pulse form of Cluster2 at width 0.5
  host.run(host.blockSize());
  const std::vector<float> x = record(m, kOut1, 4096);
  EXPECT_TRUE(allFinite(x));
  EXPECT_GT(peak(x), 0.1f);
}

TEST_F(Oscillator, OpenKeepsTheStoredUnisonCount) {
  Instance& m = host.add(library, "osc");
  m.queryPins();
  m.setInt(kUnison, 5);  // as the host writes a stored patch before opening
  m.open();
  m.setInt(kActive, 1);
  host.run(2 * host.blockSize());
  for (int v = 0; v < kVoices; ++v) EXPECT_EQ(peak(*m.audioBuffer(kOut1 + v)) > 0.1f, v < 5) << v;
}

TEST_F(Oscillator, HoldBeforeActiveHoldsSilence) {
  // The start values are there before any report: HOLD first finds the
  // module inactive and holds every output at 0.
  Instance& m = host.addOpen(library, "osc");
  m.setInt(kHold, 1);
  host.run(3 * host.blockSize());
  for (const StatusOutput& o : m.statusOutputs()) EXPECT_EQ(o.status, PS_ONE_CHANGE);
  for (int v = 0; v < kVoices; ++v) EXPECT_EQ(peak(*m.audioBuffer(kOut1 + v)), 0.0f);
  EXPECT_TRUE(m.asleep());
}

TEST_F(Oscillator, ExtremePitchesWrapWithinTheTable) {
  // +30 V moves a voice 4e10 table samples in one block; every mode's
  // largest finite pitch still gives finite samples within the wave's range.
  struct Case {
    int mode;
    float pitch;
  } cases[] = {{0, 3.0f}, {0, 1e30f}, {1, 3.4e38f}, {2, -3.4e38f}, {1, 1e7f}, {2, 4410.0f * 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.pitch);
    Instance& m = activeOscillator(7, kSaw, "extreme");
    m.setInt(kPitchMode, c.mode);
    audio(m, kPitch, c.pitch, PS_STREAMING);
    host.run(host.blockSize());
    const std::vector<float> x = record(m, kOut1 + 6, 4096);
    EXPECT_TRUE(allFinite(x));
    EXPECT_LE(peak(x), 0.75f);
    host.close(m);
  }
}

TEST_F(Oscillator, LowSyncRestartsEveryVoiceOnTheEdgeSample) {
  Instance& m = activeOscillator(3);
  m.setInt(kSyncAccuracy, 0);
  const int edge = host.clock() + 2;
  m.setAudio(kSync, [edge](int clock) { return clock < edge ? -1.0f : 0.5f; });
  m.sendStatus(kSync, PS_STREAMING);
  host.run(host.blockSize());
  for (int v = 0; v < 3; ++v) EXPECT_EQ((*m.audioBuffer(kOut1 + v))[2], 0.0f) << v;  // sine at phase 0

  // An edge on a block's first sample after a block that ended low: nothing
  // is rendered before the reset.
  const int next = host.clock() + 3 * host.blockSize();
  m.setAudio(kSync, [next](int clock) { return clock < next ? -1.0f : 0.5f; });
  host.run(next - host.clock());
  host.run(host.blockSize());
  for (int v = 0; v < 3; ++v) EXPECT_EQ((*m.audioBuffer(kOut1 + v))[0], 0.0f) << v;
}

TEST_F(Oscillator, HighSyncPlacesTheVoicesPastTheZeroCrossing) {
  Instance& m = activeOscillator(3);
  const int edge = host.clock() + 2;
  m.setAudio(kSync, [edge](int clock) { return clock < edge ? -1.0f : 0.5f; });
  m.sendStatus(kSync, PS_STREAMING);
  host.run(host.blockSize());
  const double phase = 440.0 / 44100 * 0.5 / 1.5;  // 0.00332577 cycles
  for (int v = 0; v < 3; ++v)
    EXPECT_NEAR((*m.audioBuffer(kOut1 + v))[2], 0.5 * std::sin(2 * 3.14159265358979323846 * phase), 2e-5) << v;
}

TEST_F(Oscillator, SyncRisesFromExactlyZeroVolts) {
  // Sync 0, 0, 0.5: the rise from 0 V is an edge, the 0 V samples before it
  // are none. Low puts the sine voices at 0; High one whole step past it.
  const double step = 440.0 / 44100;  // 0.5 / (0.5 - 0) of it
  struct Case {
    int accuracy;
    float from;
    double at_edge;
  } cases[] = {{0, 0.0f, 0.0},
               {0, -0.0f, 0.0},
               {1, 0.0f, 0.5 * std::sin(2 * 3.14159265358979323846 * step)},
               {1, -0.0f, 0.5 * std::sin(2 * 3.14159265358979323846 * step)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accuracy << " from " << c.from);
    Instance& m = activeOscillator(3, kSine, "sync");
    m.setInt(kSyncAccuracy, c.accuracy);
    audio(m, kSync, c.from);  // the last Sync value before the stream: 0 V too
    host.run(host.blockSize());
    const int edge = host.clock() + 2;
    const float from = c.from;
    m.setAudio(kSync, [edge, from](int clock) { return clock < edge ? from : 0.5f; });
    m.sendStatus(kSync, PS_STREAMING);
    host.run(host.blockSize());
    for (int v = 0; v < 3; ++v) {
      const std::vector<float>& out = *m.audioBuffer(kOut1 + v);
      EXPECT_GT(std::fabs(out[0]), 1e-3f) << v;  // still running
      EXPECT_GT(std::fabs(out[1]), 1e-3f) << v;
      EXPECT_NEAR(out[2], c.at_edge, 2e-5) << v;
    }
    host.close(m);
  }
}

TEST_F(Oscillator, StaticSyncResetsOnARisingReportOnly) {
  Instance& m = activeOscillator(1);
  host.run(100);  // phase somewhere mid-cycle
  audio(m, kSync, 0.2f);  // from -1.0: rising
  host.run(host.blockSize());
  const float first = (*m.audioBuffer(kOut1))[0];
  EXPECT_NEAR(first, 0.0f, 1e-6);
  host.run(30);
  audio(m, kSync, 0.5f);  // 0.2 to 0.5: no edge
  host.run(host.blockSize());
  EXPECT_GT(std::fabs((*m.audioBuffer(kOut1))[0]), 0.01f);
}

TEST_F(Oscillator, HoldRepeatsTheLastValueOfEveryOutput) {
  Instance& m = activeOscillator(3);
  host.run(host.blockSize() + 10);
  std::vector<float> last(3);
  for (int v = 0; v < 3; ++v) last[v] = m.audioBuffer(kOut1 + v)->back();
  m.clearOutputs();
  m.setInt(kHold, 1);
  host.run(3 * host.blockSize());
  for (int v = 0; v < 3; ++v)
    for (float x : *m.audioBuffer(kOut1 + v)) ASSERT_EQ(x, last[v]) << v;
  for (const StatusOutput& o : m.statusOutputs()) EXPECT_EQ(o.status, PS_ONE_CHANGE);
  EXPECT_TRUE(m.asleep());
  // Pitch and Unison reports leave the held state alone.
  m.setInt(kUnison, 7);
  audio(m, kPitch, 0.3f);
  host.run(host.blockSize());
  for (int v = 0; v < 3; ++v) EXPECT_EQ(m.audioBuffer(kOut1 + v)->back(), last[v]);
  m.setInt(kHold, 0);
  host.run(host.blockSize());
  EXPECT_GT(peak(*m.audioBuffer(kOut1 + 6)), 0.1f);
}

TEST_F(Oscillator, HoldSwitchedOnWithinABlockHoldsTheSampleBeforeIt) {
  // HOLD reported 30 samples into a block: every output keeps sample 29 of
  // that block, for the rest of it and the blocks after.
  Instance& m = activeOscillator(3);
  host.run(host.blockSize() + 7);
  // The host writes the variable and reports it at its clock.
  DspPin& hold = *m.pin(kHold);
  hold.word = 1;
  writeBoundWord(hold.datatype, hold.bound, 1);
  const int at = 30;
  m.sendStatus(kHold, PS_ONE_CHANGE, host.clock() + at);
  m.setRecording(true);
  host.run(3 * host.blockSize());
  for (int v = 0; v < kVoices; ++v) {
    const std::vector<float>& x = *m.recorded(kOut1 + v);
    const float before = x[at - 1];
    if (v < 3) {
      EXPECT_NE(before, x[at - 2]) << v;  // still moving up to the switch
    }
    for (size_t j = at; j < x.size(); ++j) ASSERT_EQ(x[j], before) << v << " at " << j;
  }
}

TEST_F(Oscillator, PulseWidthsShapeThePulseForms) {
  // Three undetuned voices on Pulse:Saw: width 0 is silent, 1.125 plays as
  // 0.125, and 0.5 makes the saw a square: two levels, half a cycle each.
  Instance& m = activeOscillator(3, kPulseSaw);
  audio(m, kDetune, 0.0f);
  audio(m, kPulseWidth1, 0.0f);
  audio(m, kPulseWidth1 + 1, 0.125f);
  audio(m, kPulseWidth1 + 2, 1.125f);
  audio(m, kSync, 1.0f);  // a rising static Sync: all phases back to 0
  host.run(host.blockSize());
  m.setRecording(true);
  host.run(4096);
  EXPECT_EQ(peak(*m.recorded(kOut1)), 0.0f);
  EXPECT_GT(peak(*m.recorded(kOut1 + 1)), 0.1f);
  EXPECT_EQ(*m.recorded(kOut1 + 1), *m.recorded(kOut1 + 2));
  audio(m, kPulseWidth1, 0.5f);
  host.run(host.blockSize());
  const std::vector<float> square = record(m, kOut1, 4096);
  int high = 0, low = 0;
  const float level = peak(square);
  for (float v : square) {
    high += v > 0.8f * level;
    low += v < -0.8f * level;
  }
  EXPECT_GT(high, 1800);
  EXPECT_GT(low, 1800);
}

TEST_F(Oscillator, DriftMovesThePitchWithinItsDepth) {
  Instance& m = activeOscillator(1);
  set(m, kDriftRate, 0);  // 1/100 s: a new target every block
  audio(m, kDriftDepth, 1.0f);
  host.run(host.blockSize());
  m.setRecording(true);
  host.run(44100);
  const double hz = zeroCrossingHz(*m.recorded(kOut1), kRate);
  EXPECT_NE(hz, 0.0);
  EXPECT_NEAR(hz / (440.0 * 1.001), 1.0, 0.015);
  // Depth reported as 0.0 switches drift off and returns to the pitch.
  audio(m, kDriftDepth, 0.0f);
  host.run(host.blockSize());
  m.clearOutputs();
  const std::vector<float> x = record(m, kOut1, 44100);
  EXPECT_NEAR(zeroCrossingHz(x, kRate), 440.0 * 1.001, 0.002);
}

TEST_F(Oscillator, DriftDepthToZeroAndBackRestartsTheFactorAtOne) {
  // A target every block takes the factor away from 1 at once; 40 s
  // between targets then keeps it there. Depth 0 and back: the factor
  // starts again from 1 and creeps toward the target (1/1722 of the way
  // per block), so the voice plays within 0.1 % of its pitch.
  host.setBlockSize(1024);
  Instance& m = activeOscillator(1);
  audio(m, kDetune, 0.0f);
  set(m, kDriftRate, 0);  // 1/100 s
  audio(m, kDriftDepth, 1.0f);
  host.run(1024);
  set(m, kDriftRate, 14);  // 40 s
  host.run(1024);
  const double drifted = zeroCrossingHz(record(m, kOut1, 44100), kRate) / 440.0;
  ASSERT_GT(std::fabs(drifted - 1.0), 0.002);  // the case needs a factor away from 1
  audio(m, kDriftDepth, 0.0f);
  host.run(1024);
  audio(m, kDriftDepth, 1.0f);
  EXPECT_NEAR(zeroCrossingHz(record(m, kOut1, 44100), kRate) / 440.0, 1.0, 0.001);
}

TEST_F(Oscillator, DriftFollowsTheLibrarySequenceBlockByBlock) {
  // Drift Rate 1/100 s is shorter than a 1024-sample block: a new target
  // every block, reached within it. Depth 10 V scales the sequence by 1.
  host.setBlockSize(1024);
  Instance& m = host.addOpen(library, "osc");
  m.setInt(kUnison, 1);
  m.setInt(kWaveform1, kSine);
  m.setAudio(kDetune, 0.0f);
  m.setInt(kDriftRate, 0);
  m.setAudio(kDriftDepth, 1.0f);
  m.setInt(kActive, 1);
  m.announceInputs();
  const std::vector<float> x = record(m, kOut1, 6 * 1024);
  uint32_t state = dsp::kDriftSeed;
  for (int block = 0; block < 6; ++block) {
    const double expected = 440.0 * (1.0 + dsp::driftRandom(state));
    const std::vector<float> one(x.begin() + block * 1024, x.begin() + (block + 1) * 1024);
    EXPECT_NEAR(zeroCrossingHz(one, kRate) / expected, 1.0, 2e-5) << "block " << block;
  }
}

TEST_F(Oscillator, DriftKeepsGoingAcrossTheClockWrap) {
  // Drift targets every 441 samples (1/100 s); the target drawn at -446 is
  // due at -5, which no block start before the wrap reaches.
  Instance& m = activeOscillator(1);
  host.setClock(-446);
  set(m, kDriftRate, 0);
  audio(m, kDriftDepth, 2.0f, PS_STREAMING);
  host.run(446 + 64);
  double lowest = 1e9, highest = 0;
  for (int window = 0; window < 6; ++window) {
    const double hz = zeroCrossingHz(record(m, kOut1, 4410), kRate);
    lowest = std::fmin(lowest, hz);
    highest = std::fmax(highest, hz);
  }
  EXPECT_GT(highest / lowest, 1.001);  // still drifting
  EXPECT_LT(highest / lowest, 1.07);   // within +-3 % of the pitch
}

TEST_F(Oscillator, DriftStartsAtOnceWhenOpenedPastHalfTheClock) {
  // A host that has run for more than 2^31 samples before this instance
  // opens, and never reports Drift Rate: the first target is still due at
  // the first block, not 2^31 samples later.
  host.setClock(-1000000);
  Instance& m = host.addOpen(library, "late");
  m.setInt(kUnison, 1);
  m.setInt(kActive, 1);
  audio(m, kDriftDepth, 2.0f, PS_STREAMING);
  double lowest = 1e9, highest = 0;
  for (int window = 0; window < 8; ++window) {
    const double hz = zeroCrossingHz(record(m, kOut1, 22050), kRate);
    lowest = std::fmin(lowest, hz);
    highest = std::fmax(highest, hz);
  }
  EXPECT_GT(highest / lowest, 1.001);
  EXPECT_LT(highest / lowest, 1.07);
}

// A patch that exercises every table kind, pulse widths, drift, detune,
// stretch and High sync, hashed to the bit: the .so and the .dll must give
// the same value.
TEST_F(Oscillator, OutputsAreTheSameBitsInEveryBuild) {
  Instance& m = host.addOpen(library, "osc");
  m.setInt(kUnison, 7);
  for (int v = 0; v < kVoices; ++v) m.setInt(kWaveform1 + v, 3 * v);  // 0, 3, ..., 18
  for (int v = 0; v < kVoices; ++v) m.setInt(kHarmonics1 + v, 40 * v);
  m.setAudio(kPitch, [](int clock) { return 0.4f + 0.1f * static_cast<float>(clock % 5000) / 5000; });
  m.setAudio(kSync, [](int clock) { return clock % 777 < 300 ? -0.3f : 0.7f; });
  m.setAudio(kDriftDepth, 0.5f);
  m.setAudio(kStretch, 0.37f);
  for (int v = 0; v < kVoices; ++v) m.setAudio(kPulseWidth1 + v, 0.1f * v + 0.05f);
  m.setInt(kDriftRate, 1);
  m.setInt(kActive, 1);
  m.announceInputs(PS_STREAMING);
  m.setRecording(true);
  host.run(20000);
  EXPECT_EQ(recordedHash(m), 1490005498u);
}

// Every Unison count under each sync kind and pitch mode, on a mix of
// sine, plain and pulse voices, with streaming detune, stretch and widths,
// a blocksize that is no power of two and a voice without a width buffer:
// hashed to the bit, so a faster renderer must play exactly what this one
// plays, on both builds.
TEST_F(Oscillator, EveryUnisonCountAndSyncKindKeepsItsBits) {
  struct Case {
    int unison, sync_accuracy, pitch_mode;  // sync_accuracy -1: Sync static
    float pitch;
    uint32_t hash;
  };
  const Case cases[] = {
      {1, -1, 0, 0.45f, 3357477162u},
      {2, -1, 0, 0.52f, 1483541065u},
      {3, -1, 0, 0.31f, 3817552066u},
      {4, -1, 1, 0.7f, 1032213757u},
      {5, -1, 2, 311.0f, 193736585u},
      {6, -1, 0, 0.6f, 1576191345u},
      {7, -1, 0, 0.45f, 3452530119u},
      {1, 0, 0, 0.45f, 224436728u},
      {3, 0, 0, 0.45f, 1620379126u},
      {7, 0, 0, 0.45f, 1726420212u},
      {1, 1, 0, 0.45f, 688012100u},
      {2, 1, 1, 0.5f, 2960973007u},
      {3, 1, 0, 0.45f, 3523555718u},
      {5, 1, 2, -440.0f, 3971520530u},
      {7, 1, 0, 0.45f, 3813783716u},
      {7, 1, 1, 1.2f, 1582614665u},
  };
  const int waveforms[kVoices] = {kSine, kSaw, kPulseSaw, kSquare, kPulseCluster2, kOctava, 15};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unison " << c.unison << " sync " << c.sync_accuracy
                                    << " mode " << c.pitch_mode);
    Host h;
    h.setHandler(Side::Audio, HR_SHARED_BLOCK, &answerFromProcessBlocks);
    h.setSampleRate(kRate);
    h.setBlockSize(100);
    Instance& m = h.addOpen(library, "osc");
    m.setInt(kUnison, c.unison);
    m.setInt(kPitchMode, c.pitch_mode);
    for (int v = 0; v < kVoices; ++v) m.setInt(kWaveform1 + v, waveforms[(v + c.unison) % kVoices]);
    for (int v = 0; v < kVoices; ++v) m.setInt(kHarmonics1 + v, 255 - 30 * v);
    const float pitch = c.pitch;
    m.setAudio(kPitch, [pitch](int clock) { return pitch * (1.0f + 0.02f * static_cast<float>(clock % 700) / 700); });
    m.setAudio(kDetune, [](int clock) { return 0.05f + 0.1f * static_cast<float>(clock % 333) / 333; });
    m.setAudio(kStretch, [](int clock) { return 0.3f - 0.2f * static_cast<float>(clock % 250) / 250; });
    m.setAudio(kSync, [](int clock) { return clock % 157 < 60 ? -0.4f : (clock % 157 < 61 ? 0.0f : 0.9f); });
    for (int v = 0; v < kVoices; ++v)
      m.setAudio(kPulseWidth1 + v, [v](int clock) { return 0.13f * v + 0.001f * static_cast<float>(clock % 97); });
    m.setInt(kSyncAccuracy, c.sync_accuracy < 0 ? 1 : c.sync_accuracy);
    m.setInt(kActive, 1);
    m.announceInputs(PS_STREAMING);
    if (c.sync_accuracy < 0) m.sendStatus(kSync, PS_ONE_CHANGE);
    h.run(300);
    // From here on the fourth voice's pulse has no width buffer.
    *static_cast<float**>(m.descriptions()[kPulseWidth1 + 3].bound_variable) = nullptr;
    m.setRecording(true);
    h.run(3000);
    EXPECT_EQ(recordedHash(m), c.hash);
  }
}

// Every audio input, held at each value a wire may carry, streaming and
// reported static, under every pitch mode and both sync kinds: no fault,
// and once the inputs are sane again every voice sounds, finite.
TEST_F(Oscillator, InputsThatAreNotNumbersNeverStopTheVoices) {
  const int audio_pins[] = {kPitch, kPitchRef, kDriftDepth, kDetune, kStretch, kSync, kFreqLimit,
                            kPulseWidth1, kPulseWidth1 + 3, kPulseWidth1 + 6};
  const float bad[] = {kNaN, kInf, -kInf, 3.4e38f, -3.4e38f, 1e-45f};
  for (int mode = 0; mode < 3; ++mode) {
    for (int sync_accuracy = 0; sync_accuracy < 2; ++sync_accuracy) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " sync " << sync_accuracy);
      Host h;
      h.setHandler(Side::Audio, HR_SHARED_BLOCK, &answerFromProcessBlocks);
      Instance& m = h.addOpen(library, "osc");
      m.setInt(kUnison, 7);
      for (int v = 0; v < kVoices; ++v) m.setInt(kWaveform1 + v, v % 2 ? kPulseSaw + v : kSaw + v);
      m.setInt(kPitchMode, mode);
      m.setInt(kSyncAccuracy, sync_accuracy);
      m.setInt(kLimitSystem, 1 + mode % 2);
      const float sane_pitch = mode == 0 ? 0.5f : (mode == 1 ? 0.044f : 44.0f);
      m.setAudio(kPitch, sane_pitch);
      m.setAudio(kPitchRef, sane_pitch);
      m.setAudio(kDriftDepth, 0.1f);
      m.setAudio(kSync, [](int clock) { return clock % 100 < 50 ? -1.0f : 1.0f; });
      m.setInt(kActive, 1);
      m.announceInputs(PS_STREAMING);
      h.run(256);
      for (int pin : audio_pins) {
        for (float value : bad) {
          for (int status : {PS_STREAMING, PS_ONE_CHANGE}) {
            m.setAudio(pin, value);
            m.sendStatus(pin, status);
            h.run(96);
          }
        }
        // Back to normal: the streaming sync generator, sane values.
        m.announceInputs(PS_STREAMING);
        if (pin == kSync) m.setAudio(kSync, [](int clock) { return clock % 100 < 50 ? -1.0f : 1.0f; });
        else if (pin == kPitch || pin == kPitchRef) m.setAudio(pin, sane_pitch);
        else if (pin == kDriftDepth) m.setAudio(pin, 0.1f);
        else if (pin == kFreqLimit) m.setAudio(pin, 2000.0f);
        else if (pin == kDetune || pin == kStretch) m.setAudio(pin, 0.1f);
        else m.setAudio(pin, 0.5f);
        m.sendStatus(pin, PS_STREAMING);
        h.run(4096);
        for (int v = 0; v < kVoices; ++v) {
          const std::vector<float>& out = *m.audioBuffer(kOut1 + v);
          ASSERT_TRUE(allFinite(out)) << "pin " << pin << " voice " << v;
          ASSERT_GT(peak(out), 0.01f) << "pin " << pin << " voice " << v;
        }
      }
      EXPECT_TRUE(m.faults().empty());
    }
  }
}

TEST_F(Oscillator, PinsWithoutBuffersAreReadAsZeroAndNotWritten) {
  // A host may give an unconnected pin no buffer: its bound variable stays null.
  Instance& m = activeOscillator(7, kPulseSaw);
  m.setAudio(kSync, [](int clock) { return clock % 100 < 50 ? -1.0f : 1.0f; });
  m.sendStatus(kSync, PS_STREAMING);
  m.setAudio(kDriftDepth, 0.1f);
  m.sendStatus(kDriftDepth, PS_STREAMING);
  m.setInt(kLimitSystem, 2);
  host.run(host.blockSize());
  for (int pin : {+kPitch, +kPitchRef, +kDriftDepth, +kDetune, +kStretch, +kSync, kPulseWidth1 + 1, kOut1 + 2})
    *static_cast<float**>(m.descriptions()[pin].bound_variable) = nullptr;
  host.run(4 * host.blockSize());
  EXPECT_TRUE(allFinite(*m.audioBuffer(kOut1)));
  EXPECT_EQ(peak(*m.audioBuffer(kOut1 + 1)), 0.0f);  // a pulse without a width
  m.setInt(kHold, 1);
  host.run(2 * host.blockSize());
  m.setInt(kActive, 0);
  host.run(2 * host.blockSize());
  EXPECT_TRUE(m.faults().empty());
}

TEST_F(Oscillator, AnyReportOnAnyPinInAnyOrderIsSurvived) {
  // Random reports: choice pins with any 16-bit value, audio pins with
  // values from ordinary to absurd, streaming or not, at random clocks.
  Instance& m = activeOscillator(7, kSaw);
  const float values[] = {0.0f, -0.0f, 0.5f, -0.5f, 0.05f, 2000.0f, 123.45f, 3.0f, -3.0f,
                          kNaN, kInf, -kInf, 1e-45f, 3.4e38f, -1e20f};
  const int choice_pins[] = {kDriftRate, kUnison, kWaveform1, kWaveform1 + 4, kHarmonics1 + 2,
                             kWaveQuality, kLimitSystem, kPitchMode, kPitchModAccuracy,
                             kSyncAccuracy, kHold, kActive};
  const int audio_pins[] = {kPitch, kPitchRef, kDriftDepth, kDetune, kStretch, kSync, kFreqLimit,
                            kPulseWidth1, kPulseWidth1 + 5};
  uint32_t x = 12345;
  auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  for (int i = 0; i < 1500; ++i) {
    if (next() % 2) {
      const int pin = choice_pins[next() % std::size(choice_pins)];
      const int value = static_cast<int16_t>(next() >> 16);
      m.setInt(pin, next() % 3 ? value % 24 : value);
    } else {
      const int pin = audio_pins[next() % std::size(audio_pins)];
      m.setAudio(pin, values[next() % std::size(values)]);
      m.sendStatus(pin, next() % 2 ? PS_STREAMING : PS_ONE_CHANGE);
    }
    host.run(1 + static_cast<int>(next() % 100));
  }
  EXPECT_TRUE(m.faults().empty());
  // Sane again: every voice sounds. A finite but absurd drift target
  // (depth -1e20) glides back only over a drift interval; a static depth of
  // 0 resets the factor at once.
  m.setAudio(kDriftDepth, 0.0f);
  m.sendStatus(kDriftDepth, PS_ONE_CHANGE);
  host.run(64);
  m.setInt(kHold, 0);
  m.setInt(kActive, 1);
  m.setInt(kUnison, 7);
  m.setInt(kPitchMode, 0);
  for (int v = 0; v < kVoices; ++v) m.setInt(kWaveform1 + v, kSaw);
  for (int v = 0; v < kVoices; ++v) m.setInt(kHarmonics1 + v, 255);
  for (int pin : audio_pins) m.setAudio(pin, pin == kFreqLimit ? 2000.0f : 0.1f);
  m.setAudio(kPitch, 0.5f);
  m.setAudio(kDriftDepth, 0.0f);
  m.announceInputs();
  host.run(2048);
  for (int v = 0; v < kVoices; ++v) {
    EXPECT_TRUE(allFinite(*m.audioBuffer(kOut1 + v))) << v;
    EXPECT_GT(peak(*m.audioBuffer(kOut1 + v)), 0.1f) << v;
  }
}

TEST_F(Oscillator, BlockSizeAndRateOfZeroDivideNothing) {
  for (float rate : {0.0f, -44100.0f, kNaN}) {
    Host h;
    h.setHandler(Side::Audio, HR_SHARED_BLOCK, &answerFromProcessBlocks);
    h.setSampleRate(rate);
    Instance& m = h.addOpen(library, "osc");
    m.audioCommand(MC_BLOCK_SIZE, 0, 0);
    m.audioCommand(MC_OPEN);
    m.setInt(kDriftRate, 4);
    m.setInt(kActive, 1);
    m.announceInputs();
    h.run(256);
    EXPECT_TRUE(allFinite(*m.audioBuffer(kOut1))) << rate;
  }
}

}  // namespace
}  // namespace osc_test
