// The MIDI split through the test host: notes routed to the two note
// outputs with their transposes and the velocity curve, the second
// channel's other messages, and the controller signals with their ramps,
// statuses, hold-off and sleep.
#include <cmath>
#include <limits>

#include "midi_host.h"

namespace split_test {
namespace {

using namespace midi_test;

// The position in this list is the pin number, starting at 0, so inserting or moving a name shifts
// the pins after it. Outputs are not grouped: the three MIDI outputs are pins 4, 7 and 8 among the
// inputs, and the six signals are 22 to 27.
enum Pin {
  kMidiIn,
  kChannel,
  kTranspose,
  kContour,
  kNotes,
  kChannel2,
  kTranspose2,
  kNotes2,
  kOther2,
  kTrackingMode,
  kBenderTracking,
  kAftertouchTracking,
  kCc1,
  kCc1Tracking,
  kCc2,
  kCc2Tracking,
  kCc3,
  kCc3Tracking,
  kCc4,
  kCc4Tracking,
  kReduce,
  kActive,
  kBenderOut,
  kAftertouchOut,
  kCc1Out,
  kCc2Out,
  kCc3Out,
  kCc4Out,
};

// In ascending pin order. The test of what open sends builds its expected list from this array and
// compares order as well as content.
constexpr int kAllSignals[] = {kBenderOut, kAftertouchOut, kCc1Out, kCc2Out, kCc3Out, kCc4Out};

class Split : public ::testing::Test {
 protected:
  // Stops the test before its body when the library did not load.
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  // Recording starts after the opening block, so index 0 of a recorded signal is clock 64. What
  // open sent is not cleared: tests that pass Active ON have no statuses from it, and others must
  // allow for them.
  Instance& open(std::initializer_list<Setting> settings,
                 std::initializer_list<int> connected = {kNotes, kNotes2, kOther2, kBenderOut,
                                                         kAftertouchOut, kCc1Out, kCc2Out, kCc3Out,
                                                         kCc4Out}) {
    Instance& m = openModule(host, library, connected, settings);
    m.setRecording(true);
    return m;
  }

  // A message at the next block's start, and that block.
  void play(Instance& m, int message) {
    // Because the message sits on the first sample of the block that is then run, the output
    // buffer afterwards starts with the first sample the message affected. Two calls in a row are
    // one block apart.
    m.sendMidi(kMidiIn, host.clock(), message);
    host.run(host.blockSize());
  }

