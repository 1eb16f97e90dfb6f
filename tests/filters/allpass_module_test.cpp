// The allpass filter through the test host: silent inputs, streaming,
// the response, bad samples and the history across a silent stretch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <complex>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "bit_hash.h"
#include "testhost/host.h"

namespace {

using namespace testhost;

// The values are pin indices, so their order must be that of the module's pin descriptions, which
// the first test below checks.
enum Pin { kInput, kPitch, kRes, kOutput };

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kPi = 3.14159265358979323846;

class AllpassModuleTest : public ::testing::Test {
 protected:
  static constexpr int kBlock = 64;

  void SetUp() override {
    ASSERT_TRUE(library.loaded()) << library.error();
    // Block size and recording are set before an instance is added, so a recording holds its
    // instance's output from the first block on.
    host.setBlockSize(kBlock);
    host.setRecording(true);
  }

  // Input streaming from the generator; Pitch and Res constant.
  Instance& streaming(const std::string& name, AudioGenerator input, float pitch, float res) {
    Instance& m = host.addOpen(library, name);
    m.setAudio(kInput, std::move(input));
    m.setAudio(kPitch, pitch);
    m.setAudio(kRes, res);
    m.announceInputs();
    // The status for Input comes after announceInputs, so streaming is the last word the module
    // gets about that pin. Pitch and Res stay as announced.
    m.sendStatus(kInput, PS_STREAMING);
    return m;
  }

  // The clock is the host's, not the instance's: an instance added after one block of 64 samples
  // needs impulseAt(64) to get the impulse in its first sample.
  static AudioGenerator impulseAt(int clock) {
    return [clock](int c) { return c == clock ? 1.0f : 0.0f; };
  }
  // Returns a reference to a recording that grows with each run, so a test that needs an earlier
  // state must copy it.
  static const std::vector<float>& output(const Instance& m) { return *m.recorded(kOutput); }
  static std::vector<int> outputStatuses(const Instance& m) {
    std::vector<int> s;
    for (const StatusOutput& o : m.statusOutputs())
      if (o.pin == kOutput) s.push_back(o.status);
    return s;
  }

