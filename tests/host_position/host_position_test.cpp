// The host position module through the test host: the outputs a transport
// record gives (signatures, bar offset, tempo 0, numerator 0), their
// announcements, a host without a record, positions that are no beat
// index, unconnected outputs and instances at different rates.
#include <algorithm>
#include <cmath>
#include <limits>

#include "midi_host.h"
#include "testhost/transport.h"

namespace host_position_test {
namespace {

using namespace midi_test;

constexpr int kOffset = 0, kPlay = 1, kTempo = 2, kBar = 3, kBeat = 4, kFraction = 5, kTime = 6,
              kBeatMode = 7;
constexpr int kTrack = 0, kBarMode = 1;
// A namespace-scope list keeps its backing array for the whole run, so it can serve as a default
// argument and in loops without dangling.
const std::initializer_list<int> kAll = {kPlay, kTempo, kBar, kBeat, kFraction, kTime};

class HostPosition : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded()) << library.error();
    // The provider hands out a pointer to the fixture's own record, so a test changes the
    // transport just by writing to its fields before the next run. Clearing present plays a host
    // without a record. The request mask is checked on every query.
    host.setTimeInfoProvider([this](int bits) -> void* {
      EXPECT_EQ(bits, 0x2600);
      return present ? &record : nullptr;
    });
    // The position fields stay 0 from the record's initialiser, so a test that sets nothing starts
    // at the first beat of bar one, playing at 120 in 4/4.
    record.tempo_bpm = 120.0;
    record.numerator = 4;
    record.denominator = 4;
    record.flags = TimeInfoRecord::kPlaying;
  }

  Instance& open(std::initializer_list<int> connected = kAll, int offset = 0, int mode = kTrack) {
    Instance& m = host.add(library);
    m.queryPins();
    // Connections are made before open because the module announces its connected streaming
    // outputs during open. The integer inputs are set afterwards, ahead of the first block.
    for (int pin : connected) m.setConnected(pin, true);
    m.open();
    m.setInt(kOffset, offset);
    m.setInt(kBeatMode, mode);
    return m;
  }

  float at(Instance& m, int pin, size_t i = 0) { return (*m.audioBuffer(pin))[i]; }
  const std::vector<float>& block(Instance& m, int pin) { return *m.audioBuffer(pin); }

  // The library is declared before the host, so the host and its instances are destroyed first,
  // while the library's code is still loaded.
  Library library{HOST_POSITION_LIBRARY};
  Host host;
  TimeInfoRecord record{};
  bool present = true;
};