  // The library comes first so that it outlives the host, as members are destroyed in reverse
  // order.
  Library library{MIDI_SPLIT_CONTROLLERS_LIBRARY};
  Host host;
};

// ---- open ----

// The first statuses after open: Transpose and Transpose2 send nothing;
// Controllers Active? OFF zeroes the six signals, announced once each at
// the open clock, for one block, then the module sleeps; ON sends nothing.
TEST_F(Split, WhatOpenSends) {
  for (int active : {0, 1}) {
    SCOPED_TRACE(active);
    Host h;
    // The opening clock, read before the module is added, because the statuses are stamped with
    // it.
    const int t = h.clock();
    // Both transposes are non-zero and the second channel is on, so a first transpose status
    // treated as a change would send all-notes-off and show in the MIDI list below.
    Instance& m = openModule(
        h, library,
        {kNotes, kNotes2, kOther2, kBenderOut, kAftertouchOut, kCc1Out, kCc2Out, kCc3Out, kCc4Out},
        {choice(kActive, active), choice(kTranspose, 7), choice(kChannel2, 3),
         choice(kTranspose2, 5), choice(kCc1, 1)});
    std::vector<StatusSent> expected;
    if (!active)
      for (int pin : kAllSignals) expected.push_back({pin, t, PS_ONE_CHANGE});
    EXPECT_EQ(sentStatuses(m), expected);
    EXPECT_TRUE(sentMidi(m).empty());
    // Zeros are expected in either case: with OFF because the module writes them, with ON because
    // no controller has arrived yet.
    for (int pin : kAllSignals)
      for (float v : *m.audioBuffer(pin)) ASSERT_EQ(v, 0.0f) << pin;
    EXPECT_TRUE(m.asleep());
    expectNoFaults(m);
  }
}

// ---- notes ----

TEST_F(Split, NotesAndOtherMessagesGoWhereTheirChannelsSend) {
  // Channels are stored from 0, so 5 matches status 0x95, and -1 turns the second channel off. The
  // out list is in order of sending, which is compared too.
  struct Case {
    const char* name;
    int channel, channel2, transpose, transpose2, contour;
    int in;
    std::vector<std::pair<int, int>> out;  // pin, message
  };
  // Notes outside 0 to 127 after the transpose are dropped, not clamped: 115 + 12 = 127 goes out,
  // 116 + 12 = 128 does not, and 11 - 12 = -1 does not. A non-zero note-on velocity that the curve
  // takes to 0 becomes 1, since a note-on at 0 would mean note-off. When both channels match, the
  // second one's output is served first. A system message is dropped even though its low bits
  // equal both channels.
  const Case cases[] = {
      {"transposed and shaped", 0, -1, 12, 0, 1, msg(0x90, 60, 100), {{kNotes, msg(0x90, 72, 79)}}},
      {"velocity 0 stays 0", 0, -1, 0, 0, 3, msg(0x90, 60, 0), {{kNotes, msg(0x90, 60, 0)}}},
      {"release velocity shaped", 0, -1, 0, 0, 1, msg(0x80, 60, 64), {{kNotes, msg(0x80, 60, 32)}}},
      {"zero result is 1", 0, -1, 0, 0, 3, msg(0x90, 60, 20), {{kNotes, msg(0x90, 60, 1)}}},
      {"above 127 dropped", 0, -1, 12, 0, 0, msg(0x90, 120, 90), {}},
      {"below 0 dropped", 2, -1, -48, 0, 0, msg(0x92, 47, 90), {}},
      {"127 goes out", 0, -1, 12, 0, 0, msg(0x90, 115, 90), {{kNotes, msg(0x90, 127, 90)}}},
      {"128 dropped", 0, -1, 12, 0, 0, msg(0x90, 116, 90), {}},
      {"0 goes out", 0, -1, -12, 0, 0, msg(0x80, 12, 0), {{kNotes, msg(0x80, 0, 0)}}},
      {"127 on channel 2", 5, 0, 0, 12, 0, msg(0x90, 115, 90), {{kNotes2, msg(0x90, 127, 90)}}},
      {"128 on channel 2", 5, 0, 0, 12, 0, msg(0x90, 116, 90), {}},
      {"0 on channel 2", 5, 0, 0, -12, 0, msg(0x80, 12, 0), {{kNotes2, msg(0x80, 0, 0)}}},
      {"-1 on channel 2", 5, 0, 0, -12, 0, msg(0x80, 11, 0), {}},
      {"second channel keeps it",
       0,
       0,
       12,
       0,
       0,
       msg(0x90, 120, 90),
       {{kNotes2, msg(0x90, 120, 90)}}},
      {"both channels, own transposes",
       4,
       4,
       1,
       -1,
       0,
       msg(0x94, 60, 90),
       {{kNotes2, msg(0x94, 59, 90)}, {kNotes, msg(0x94, 61, 90)}}},
      {"second channel alone", 0, 5, 0, 7, 1, msg(0x95, 60, 100), {{kNotes2, msg(0x95, 67, 79)}}},
      {"other channel dropped", 0, 5, 0, 0, 0, msg(0x93, 60, 100), {}},
      {"program change on channel 2", 0, 5, 0, 0, 0, msg(0xC5, 3, 0), {{kOther2, msg(0xC5, 3, 0)}}},
      {"all notes off on channel 2",
       0,
       5,
       0,
       0,
       0,
       msg(0xB5, 123, 0),
       {{kOther2, msg(0xB5, 123, 0)}, {kNotes2, msg(0xB5, 123, 0)}}},
      {"all sound off on the primary",
       9,
       -1,
       0,
       0,
       0,
       msg(0xB9, 120, 0),
       {{kNotes, msg(0xB9, 120, 0)}}},
      {"controller on the primary", 0, -1, 0, 0, 0, msg(0xB0, 7, 100), {}},
      {"system message", 8, 8, 0, 0, 0, 0xF8, {}},
  };
  for (const Case& c : cases) {
    Host h;
    // The controller outputs are left unconnected, so these cases see the MIDI routing alone.
    Instance& m = openModule(h, library, {kNotes, kNotes2, kOther2},
                             {choice(kChannel, c.channel), choice(kChannel2, c.channel2),
                              choice(kTranspose, c.transpose), choice(kTranspose2, c.transpose2),
                              choice(kContour, c.contour)});
    // Opening ends at clock 64, so 100 falls 36 samples into a block. The expected messages carry
    // the same clock, not the block's start.
    m.sendMidi(kMidiIn, 100, c.in);
    h.run(200);
    std::vector<Sent> expected;
    for (auto [pin, message] : c.out) expected.push_back({pin, 100, message});
    EXPECT_EQ(sentMidi(m), expected) << c.name;
    expectNoFaults(m);
  }
}

TEST_F(Split, OtherMessagesOfChannel2NeedTheirOutputConnectedAtOpen) {
  // The second channel's other-messages output is left out. The program change then has nowhere to
  // go, while all-notes-off still reaches the second note output.
  Instance& m = openModule(host, library, {kNotes, kNotes2}, {choice(kChannel2, 5)});
  play(m, msg(0xC5, 3, 0));
  play(m, msg(0xB5, 123, 0));
  // The first play runs from 64 to 128, so the second message is stamped 128.
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kNotes2, 128, msg(0xB5, 123, 0)}}));
}