  // Declared before host and therefore destroyed after it, so the module's code stays loaded while
  // the host takes its instances down.
  Library library{ALLPASS_FILTER_LIBRARY};
  Host host;
};

TEST_F(AllpassModuleTest, FourAudioPinsWithTheirDefaults) {
  struct Expected {
    const char* label;
    int direction;
    const char* initial;
  } pins[] = {{"Input", DR_INPUT, "0"}, {"Pitch", DR_INPUT, "5"}, {"Res", DR_INPUT, "5"},
              {"Output", DR_OUT, "0"}};
  Instance& m = host.addOpen(library);
  EXPECT_FALSE(m.hasGui());
  // An ASSERT, because the loop below indexes the descriptions by the length of the expected list.
  ASSERT_EQ(m.descriptions().size(), std::size(pins));
  for (size_t i = 0; i < std::size(pins); ++i) {
    const PinDescription& d = m.descriptions()[i];
    EXPECT_EQ(d.label, pins[i].label) << i;
    EXPECT_EQ(d.direction, pins[i].direction) << i;
    EXPECT_EQ(d.datatype, DT_FSAMPLE) << i;
    EXPECT_EQ(d.initial_value, pins[i].initial) << i;
    EXPECT_EQ(d.type_hint, "") << i;
    EXPECT_EQ(d.flags, 0) << i;
  }
}

TEST_F(AllpassModuleTest, StaticInputsGiveOneBlockOfZerosThenOneChangeAndSleep) {
  Instance& m = host.addOpen(library);
  m.setAudio(kInput, 0.7f);  // a constant is not passed through
  m.announceInputs();
  // Two halves of 32 samples make one block size of 64: after the first the module must still be
  // awake, after the second it may sleep.
  host.run(kBlock / 2);
  EXPECT_FALSE(m.asleep());
  host.run(kBlock / 2);
  EXPECT_TRUE(m.asleep());
  for (float v : output(m)) EXPECT_EQ(v, 0.0f);
  const std::vector<int> s = outputStatuses(m);
  ASSERT_FALSE(s.empty());
  for (int status : s) EXPECT_EQ(status, PS_ONE_CHANGE);
}

TEST_F(AllpassModuleTest, AStreamingInputIsAnnouncedAndItsImpulseResponseIsFlat) {
  Instance& m = streaming("main", impulseAt(0), 0.5f, 0.5f);
  constexpr int kLength = 1 << 14;
  host.run(kLength);
  EXPECT_EQ(outputStatuses(m).back(), PS_STREAMING);
  EXPECT_FALSE(m.asleep());
  const std::vector<float>& h = output(m);
  ASSERT_EQ(h.size(), static_cast<size_t>(kLength));
  // Steps from 20 Hz by a factor of 1.5 up to about 19705 Hz, 18 frequencies in all. An allpass
  // changes only the phase, so the magnitude must be 1 at each of them.
  for (double hz = 20.0; hz <= 20000.0; hz *= 1.5) {
    const double w = 2 * kPi * hz / 44100.0;
    std::complex<double> sum = 0.0;
    // Sums h[n] · e^(−jωn), the frequency response at ω. The 16384 samples must be long enough for
    // the ringing to die out, or the cut would show as an error in the magnitude.
    for (int n = 0; n < kLength; ++n) sum += double(h[n]) * std::polar(1.0, -w * n);
    EXPECT_NEAR(std::abs(sum), 1.0, 1e-6) << hz;
  }
}

TEST_F(AllpassModuleTest, PitchAndResAtZeroFromTheStartComputeTheirOwnCoefficients) {
  // 13.75 Hz and Q 0.4513, not the 1000 Hz and Q 3 of the open: the first
  // output sample of an impulse is b0 = (1 − α) / (1 + α).
  Instance& m = streaming("main", impulseAt(0), 0.0f, 0.0f);
  host.run(kBlock);
  const double s = 2 * kPi * 13.75 / 44100.0;  // the sine table is linear this low
  const double alpha = s / (2 * 0.45127109637602414);
  // With these figures s is about 0.001959 and α about 0.002171, so the first sample is about
  // 0.99567. Coefficients left over from the open would give another value.
  EXPECT_NEAR(output(m)[0], (1 - alpha) / (1 + alpha), 1e-6);
}

TEST_F(AllpassModuleTest, BadInputSamplesDoNotSilenceTheFilter) {
  auto spoiled = [](int c) {
    if (c == 100) return kNaN;
    if (c == 101) return kInf;
    if (c == 102) return -kInf;
    return c == 200 ? 1.0f : 0.0f;
  };
  // The bad samples at 100 to 102 come well before the impulse at 200. One NaN kept in the
  // filter's history would turn the later output into NaN, so from 200 on both instances must
  // agree.
  Instance& bad = streaming("bad", spoiled, 0.5f, 0.5f);
  Instance& clean = streaming("clean", impulseAt(200), 0.5f, 0.5f);
  host.run(8 * kBlock);
  const std::vector<float>& b = output(bad);
  const std::vector<float>& c = output(clean);
  for (size_t n = 0; n < b.size(); ++n) ASSERT_TRUE(std::isfinite(b[n])) << n;
  for (size_t n = 200; n < b.size(); ++n) EXPECT_NEAR(b[n], c[n], 1e-6) << n;
  // Makes sure that the comparison above was not between two silent outputs.
  EXPECT_GT(std::fabs(b[201]), 0.01f);
}

TEST_F(AllpassModuleTest, NonFinitePitchAndResStillFilter) {
  const float bad[] = {kNaN, kInf, -kInf, 1e30f, -1e30f};
  for (float v : bad) {
    for (int pin : {kPitch, kRes}) {
      // A fresh host for each value and pin, so no filter history carries over from one case to
      // the next.
      Host h;
      h.setBlockSize(kBlock);
      h.setRecording(true);
      Instance& m = h.addOpen(library);
      m.setAudio(kInput, [](int c) { return c % 7 == 0 ? 0.5f : -0.25f; });
      m.setAudio(kPitch, pin == kPitch ? v : 0.5f);
      m.setAudio(kRes, pin == kRes ? v : 0.5f);
      m.announceInputs();
      m.sendStatus(pin, PS_STREAMING);
      h.run(4 * kBlock);
      const std::vector<float>& out = *m.recorded(kOutput);
      float peak = 0.0f;
      for (float x : out) {
        ASSERT_TRUE(std::isfinite(x)) << v << " on pin " << pin;
        peak = std::max(peak, std::fabs(x));
      }
      // The lower bound rules out a filter that went silent, the upper one a filter that blew up,
      // since the input never exceeds 0.5.
      EXPECT_GT(peak, 0.1f) << v << " on pin " << pin;
      EXPECT_LT(peak, 4.0f) << v << " on pin " << pin;
    }
  }
}

TEST_F(AllpassModuleTest, TheHistoryOutlastsASilentStretch) {
  // Both ring from an impulse; one falls silent for three blocks, then
  // streams zeros again and goes on from where it stopped.
  Instance& paused = streaming("paused", impulseAt(50), 0.5f, 0.8f);
  Instance& steady = streaming("steady", impulseAt(50), 0.5f, 0.8f);
  host.run(kBlock);
  paused.sendStatus(kInput, PS_ONE_CHANGE);
  host.run(3 * kBlock);
  EXPECT_TRUE(paused.asleep());
  paused.sendStatus(kInput, PS_STREAMING);
  host.run(kBlock);
  const std::vector<float>& p = output(paused);
  const std::vector<float>& s = output(steady);
  // The paused filter rang for samples 0 to 63 and was silent for 64 to 255, so its sample 256 + k
  // must equal sample 64 + k of the steady one, bit for bit.
  for (int k = 0; k < kBlock; ++k) EXPECT_EQ(p[4 * kBlock + k], s[kBlock + k]) << k;
  EXPECT_GT(std::fabs(p[4 * kBlock]), 1e-3f);
}

TEST_F(AllpassModuleTest, InstancesFilterOnTheirOwnAndOutliveEachOther) {
  Instance& low = streaming("low", impulseAt(0), 0.3f, 0.5f);
  Instance& high = streaming("high", impulseAt(0), 0.8f, 0.5f);
  host.run(kBlock);
  // A copy, since the recording of low goes on growing and low is closed before the test ends.
  const std::vector<float> low_first = output(low);
  EXPECT_NE(low_first[1], output(high)[1]);
  host.close(high);
  Instance& again = streaming("again", impulseAt(kBlock), 0.3f, 0.5f);
  host.run(kBlock);
  // Its recording starts with its first block, where its impulse is.
  const std::vector<float>& a = output(again);
  for (int k = 0; k < kBlock; ++k) EXPECT_EQ(a[k], low_first[k]) << k;
  host.close(low);
  host.run(kBlock);
  // One block before low was closed and one after it: 128 samples, so again went on running.
  EXPECT_EQ(output(again).size(), static_cast<size_t>(2 * kBlock));
}

}  // namespace

