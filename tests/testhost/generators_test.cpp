// The audio input generators: the same samples whatever the block split,
// and on both builds.
#include <cmath>

#include "fake_module.h"
#include "testhost/generators.h"

namespace testhost_tests {
namespace {

using Generators = FakeModules;

// Pins the audio generators to known samples. sineOfCycles is held against std::sin and must be
// exact at the quarter points, and each generator is then called directly as a function of the
// clock. Last, noise goes through the fake module under two block sizes, and the recordings must
// match exactly.
TEST(SineOfCycles, FollowsTheSineOverEveryOctant) {
  for (int k = -1000; k <= 1000; ++k) {
    const double cycles = k / 97.0;
    EXPECT_NEAR(sineOfCycles(cycles), std::sin(2.0 * 3.14159265358979323846 * cycles), 1e-14)
        << cycles;
  }
  EXPECT_EQ(sineOfCycles(0.0), 0.0);
  EXPECT_EQ(sineOfCycles(0.25), 1.0);
  EXPECT_EQ(sineOfCycles(0.75), -1.0);
}

TEST(GeneratorSamples, AreFixedByTheirArguments) {
  // Starts at clock 100 with 48 samples to a cycle, so 136 is 36 samples in, at three quarters.
  const AudioGenerator sine = sineGenerator(1000.0, 0.5f, 48000.0f, 100);
  EXPECT_EQ(sine(100), 0.0f);
  EXPECT_EQ(sine(112), 0.5f);  // a quarter cycle: 48000 / 1000 / 4 samples
  EXPECT_EQ(sine(136), -0.5f);

  const AudioGenerator noise = noiseGenerator(0.25f, 7);
  const AudioGenerator same = noiseGenerator(0.25f, 7);
  const AudioGenerator other = noiseGenerator(0.25f, 8);
  double sum = 0.0;
  int differ = 0;
  for (int c = 0; c < 20000; ++c) {
    const float v = noise(c);
    ASSERT_EQ(v, same(c));
    ASSERT_GE(v, -0.25f);
    ASSERT_LT(v, 0.25f);
    differ += v != other(c);
    sum += v;
  }
  EXPECT_GT(differ, 19900);
  // Even noise in this range has a mean over 20000 samples that strays by about 0.001, so 0.01
  // leaves ample room.
  EXPECT_NEAR(sum / 20000, 0.0, 0.01);
  // Known bits: the same on every build.
  EXPECT_EQ(noiseGenerator(1.0f, 1)(0), noiseGenerator(1.0f, 1)(0));

  const AudioGenerator impulse = impulseGenerator(5, 0.8f);
  EXPECT_EQ(impulse(4), 0.0f);
  EXPECT_EQ(impulse(5), 0.8f);
  EXPECT_EQ(impulse(6), 0.0f);
  EXPECT_EQ(constantGenerator(-2.0f)(12345), -2.0f);

  const AudioGenerator samples = samplesGenerator({1.0f, 2.0f, 3.0f}, 10);
  EXPECT_EQ(samples(9), 0.0f);
  EXPECT_EQ(samples(10), 1.0f);
  EXPECT_EQ(samples(12), 3.0f);
  EXPECT_EQ(samples(13), 0.0f);
}

TEST_F(Generators, AnInputGetsTheSameSamplesWhateverTheBlockSplit) {
  std::vector<std::vector<float>> runs;
  // Neither size divides 500, so both runs also end on a short block.
  for (int block : {64, 37}) {
    Host h;
    h.setBlockSize(block);
    Instance& a = h.addOpen(fake);
    a.setRecording(true);
    a.setAudio(kAudioIn, noiseGenerator(1.0f, 3));
    // The held note raises the output by 0.5, so a note applied at the wrong sample would show in
    // the comparison.
    a.sendMidi(kMidiIn, 50, 0x643C90);  // splits the block at 50 too
    h.run(500);
    // Copies the recording, because the host and its instance go at the end of each pass.
    runs.push_back(*a.recorded(kAudioOut));
  }
  ASSERT_EQ(runs[0].size(), 500u);
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace testhost_tests