TEST_F(Split, ATransposeChangeEndsTheNotesOfItsChannel) {
  Instance& m =
      openModule(host, library, {kNotes, kNotes2}, {choice(kChannel, 3), choice(kTranspose, 7)});
  EXPECT_TRUE(sentMidi(m).empty()) << "the first value after open sends nothing";
  // Moves the clock to 64 + 100 = 164, the stamp expected for the transpose change. Without
  // all-notes-off, held notes would hang: their note-offs would be moved by the new transpose and
  // miss the pitch that was started.
  host.run(100);
  m.setInt(kTranspose, 5);
  host.run(64);
  m.setInt(kChannel, 4);     // a channel change sends nothing
  m.setInt(kTranspose2, 3);  // nor does Transpose2 while channel 2 is Off
  host.run(64);
  // One message for the whole stretch: the reset goes out on channel value 3, which was in force
  // at that moment, not on 4, set a block later.
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kNotes, 164, msg(0xB3, 123, 0)}}));
  m.clearOutputs();
  // The second channel is switched on before its transpose changes, in the same block, and the
  // reset already uses the new channel: status 0xB9 at clock 292.
  m.setInt(kChannel2, 9);
  m.setInt(kTranspose2, 2);
  m.setInt(kTranspose, 5);  // unchanged
  host.run(64);
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kNotes2, 292, msg(0xB9, 123, 0)}}));
}

// ---- controller signals ----

TEST_F(Split, BenderAftertouchAndControllersGiveTheirValues) {
  struct Case {
    int in;
    int pin;
    float value;
  };
  // A bend is (low + 128 * high - 8192) / 8192: the centre 0x40 gives 8192 - 8192 = 0, the lowest
  // value -1, and the highest 16383 - 8192 = 8191, just short of 1. Aftertouch and controllers are
  // divided by 127, so they do reach 1. Controller number 0 is a valid choice.
  const Case cases[] = {
      {msg(0xE0, 0x00, 0x40), kBenderOut, 0.0f},
      {msg(0xE0, 0x00, 0x00), kBenderOut, -1.0f},
      {msg(0xE0, 0x7F, 0x7F), kBenderOut, 8191.0f / 8192.0f},
      {msg(0xD0, 127, 0), kAftertouchOut, 1.0f},
      {msg(0xD0, 64, 0), kAftertouchOut, 64.0f / 127.0f},
      {msg(0xB0, 7, 127), kCc1Out, 1.0f},
      {msg(0xB0, 7, 127), kCc2Out, 1.0f},  // two controllers on one number
      {msg(0xB0, 11, 32), kCc3Out, 32.0f / 127.0f},
      {msg(0xB0, 0, 100), kCc4Out, 100.0f / 127.0f},
  };
  for (const Case& c : cases) {
    Host h;
    // Tracking times of 0 switch the ramps off, so the buffers can be compared with the exact
    // target.
    Instance& m = openModule(
        h, library, {kBenderOut, kAftertouchOut, kCc1Out, kCc2Out, kCc3Out, kCc4Out},
        {choice(kActive, 1), choice(kCc1, 7), choice(kCc2, 7), choice(kCc3, 11), choice(kCc4, 0),
         number(kBenderTracking, 0), number(kAftertouchTracking, 0), number(kCc1Tracking, 0),
         number(kCc2Tracking, 0), number(kCc3Tracking, 0), number(kCc4Tracking, 0)});
    m.sendMidi(kMidiIn, 64, c.in);
    // One block more than the message needs, so the buffer read below shows the value being held
    // after the change.
    h.run(128);
    const std::vector<float>& out = *m.audioBuffer(c.pin);
    EXPECT_EQ(out[0], c.value) << std::hex << c.in;
    EXPECT_EQ(out[63], c.value) << std::hex << c.in;
    expectNoFaults(m);
  }
}