namespace {

// The same bits in the .so and the .dll, through a sweep of Pitch and Res.
TEST_F(AllpassModuleTest, BothBuildsFilterToTheSameBits) {
  uint32_t noise = 12345u;
  std::vector<float> input(1 << 14);
  for (float& x : input) {
    // Unsigned overflow wraps by definition, so the sequence is the same in both builds. Read as a
    // signed number and divided by 2^31, it gives samples from -1 to 1.
    noise = noise * 1664525u + 1013904223u;
    x = static_cast<float>(static_cast<int32_t>(noise)) * (1.0f / 2147483648.0f);
  }
  Instance& m = host.addOpen(library);
  m.setAudio(kInput, [&](int c) { return input[static_cast<size_t>(c) % input.size()]; });
  // Pitch sweeps from -0.3 to about 1.17 and Res from 0 to about 1.12, so both also leave the
  // range from 0 to 1.
  m.setAudio(kPitch, [](int c) { return -0.3f + 0.00009f * static_cast<float>(c % 16384); });
  m.setAudio(kRes, [](int c) { return 0.00007f * static_cast<float>(c % 16000); });
  m.announceInputs();
  m.sendStatus(kInput, PS_STREAMING);
  m.sendStatus(kPitch, PS_STREAMING);
  m.sendStatus(kRes, PS_STREAMING);
  host.run(1 << 14);
  const std::vector<float>& out = output(m);
  // The hash covers the bytes of the samples, four per float, so even a change in rounding shows.
  // An intended change to the arithmetic needs a new constant here.
  EXPECT_EQ(bitHash(kBitHashStart, out.data(), out.size() * 4), 602777048u);
}

// A host that gives no sensible rate gets no crash and no table read
// outside (the sanitizers watch); the output stays finite.
TEST_F(AllpassModuleTest, RunsAtARateThatIsNoRate) {
  for (float rate : {0.0f, -44100.0f, kNaN, kInf, 1e30f}) {
    Host h;
    // Set before addOpen, so the module already meets the odd rate when it opens.
    h.setSampleRate(rate);
    h.setBlockSize(kBlock);
    h.setRecording(true);
    Instance& m = h.addOpen(library);
    m.setAudio(kInput, [](int c) { return c % 5 == 0 ? 0.5f : -0.1f; });
    m.setAudio(kPitch, [](int c) { return 0.001f * static_cast<float>(c % 900); });
    m.announceInputs();
    m.sendStatus(kInput, PS_STREAMING);
    m.sendStatus(kPitch, PS_STREAMING);
    h.run(4 * kBlock);
    for (float v : *m.recorded(kOutput)) ASSERT_TRUE(std::isfinite(v)) << rate;
  }
}

}  // namespace