// What open and the first block send: status 2 on Time(s) and Beat:
// Fraction at open, then the first record announces every connected static
// output once, in the order tempo, play, beat, bar; nothing before a record.
TEST_F(HostPosition, WhatOpenAndTheFirstBlockSend) {
  struct Case {
    const char* name;
    std::vector<int> connected;
    bool present, playing;
    std::vector<std::pair<int, int>> statuses;  // pin, status, all at the open clock
    float play;
  };
  // The whole list is compared, so the order counts too: the two streaming outputs from open, then
  // the four static ones from the first block.
  const std::vector<std::pair<int, int>> every = {
      {kTime, PS_STREAMING},  {kFraction, PS_STREAMING}, {kTempo, PS_ONE_CHANGE},
      {kPlay, PS_ONE_CHANGE}, {kBeat, PS_ONE_CHANGE},    {kBar, PS_ONE_CHANGE}};
  const Case cases[] = {
      {"all, playing", kAll, true, true, every, 1.0f},
      {"all, stopped", kAll, true, false, every, 0.0f},
      {"all, no record",
       kAll,
       false,
       true,
       {{kTime, PS_STREAMING}, {kFraction, PS_STREAMING}},
       0.0f},
      {"Play Status only", {kPlay}, true, true, {{kPlay, PS_ONE_CHANGE}}, 1.0f},
      {"Play Status only, stopped", {kPlay}, true, false, {{kPlay, PS_ONE_CHANGE}}, 0.0f},
      {"fraction and beat",
       {kFraction, kBeat},
       true,
       true,
       {{kFraction, PS_STREAMING}, {kBeat, PS_ONE_CHANGE}},
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    present = c.present;
    record.flags = c.playing ? TimeInfoRecord::kPlaying : 0;
    record.quarter_notes = 5.5;
    // As many samples as the rate make one second, which the time output shows as 0.1.
    record.sample_position = host.sampleRate();
    // The clock is read before open. No block runs between open and the first one, so both groups
    // of statuses carry this same time, also in later cases where the shared host's clock has
    // moved on.
    const int t = host.clock();
    Instance& m = host.add(library);
    m.queryPins();
    for (int pin : c.connected) m.setConnected(pin, true);
    m.open();
    host.run(host.blockSize());
    std::vector<StatusSent> expected;
    for (auto [pin, status] : c.statuses) expected.push_back({pin, t, status});
    EXPECT_EQ(sentStatuses(m), expected);
    // The first block's values at 4/4, 5.5 quarter notes, one second in;
    // an output not connected stays 0.
    const std::pair<int, float> written[] = {{kPlay, c.play}, {kTempo, 12.0f},    {kBar, 0.2f},
                                             {kBeat, 0.6f},   {kFraction, 0.05f}, {kTime, 0.1f}};
    for (auto [pin, value] : written) {
      const bool connected =
          std::find(c.connected.begin(), c.connected.end(), pin) != c.connected.end();
      EXPECT_FLOAT_EQ(at(m, pin), connected && c.present ? value : 0.0f) << "pin " << pin;
    }
    host.close(m);
  }
}

TEST_F(HostPosition, OutputsOfAPosition) {
  struct Case {
    const char* name;
    double quarters, tempo;
    int numerator, denominator, offset, mode;
    float play, tempo_out, bar, beat, fraction;
  };
  // Beats are quarters × denominator / 4, rounded down, and shown counting from 1. In 6/8, 3.25
  // quarters are 6.5 eighths: beat 7 and bar 2. At −2.5 the beat index is −3, so the bar index is
  // −1 (shown as 0) and the beat in the bar is 1 (shown as 0.2); truncation toward zero would get
  // both wrong. An offset of −1 moves the track beat by one bar of four, from 1 to −3.
  const Case cases[] = {
      {"4/4 at 0", 0.0, 120.0, 4, 4, 0, kTrack, 1.0f, 12.0f, 0.1f, 0.1f, 0.0f},
      {"4/4 at 5.5, track", 5.5, 120.0, 4, 4, 0, kTrack, 1.0f, 12.0f, 0.2f, 0.6f, 0.05f},
      {"4/4 at 5.5, bar", 5.5, 120.0, 4, 4, 0, kBarMode, 1.0f, 12.0f, 0.2f, 0.2f, 0.05f},
      {"6/8 at 3.0", 3.0, 90.0, 6, 8, 0, kBarMode, 1.0f, 9.0f, 0.2f, 0.1f, 0.0f},
      {"6/8 at 3.25, track", 3.25, 90.0, 6, 8, 0, kTrack, 1.0f, 9.0f, 0.2f, 0.7f, 0.05f},
      {"offset -1 at 0, track", 0.0, 120.0, 4, 4, -1, kTrack, 1.0f, 12.0f, 0.0f, -0.3f, 0.0f},
      {"offset -1 at 0, bar", 0.0, 120.0, 4, 4, -1, kBarMode, 1.0f, 12.0f, 0.0f, 0.1f, 0.0f},
      {"offset 2 in 3/4 at 1", 1.0, 120.0, 3, 4, 2, kBarMode, 1.0f, 12.0f, 0.3f, 0.2f, 0.0f},
      {"before the first bar", -2.5, 120.0, 4, 4, 0, kBarMode, 1.0f, 12.0f, 0.0f, 0.2f, 0.05f},
      {"a hundred beats before the first", -100.0, 120.0, 4, 4, 0, kTrack, 1.0f, 12.0f, -2.4f,
       -9.9f, 0.0f},
      {"a hundred bars before the first", -400.0, 120.0, 4, 4, 0, kBarMode, 1.0f, 12.0f, -9.9f,
       0.1f, 0.0f},
      {"tempo 0 counts as 120", 0.0, 0.0, 4, 4, 0, kTrack, 1.0f, 12.0f, 0.1f, 0.1f, 0.0f},
      {"numerator 0 counts as 4", 5.5, 120.0, 0, 4, 0, kBarMode, 1.0f, 12.0f, 0.2f, 0.2f, 0.05f},
      {"denominator 0 counts as 4", 5.5, 120.0, 4, 0, 0, kTrack, 1.0f, 12.0f, 0.2f, 0.6f, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.quarter_notes = c.quarters;
    record.tempo_bpm = c.tempo;
    record.numerator = c.numerator;
    record.denominator = c.denominator;
    Instance& m = open(kAll, c.offset, c.mode);
    host.run(host.blockSize());
    EXPECT_EQ(at(m, kPlay), c.play);
    EXPECT_EQ(at(m, kTempo), c.tempo_out);
    EXPECT_FLOAT_EQ(at(m, kBar), c.bar);
    EXPECT_FLOAT_EQ(at(m, kBeat), c.beat);
    EXPECT_FLOAT_EQ(at(m, kFraction), c.fraction);
    // Quarter notes per sample, whatever the beat unit.
    const double tempo = c.tempo == 0.0 ? 120.0 : c.tempo;
    // At 120 and 44.1 kHz a sample advances by 120 / (44100 × 60) = 4.535e-5 quarter notes. In 6/8
    // the fraction starts in eighths, yet still grows by this amount per sample.
    const double step = tempo * (1.0 / (host.sampleRate() * 60.0));
    const double f = c.fraction / 0.1;
    EXPECT_FLOAT_EQ(at(m, kFraction, 10), static_cast<float>((f + 10 * step) * 0.1));
    // One status each, even for outputs whose value is 0: the first record counts as a change
    // whatever it holds.
    for (int pin : {kPlay, kTempo, kBar, kBeat})
      EXPECT_EQ(statusesOn(m, pin).size(), 1u) << "pin " << pin << " announced once";
    host.close(m);
  }
}

TEST_F(HostPosition, AnnouncesOnlyChanges) {
  record.sample_position = 1000.0;
  Instance& m = open();
  EXPECT_EQ(statusesOn(m, kTime), (std::vector<StatusSent>{{kTime, 0, PS_STREAMING}}));
  EXPECT_EQ(statusesOn(m, kFraction), (std::vector<StatusSent>{{kFraction, 0, PS_STREAMING}}));
  host.run(host.blockSize());
  m.clearOutputs();
  // 0.9 is still within the first beat. Only the fraction moves, and that is a streaming output,
  // so no further status is due.
  record.quarter_notes = 0.9;
  host.run(host.blockSize());
  EXPECT_TRUE(m.statusOutputs().empty()) << "nothing changed";
  record.quarter_notes = 1.0;
  // The clock before the run is the start of the block, so the new beat has to be announced at the
  // block's first sample.
  const int c = host.clock();
  host.run(host.blockSize());
  EXPECT_EQ(statusesOn(m, kBeat), (std::vector<StatusSent>{{kBeat, c, PS_ONE_CHANGE}}));
  EXPECT_TRUE(statusesOn(m, kBar).empty());
  EXPECT_FLOAT_EQ(at(m, kBeat), 0.2f);
  // Two values change in one block, and each output has to send its own status.
  record.tempo_bpm = 140.0;
  record.flags = 0;
  host.run(host.blockSize());
  EXPECT_EQ(statusesOn(m, kTempo).size(), 1u);
  EXPECT_EQ(statusesOn(m, kPlay).size(), 1u);
  EXPECT_FLOAT_EQ(at(m, kTempo), 14.0f);
  EXPECT_EQ(at(m, kPlay), 0.0f);
  // Stopped: fraction and time hold within the block.
  const std::vector<float>& fraction = block(m, kFraction);
  const std::vector<float>& time = block(m, kTime);
  EXPECT_EQ(fraction.front(), fraction.back());
  EXPECT_EQ(time.front(), time.back());
  EXPECT_FLOAT_EQ(time.front(), static_cast<float>(1000.0 * (0.1 / host.sampleRate())));
  EXPECT_FALSE(m.asleep()) << "the module never sleeps";
}

TEST_F(HostPosition, ABeatEndingInsideABlockRunsOnUntilTheNextBlock) {
  // Kept as it runs: the fraction passes 0.1 within the block.
  record.quarter_notes = 1.0 - 10 * 120.0 / (host.sampleRate() * 60.0);
  Instance& m = open();
  host.run(host.blockSize());
  EXPECT_GT(block(m, kFraction).back(), 0.1f);
  EXPECT_FLOAT_EQ(at(m, kBeat), 0.1f);
}

TEST_F(HostPosition, BeforeTheFirstRecordEveryOutputIsZero) {
  present = false;
  Instance& m = open();
  // Three blocks and not one, so that an output creeping up by a step per sample without a record
  // would show.
  host.run(3 * host.blockSize());
  for (int pin : kAll)
    for (float v : block(m, pin)) ASSERT_EQ(v, 0.0f) << "pin " << pin;
  for (int pin : {kPlay, kTempo, kBar, kBeat}) EXPECT_TRUE(statusesOn(m, pin).empty());
  present = true;
  record.quarter_notes = 5.5;
  host.run(host.blockSize());
  EXPECT_EQ(at(m, kPlay), 1.0f);
  EXPECT_FLOAT_EQ(at(m, kBeat), 0.6f);
  EXPECT_FLOAT_EQ(at(m, kFraction), 0.05f);
  // A record missing later leaves everything running on.
  present = false;
  host.run(host.blockSize());
  EXPECT_EQ(at(m, kPlay), 1.0f);
  EXPECT_GT(at(m, kFraction), 0.05f);
}

TEST_F(HostPosition, PositionsThatAreNoBeatIndexAreSkipped) {
  struct Case {
    const char* name;
    double quarters, sample_position;
    int denominator;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"NaN", nan, nan, 4},
      {"infinity", inf, inf, 4},
      {"minus infinity", -inf, 0.0, 4},
      {"past int32", 1e10, 1e300, 4},
      {"before int32", -1e10, 0.0, 4},
      {"a huge denominator", 1e3, 0.0, std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unusable from the start: zeros; after a usable one: it runs on.
    record.quarter_notes = c.quarters;
    record.sample_position = c.sample_position;
    record.denominator = c.denominator;
    Instance& m = open();
    host.run(host.blockSize());
    // Tempo and Play Status stay 0 as well, although their fields are valid: a record with an
    // unusable position is skipped as a whole.
    for (int pin : kAll) EXPECT_EQ(at(m, pin), 0.0f) << "pin " << pin;
    record.quarter_notes = 2.0;
    record.sample_position = 100.0;
    record.denominator = 4;
    host.run(host.blockSize());
    // Two quarter notes give the third beat, 0.3. The unusable record that follows must leave it
    // alone, and none of the outputs may turn into a NaN on the way.
    const float beat = at(m, kBeat);
    record.quarter_notes = c.quarters;
    record.sample_position = c.sample_position;
    record.denominator = c.denominator;
    host.run(host.blockSize());
    EXPECT_EQ(at(m, kBeat), beat);
    for (int pin : kAll)
      for (float v : block(m, pin)) ASSERT_TRUE(std::isfinite(v)) << "pin " << pin;
    host.close(m);
  }
}

TEST_F(HostPosition, ExtremeSignaturesGiveFiniteOutputs) {
  for (int numerator : {std::numeric_limits<int>::min(), -3, 1, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(numerator);
    record.numerator = numerator;
    record.quarter_notes = 7.0;
    // The bar offset of −4 is chosen for the extreme numerators: their product with it is about
    // ±8.6e9, which a 32-bit int cannot hold.
    Instance& m = open(kAll, -4, kBarMode);
    host.run(host.blockSize());
    for (int pin : kAll) EXPECT_TRUE(std::isfinite(at(m, pin))) << "pin " << pin;
    host.close(m);
  }
}

TEST_F(HostPosition, UnconnectedOutputsAreNeverWritten) {
  record.quarter_notes = 5.5;
  record.sample_position = 5000.0;
  // Four blocks run while the position would give non-zero bar, beat, fraction and time. Even the
  // two streaming outputs send nothing at open when they are not connected.
  Instance& m = open({kPlay});
  host.run(4 * host.blockSize());
  EXPECT_EQ(at(m, kPlay), 1.0f);
  for (int pin : {kTempo, kBar, kBeat, kFraction, kTime}) {
    for (float v : block(m, pin)) ASSERT_EQ(v, 0.0f) << "pin " << pin;
    EXPECT_TRUE(statusesOn(m, pin).empty()) << "pin " << pin;
  }
}

TEST_F(HostPosition, EachInstanceKeepsItsOwnRate) {
  record.sample_position = 44100.0;
  Instance& a = open();
  // The rate changes between the two opens, and one run then serves both. 44100 samples are a full
  // second (0.1) for a, but 0.91875 seconds (0.091875) for b.
  host.setSampleRate(48000.0f);
  Instance& b = open();
  host.run(host.blockSize());
  EXPECT_FLOAT_EQ(at(a, kTime), 0.1f) << "one second at 44.1 kHz";
  EXPECT_FLOAT_EQ(at(b, kTime), static_cast<float>(44100.0 * 0.1 / 48000.0));
  const double step_a = 120.0 / (44100.0 * 60.0);
  EXPECT_FLOAT_EQ(at(a, kFraction, 1), static_cast<float>(step_a * 0.1));
}

// A host that gives no rate (0, below zero, not a number, or none a host
// could run at) gets the outputs of the default rate, finite on every pin.
TEST_F(HostPosition, ARateThatIsNoRateRunsAsTheDefaultRate) {
  record.sample_position = 44100.0;
  record.quarter_notes = 2.25;
  // The reference block at the default rate. This host does not run again, so its buffers keep
  // their values for all the comparisons below.
  Instance& usual = open();
  host.run(host.blockSize());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // −0.0 is not below zero, NaN fails every ordered comparison, and 1e30 is positive and finite,
  // so no single test of sign or finiteness catches the whole list.
  for (float rate : {0.0f, -0.0f, -44100.0f, nan, inf, -inf, 1e30f}) {
    SCOPED_TRACE(rate);
    // A host of its own for each rate, so a rate set here cannot reach the reference instance.
    Host h;
    h.setTimeInfoProvider([this](int) -> void* { return &record; });
    h.setSampleRate(rate);
    Instance& m = h.add(library);
    m.queryPins();
    for (int pin : kAll) m.setConnected(pin, true);
    m.open();
    h.run(h.blockSize());
    for (int pin : kAll)
      for (size_t i = 0; i < block(m, pin).size(); ++i) {
        ASSERT_TRUE(std::isfinite(block(m, pin)[i])) << "pin " << pin << " at " << i;
        // The values must match exactly over the whole block, since the same default rate gives
        // the same step per sample and so the same sums.
        ASSERT_EQ(block(m, pin)[i], block(usual, pin)[i]) << "pin " << pin << " at " << i;
      }
    h.close(m);
  }
}

TEST_F(HostPosition, AnInstanceRemovedInEitherOrderLeavesTheOtherRunning) {
  for (CloseOrder order : {CloseOrder::AudioFirst, CloseOrder::GuiFirst}) {
    record.quarter_notes = 5.5;
    Instance& a = open();
    Instance& b = open();
    for (Instance* m : {&a, &b}) m->openGui();
    host.run(host.blockSize());
    host.close(a, order);
    record.quarter_notes = 9.0;
    // b runs a block after a is gone. If the two shared state that closing a released, this is
    // where it would show.
    host.run(host.blockSize());
    // Nine quarter notes are the tenth beat, 1.0, so b has read the new record and is not
    // repeating its last value.
    EXPECT_FLOAT_EQ(at(b, kBeat), 1.0f);
    // The sample position is 0, so sample 1 reads one sample of time. That shows b still counts
    // within the block.
    EXPECT_FLOAT_EQ(at(b, kTime, 1), static_cast<float>(1.0 * (0.1 / host.sampleRate())));
    // The last instance closes in the opposite order, so each pass covers both orders, once with
    // another instance open and once without.
    host.close(b, order == CloseOrder::AudioFirst ? CloseOrder::GuiFirst : CloseOrder::AudioFirst);
  }
}

}  // namespace
}  // namespace host_position_test