TEST_F(Split, TimeModeRampTakesTheTrackingTimeAndEndsOnTheTargetExactly) {
  // 16 ms at 44.1 kHz: 706 samples, whatever the size of the change.
  Instance& m = open({choice(kActive, 1), choice(kCc1, 1)});
  const int t = host.clock() + 10;
  m.sendMidi(kMidiIn, t, msg(0xB0, 1, 127));
  host.run(1024);
  const std::vector<float>& rec = *m.recorded(kCc1Out);
  const int at = t - 64;  // the recording starts with the block after open
  EXPECT_EQ(rec[at - 1], 0.0f);
  // The first step is taken on the message's own sample, so 706 samples cover at to at + 705. The
  // sample before is still at the old value.
  EXPECT_NEAR(rec[at], 1.0f / 706, 1e-6);
  EXPECT_LT(rec[at + 704], 1.0f);
  // An exact comparison on purpose: adding up 706 rounded steps could end slightly off, so the
  // last sample has to be the target itself.
  EXPECT_EQ(rec[at + 705], 1.0f);
  EXPECT_EQ(rec[at + 900], 1.0f);
  // Strictly rising, so the ramp has no flat or repeated sample up to its end.
  for (int i = at; i < at + 705; ++i) ASSERT_LT(rec[i], rec[i + 1]) << i;
  // The streaming status marks the first moving sample and the one-change status the sample that
  // reaches the target, 705 later and not 706.
  EXPECT_EQ(statusesOn(m, kCc1Out), (std::vector<StatusSent>{{kCc1Out, t, PS_STREAMING},
                                                             {kCc1Out, t + 705, PS_ONE_CHANGE}}));
  // A smaller change takes as long.
  m.clearOutputs();
  const int t2 = host.clock();
  // From 127 down to 120 is 7 steps instead of 127, yet the ramp length is the same, because this
  // mode fixes the time and not the slope.
  m.sendMidi(kMidiIn, t2, msg(0xB0, 1, 120));
  host.run(1024);
  EXPECT_EQ(statusesOn(m, kCc1Out), (std::vector<StatusSent>{{kCc1Out, t2, PS_STREAMING},
                                                             {kCc1Out, t2 + 705, PS_ONE_CHANGE}}));
  expectNoFaults(m);
}

TEST_F(Split, RateModeScalesTheTimeWithTheSizeOfTheChange) {
  // From 0.0: to 1.0 in 768 samples (16 ms at 48 kHz), one step (1/127) in 6.
  struct Case {
    const char* name;
    int value;
    int samples;
  };
  // 768 samples for a change of 1.0, so 1/127 takes 768 / 127 = 6.05, rounded to 6. The end status
  // falls on the last sample of the ramp, t + 5 for that case.
  const Case cases[] = {
      {"0 to 1", 127, 768},
      {"one step", 1, 6},
  };
  for (const Case& c : cases) {
    Host h;
    h.setSampleRate(48000.0f);
    Instance& m = openModule(h, library, {kCc1Out},
                             {choice(kActive, 1), choice(kCc1, 1), choice(kTrackingMode, 1)});
    const int t = h.clock();
    m.sendMidi(kMidiIn, t, msg(0xB0, 1, c.value));
    h.run(2048);
    EXPECT_EQ(statusesOn(m, kCc1Out),
              (std::vector<StatusSent>{{kCc1Out, t, PS_STREAMING},
                                       {kCc1Out, t + c.samples - 1, PS_ONE_CHANGE}}))
        << c.name;
  }
  // 0.5 to 0.75 of the bender's range takes a quarter: 192 samples; one
  // bend step (1/8192) is immediate.
  Host h;
  h.setSampleRate(48000.0f);
  Instance& m =
      openModule(h, library, {kBenderOut}, {choice(kActive, 1), choice(kTrackingMode, 1)});
  // 0x60 * 128 = 12288, less 8192 is 4096, and 4096 / 8192 = 0.5. The run is long enough for this
  // ramp to finish, so the next one starts from a settled value.
  m.sendMidi(kMidiIn, h.clock(), msg(0xE0, 0, 0x60));  // 0.5
  h.run(2048);
  m.clearOutputs();
  const int t = h.clock();
  // 0x70 * 128 = 14336, less 8192 is 6144, which is 0.75. The change of 0.25 takes 0.25 * 768 =
  // 192 samples and ends at t + 191.
  m.sendMidi(kMidiIn, t, msg(0xE0, 0, 0x70));  // 0.75
  h.run(2048);
  EXPECT_EQ(statusesOn(m, kBenderOut),
            (std::vector<StatusSent>{{kBenderOut, t, PS_STREAMING},
                                     {kBenderOut, t + 191, PS_ONE_CHANGE}}));
  m.clearOutputs();
  const int t2 = h.clock();
  // One bend step is 768 / 8192 = 0.09 samples, so no streaming status comes first and the new
  // value is there on the first sample.
  m.sendMidi(kMidiIn, t2, msg(0xE0, 1, 0x70));
  h.run(256);
  EXPECT_EQ(statusesOn(m, kBenderOut), (std::vector<StatusSent>{{kBenderOut, t2, PS_ONE_CHANGE}}));
  EXPECT_EQ((*m.audioBuffer(kBenderOut))[0], (0x70 * 128 + 1 - 8192) / 8192.0f);
}

// At 16 ms and 48 kHz a full change is 768 samples, a bend step 0.09375 of
// one: a change of 1 sample or less (rounded to the nearest) is immediate,
// 2 samples ramp. Time mode ramps even over a single sample.
TEST_F(Split, RateModeChangesOfOneSampleOrLessAreImmediate) {
  struct Case {
    const char* name;
    int mode;
    float ms;
    int steps;    // bend steps from 0.75
    int samples;  // of the ramp; 0 for an immediate change
  };
  // The length is steps * 0.09375: 15 steps give 1.41, rounded to 1 and sent at once, while 16
  // give 1.5, rounded to 2 and ramped. The sign plays no part. In time mode 0.02 ms at 48 kHz is
  // 0.96, rounded to 1, and that still counts as a ramp.
  const Case cases[] = {
      {"one step", 1, 16.0f, 1, 0},
      {"one step down", 1, 16.0f, -1, 0},
      {"0.5625 samples", 1, 16.0f, 6, 0},
      {"1.40625 samples", 1, 16.0f, 15, 0},
      {"1.5 samples round to 2", 1, 16.0f, 16, 2},
      {"1.5 samples down", 1, 16.0f, -16, 2},
      {"3 samples", 1, 16.0f, 32, 3},
      {"time mode, one sample", 0, 0.02f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    h.setSampleRate(48000.0f);
    Instance& m = openModule(
        h, library, {kBenderOut},
        {choice(kActive, 1), choice(kTrackingMode, c.mode), number(kBenderTracking, c.ms)});
    m.sendMidi(kMidiIn, h.clock(), msg(0xE0, 0, 0x70));  // 0.75
    // Lets the move to 0.75 finish, 576 samples in rate mode, so the steps below start exactly
    // there.
    h.run(2048);
    m.clearOutputs();
    const int t = h.clock();
    const int bend = 0x70 * 128 + c.steps;
    // The 14-bit bend is split into two seven-bit bytes, low first. One step down from 0x70 * 128
    // = 14336 is 14335, sent as 0x7F and 0x6F.
    m.sendMidi(kMidiIn, t, msg(0xE0, bend & 0x7F, bend >> 7));
    // A single block, so the buffer still holds the change itself; the longest ramp here is 3
    // samples.
    h.run(h.blockSize());
    // Dividing by 8192, a power of two, is exact in float, so the comparisons below need no
    // tolerance.
    const float target = static_cast<float>(bend - 8192) / 8192.0f;
    const std::vector<float>& out = *m.audioBuffer(kBenderOut);
    if (c.samples == 0) {
      EXPECT_EQ(statusesOn(m, kBenderOut),
                (std::vector<StatusSent>{{kBenderOut, t, PS_ONE_CHANGE}}));
      EXPECT_EQ(out[0], target);
    } else {
      // For the one-sample ramp both statuses carry the same clock t, streaming first.
      EXPECT_EQ(statusesOn(m, kBenderOut),
                (std::vector<StatusSent>{{kBenderOut, t, PS_STREAMING},
                                         {kBenderOut, t + c.samples - 1, PS_ONE_CHANGE}}));
      // A one-sample ramp is on its target at once, so its first sample cannot be told from an
      // immediate change; for the others it must differ.
      if (c.samples > 1) {
        EXPECT_NE(out[0], target);
      }
      EXPECT_EQ(out[static_cast<size_t>(c.samples - 1)], target);
    }
    expectNoFaults(m);
  }
}

TEST_F(Split, TrackingTime0MakesEveryChangeImmediate) {
  Instance& m = open({choice(kActive, 1), choice(kCc1, 1), number(kCc1Tracking, 0)});
  const int t = host.clock();
  // Values 10, 20 and 30 arrive within one block. Each gives its own status at its own clock, so
  // changes in a block are not merged.
  for (int k = 0; k < 3; ++k) m.sendMidi(kMidiIn, t + 10 * k, msg(0xB0, 1, 10 * (k + 1)));
  host.run(64);
  EXPECT_EQ(statusesOn(m, kCc1Out), (std::vector<StatusSent>{{kCc1Out, t, PS_ONE_CHANGE},
                                                             {kCc1Out, t + 10, PS_ONE_CHANGE},
                                                             {kCc1Out, t + 20, PS_ONE_CHANGE}}));
  // Sample 25 lies after the third message at offset 20, so it shows that message's value.
  EXPECT_EQ((*m.audioBuffer(kCc1Out))[25], 30.0f / 127.0f);
}

TEST_F(Split, TrackingTimesThatAreNotNumbersAreImmediateAndHugeOnesAreHeld) {
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float ms;
    bool ramps;
  };
  // A negative time ramps as its size does, so -16 is not treated as 0. The huge finite values are
  // limited: 3e38 times the samples per millisecond would overflow a float. 1e-40 ms comes to no
  // whole sample and is immediate, like either zero.
  const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), false},
                        {kInf, false},
                        {-kInf, false},
                        {-16.0f, true},
                        {1e30f, true},
                        {-3e38f, true},
                        {0.0f, false},
                        {-0.0f, false},
                        {1e-40f, false}};
  for (const Case& c : cases) {
    Host h;
    Instance& m = openModule(h, library, {kCc1Out},
                             {choice(kActive, 1), choice(kCc1, 1), number(kCc1Tracking, c.ms)});
    const int t = h.clock();
    m.sendMidi(kMidiIn, t, msg(0xB0, 1, 127));
    h.run(64);
    const std::vector<StatusSent> s = statusesOn(m, kCc1Out);
    ASSERT_FALSE(s.empty()) << c.ms;
    EXPECT_EQ(s[0].status, c.ramps ? PS_STREAMING : PS_ONE_CHANGE) << c.ms;
    const float first = (*m.audioBuffer(kCc1Out))[0];
    if (c.ramps) {
      // Even with a huge time the first sample has to move off 0, so the limit must keep the step
      // from vanishing.
      EXPECT_GT(first, 0.0f) << c.ms;
      EXPECT_LT(first, 1.0f) << c.ms;
    } else {
      EXPECT_EQ(first, 1.0f) << c.ms;
    }
    expectNoFaults(m);
  }
}

TEST_F(Split, AfterTheLastChangeTheOutputHoldsABlockThenWaits150msAndSleeps) {
  // One-sample blocks, so the sleep clock shows the hold-off to the sample.
  struct Case {
    float rate;
    int hold_off;
  };
  // 150 ms at 48 kHz is 7200 samples. At 44.1 kHz the exact product is 6615 and the expected value
  // is one less, so this figure must not be recomputed by hand.
  for (const Case& c : {Case{44100.0f, 6614}, Case{48000.0f, 7200}}) {
    Host h;
    h.setSampleRate(c.rate);
    h.setBlockSize(1);
    Instance& m = openModule(h, library, {kCc1Out},
                             {choice(kActive, 1), choice(kCc1, 1), number(kCc1Tracking, 0)});
    const int t = h.clock();
    m.sendMidi(kMidiIn, t, msg(0xB0, 1, 64));
    // Longer than either hold-off, so the module has gone to sleep by the end.
    h.run(8000);
    // The value settles at once and is held for one block (the event's);
    // the hold-off counts from the end of that block, and the first clock
    // past it sleeps.
    ASSERT_FALSE(m.sleepClocks().empty());
    // At 48 kHz: the message's block ends at t + 1, the hold-off runs to t + 7201, and the module
    // sleeps at t + 7202.
    EXPECT_EQ(m.sleepClocks().back(), t + 1 + c.hold_off + 1) << c.rate;
    EXPECT_EQ((*m.audioBuffer(kCc1Out))[0], 64.0f / 127.0f);
  }
}

// A host that gives no sensible rate: no hold-off at all, so the output
// still ends on status 1 and the module sleeps after the held block.
TEST_F(Split, ARateThatIsNoRateHoldsOffNotAtAllAndSleeps) {
  // NaN, infinity, zero and a negative rate give no usable number of samples. A hold-off computed
  // from one of them could last forever and keep the module awake.
  for (float rate : {std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity(), 0.0f, -44100.0f}) {
    Host h;
    h.setSampleRate(rate);
    h.setBlockSize(64);
    h.setRecording(true);
    // Reduce is on because its closing status waits for the hold-off; without it an immediate
    // change would report its end at once and the test would show nothing.
    Instance& m = openModule(h, library, {kCc1Out},
                             {choice(kActive, 1), choice(kCc1, 1), choice(kReduce, 1),
                              number(kCc1Tracking, 0)});
    m.setRecording(true);
    const int t = h.clock();
    m.sendMidi(kMidiIn, t, msg(0xB0, 1, 64));
    h.run(64 * 4);
    ASSERT_FALSE(m.sleepClocks().empty()) << rate;
    EXPECT_GT(m.sleepClocks().back(), t) << rate;
    // At most three blocks of 64 after the message: time to write and hold the value, and no
    // hold-off on top.
    EXPECT_LE(m.sleepClocks().back(), t + 64 * 3) << rate;
    const std::vector<StatusSent> s = statusesOn(m, kCc1Out);
    ASSERT_FALSE(s.empty()) << rate;
    EXPECT_EQ(s.back().status, PS_ONE_CHANGE) << rate;
    EXPECT_EQ((*m.audioBuffer(kCc1Out))[0], 64.0f / 127.0f) << rate;
  }
}

TEST_F(Split, ReduceMessagesKeepsStreamingUntilTheHoldOffHasPassed) {
  Instance& m =
      open({choice(kActive, 1), choice(kCc1, 1), choice(kReduce, 1), number(kCc1Tracking, 0)});
  const int t = host.clock();
  // The changes are 100 samples apart, far less than the hold-off of 6614, so each arrives before
  // the one before it has run out and starts the wait again.
  for (int k = 0; k < 5; ++k) m.sendMidi(kMidiIn, t + 100 * k, msg(0xB0, 1, 20 + k));
  host.run(20000);
  const std::vector<StatusSent> s = statusesOn(m, kCc1Out);
  // One streaming status for the first change and one closing status for the last; the four later
  // changes add none.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], (StatusSent{kCc1Out, t, PS_STREAMING}));
  EXPECT_EQ(s[1].status, PS_ONE_CHANGE);
  // The last change at t + 400, its block held, then 6614 samples.
  EXPECT_GT(s[1].clock, t + 400 + 6614);
  // The end of the hold-off is noticed per block, so the closing status may come up to three
  // blocks of 64 after the exact sample.
  EXPECT_LE(s[1].clock, t + 400 + 64 * 3 + 6614);
  ASSERT_FALSE(m.sleepClocks().empty());
  // Closing status and sleep share a clock: the module does not stay awake after reporting that
  // the output is still.
  EXPECT_EQ(m.sleepClocks().back(), s[1].clock);
  EXPECT_EQ((*m.audioBuffer(kCc1Out))[0], 24.0f / 127.0f);
  expectNoFaults(m);
}

TEST_F(Split, ControllersActiveOffZeroesEverySignalForABlockAndSleeps) {
  Instance& m = open(
      {choice(kActive, 1), choice(kCc1, 1), number(kCc1Tracking, 0), number(kBenderTracking, 0)});
  // Moves two of the signals away from 0, so that the zeros checked later are the work of
  // switching OFF.
  play(m, msg(0xB0, 1, 100));
  play(m, msg(0xE0, 0, 0x7F));
  host.run(64);
  m.clearOutputs();
  m.setInt(kActive, 0);
  host.run(64);
  for (int pin : kAllSignals) {
    // The four signals that were already 0 announce the change as well, at the start of the block
    // in which Active went OFF.
    EXPECT_EQ(statusesOn(m, pin),
              (std::vector<StatusSent>{{pin, host.clock() - 64, PS_ONE_CHANGE}}))
        << pin;
    for (float v : *m.audioBuffer(pin)) ASSERT_EQ(v, 0.0f) << pin;
  }
  EXPECT_TRUE(m.asleep());
  // Controller messages change nothing now.
  m.clearOutputs();
  play(m, msg(0xB0, 1, 50));
  play(m, msg(0xE0, 0, 0x20));
  for (int pin : kAllSignals) EXPECT_TRUE(statusesOn(m, pin).empty()) << pin;
  // The buffer keeps the zeros written at the switch: a message that arrives while OFF neither
  // wakes the output nor changes it.
  EXPECT_EQ((*m.audioBuffer(kCc1Out))[0], 0.0f);
}

TEST_F(Split, OnlyThePrimaryChannelAndConnectedOutputsMoveTheSignals) {
  // One connected output and two different channels, so the first four messages each fail for one
  // reason: wrong channel twice, then a controller and a bend whose outputs are not connected.
  Instance& m = openModule(host, library, {kCc2Out},
                           {choice(kActive, 1), choice(kChannel, 2), choice(kChannel2, 3),
                            choice(kCc1, 7), choice(kCc2, 8), number(kCc2Tracking, 0)});
  play(m, msg(0xB3, 8, 100));  // the second channel
  play(m, msg(0xB1, 8, 100));  // another channel
  play(m, msg(0xB2, 7, 100));  // a controller whose output is not connected
  play(m, msg(0xE2, 0, 0));
  // Dropped messages must not start a ramp or a hold-off, or the module would use up processing
  // time for nothing.
  EXPECT_TRUE(m.statusOutputs().empty());
  EXPECT_TRUE(m.asleep());
  play(m, msg(0xB2, 8, 127));
  EXPECT_EQ(statusesOn(m, kCc2Out).size(), 1u);
  // The same module answers a message that does match, so the silence before was not a module that
  // had stopped listening.
  EXPECT_EQ((*m.audioBuffer(kCc2Out))[0], 1.0f);
}

TEST_F(Split, InstancesOpenedAtOtherRatesKeepTheirOwnSamplesPerMillisecond) {
  // One process, two rates: the later open must not change how the earlier
  // instance turns a tracking time into samples.
  host.setSampleRate(44100.0f);
  Instance& a = openModule(host, library, {kCc1Out}, {choice(kActive, 1), choice(kCc1, 1)}, "a");
  host.setSampleRate(48000.0f);
  Instance& b = openModule(host, library, {kCc1Out}, {choice(kActive, 1), choice(kCc1, 1)}, "b");
  a.setFloat(kCc1Tracking, 16.0f);  // recomputed after b has opened
  b.setFloat(kCc1Tracking, 16.0f);
  // Lets both instances handle their new tracking times before the outputs are cleared and the
  // ramps are measured.
  host.run(64);
  a.clearOutputs();
  b.clearOutputs();
  const int t = host.clock();
  a.sendMidi(kMidiIn, t, msg(0xB0, 1, 127));
  b.sendMidi(kMidiIn, t, msg(0xB0, 1, 127));
  host.run(1024);
  // 44.1 * 16 = 705.6 gives 706 samples and an end at t + 705; 48 * 16 = 768 gives t + 767. With a
  // shared factor both would end on the same clock.
  EXPECT_EQ(statusesOn(a, kCc1Out).back(), (StatusSent{kCc1Out, t + 705, PS_ONE_CHANGE}));
  EXPECT_EQ(statusesOn(b, kCc1Out).back(), (StatusSent{kCc1Out, t + 767, PS_ONE_CHANGE}));
}

TEST_F(Split, InstancesKeepTheirOwnRampsAndCloseInEitherOrder) {
  Instance& a = openModule(host, library, {kCc1Out}, {choice(kActive, 1), choice(kCc1, 1)}, "a");
  Instance& b = openModule(host, library, {kCc1Out},
                           {choice(kActive, 1), choice(kCc1, 1), number(kCc1Tracking, 0)}, "b");
  // Equal messages at equal clocks, with different tracking times: the first module ramps over its
  // 16 ms, the second jumps to 1.0 at once.
  a.sendMidi(kMidiIn, host.clock(), msg(0xB0, 1, 127));
  b.sendMidi(kMidiIn, host.clock(), msg(0xB0, 1, 127));
  host.run(64);
  EXPECT_LT((*a.audioBuffer(kCc1Out))[0], 0.1f);
  EXPECT_EQ((*b.audioBuffer(kCc1Out))[0], 1.0f);
  // Closed in the middle of its ramp, after 64 of about 706 samples. The second module then runs
  // on for 1024 samples and is closed in the opposite order.
  EXPECT_EQ(host.close(a, CloseOrder::GuiFirst).audio_answer, 1);
  host.run(1024);
  EXPECT_EQ(host.close(b, CloseOrder::AudioFirst).audio_answer, 1);
}

}  // namespace
}  // namespace split_test
