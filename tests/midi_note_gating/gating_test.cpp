// The MIDI note gating through the test host: notes held and gated by the
// gate input, edges inside one block stamped with its start, the outputs
// of the other messages, and channel changes.
#include <limits>

#include "midi_host.h"

namespace gating_test {
namespace {

using namespace midi_test;

// Channel choice n matches the status nibble n, so choice 2 listens to 0x92. Notes leave on
// kNotes, other messages on kOther, and some on both.
constexpr int kMidiIn = 0, kChannel = 1, kGate = 2, kNotes = 3, kOther = 4;

struct Window {
  int from, to;  // high for clocks from..to-1
};

// As in the delay tests, the library is declared first so that it outlives the host.
class Gating : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  // Each call adds another instance to the same host, so tests that open in a loop close the
  // instance at the end of each round. The gate starts low but streaming, which keeps the module
  // awake to see later edges.
  Instance& open(int channel = 0, bool other = true) {
    // The two lists are named because a braced list cannot be an operand of the conditional
    // operator.
    std::initializer_list<int> with = {kNotes, kOther};
    std::initializer_list<int> without = {kNotes};
    Instance& m = openModule(host, library, other ? with : without, {choice(kChannel, channel)});
    gate(m, {});
    return m;
  }

  // The gate high in the given windows, low elsewhere; the input streams.
  void gate(Instance& m, std::vector<Window> windows, float high = 1.0f, float low = 0.0f) {
    // The windows are captured by value because the host calls this function while it runs, after
    // gate has returned. Clocks are absolute, so tests add their offsets to host.clock().
    m.setAudio(kGate, [windows, high, low](int clock) {
      for (const Window& w : windows)
        if (clock >= w.from && clock < w.to) return high;
      return low;
    });
    m.sendStatus(kGate, PS_STREAMING);
  }

  // Clears the recorded output but not the input already queued, so a test sends first and then
  // calls this. The result covers just these blocks, and whole blocks keep the clock on a block
  // boundary.
  std::vector<Sent> runBlocks(Instance& m, int blocks) {
    m.clearOutputs();
    host.run(blocks * host.blockSize());
    expectNoFaults(m);
    return sentMidi(m);
  }

  Library library{MIDI_NOTE_GATING_LIBRARY};
  Host host;
};

int on(int n, int v = 100, int ch = 0) { return msg(0x90 | ch, n, v); }
int off(int n, int v = 0, int ch = 0) { return msg(0x80 | ch, n, v); }

// Open sends nothing: no note is held yet, so neither a stored channel
// other than channel 1 nor a gate already high has notes to send.
TEST_F(Gating, WhatOpenSends) {
  for (int channel : {0, 6}) {
    SCOPED_TRACE(channel);
    Host h;
    // The gate is set high as a constant here and no streaming status is sent, unlike in open, so
    // the module may go to sleep.
    Instance& m =
        openModule(h, library, {kNotes, kOther}, {choice(kChannel, channel), audio(kGate, 1.0f)});
    EXPECT_TRUE(sentMidi(m).empty());
    EXPECT_TRUE(m.statusOutputs().empty());
    EXPECT_TRUE(m.asleep()) << "the gate does not stream";
    expectNoFaults(m);
  }
}

TEST_F(Gating, AHeldNoteSoundsWhileTheGateIsHigh) {
  Instance& m = open();
  const int b = host.blockSize();
  const int t0 = host.clock();
  m.sendMidi(kMidiIn, t0 + 3, on(60, 90));
  EXPECT_TRUE(runBlocks(m, 1).empty()) << "gate low: nothing";
  // Rises 10 samples into the next block, falls 20 into the one after.
  const int rise = t0 + b, fall = t0 + 2 * b;
  gate(m, {{rise + 10, fall + 20}});
  // The gate rises at rise + 10, yet the note-on carries the stamp rise, the start of the block.
  // The fall at fall + 20 is likewise stamped fall.
  EXPECT_EQ(runBlocks(m, 1), (std::vector<Sent>{{kNotes, rise, on(60, 90)}}));
  EXPECT_EQ(runBlocks(m, 1), (std::vector<Sent>{{kNotes, fall, off(60, 90)}}))
      << "the note-off keeps the note's velocity";
}

TEST_F(Gating, WithTheGateHighNotesPassAtTheirStamps) {
  Instance& m = open();
  const int t = host.clock();
  gate(m, {{t, std::numeric_limits<int>::max()}});
  // One block passes first so that the gate's rising edge is over before the notes arrive.
  runBlocks(m, 1);
  m.sendMidi(kMidiIn, host.clock() + 7, on(64));
  m.sendMidi(kMidiIn, host.clock() + 30, msg(0x90, 64, 0));
  m.sendMidi(kMidiIn, host.clock() + 31, off(65));  // not held: nothing
  const int c = host.clock();
  // Unlike gate edges, incoming notes keep their exact stamps. A note-on with velocity 0 releases
  // the note and goes out in that same form, not turned into a note-off.
  EXPECT_EQ(runBlocks(m, 1),
            (std::vector<Sent>{{kNotes, c + 7, on(64)}, {kNotes, c + 30, msg(0x90, 64, 0)}}));
}

TEST_F(Gating, PulsesInsideOneBlockStrikeAndEndTheChordEachTime) {
  Instance& m = open();
  // 67 is sent before 60, but the expected chord runs from low to high, so held notes are played
  // in note order and not in order of arrival.
  m.sendMidi(kMidiIn, host.clock(), on(67));
  m.sendMidi(kMidiIn, host.clock(), on(60));
  m.sendMidi(kMidiIn, host.clock(), on(64, 0x80));  // velocity read as 7 bits: a note-off
  runBlocks(m, 1);
  const int c = host.clock();
  // The second and third pulses begin and end within the same block, so comparing just the block's
  // first and last sample would miss them.
  gate(m, {{c + 2, c + 5}, {c + 9, c + 12}, {c + 40, c + 41}});
  const std::vector<Sent> sent = runBlocks(m, 1);
  std::vector<Sent> want;
  // Three pulses of two notes, each struck and ended, make 12 messages, all stamped with the
  // block's start.
  for (int pulse = 0; pulse < 3; ++pulse) {
    want.push_back({kNotes, c, on(60)});
    want.push_back({kNotes, c, on(67)});
    want.push_back({kNotes, c, off(60, 100)});
    want.push_back({kNotes, c, off(67, 100)});
  }
  EXPECT_EQ(sent, want);
}

TEST_F(Gating, GateLevels) {
  // Positive and not zero is high; -0.0, negatives, NaN and a denormal's sign decide.
  struct Case {
    const char* name;
    float level;
    bool high;
  };
  const Case cases[] = {
      {"one", 1.0f, true},
      {"a denormal", std::numeric_limits<float>::denorm_min(), true},
      {"infinity", std::numeric_limits<float>::infinity(), true},
      {"zero", 0.0f, false},
      {"minus zero", -0.0f, false},
      {"negative", -1.0f, false},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance& m = open();
    m.sendMidi(kMidiIn, host.clock(), on(50));
    runBlocks(m, 1);
    const int t = host.clock();
    // A single high sample gives both edges, so a level that counts as high yields one note-on and
    // one note-off, and any other yields nothing.
    gate(m, {{t + 1, t + 2}}, c.level);
    const std::vector<Sent> sent = runBlocks(m, 1);
    EXPECT_EQ(sent.size(), c.high ? 2u : 0u);
    host.close(m);
  }
}

TEST_F(Gating, AChordReleasedWhileTheGateIsLowEndsSilently) {
  Instance& m = open();
  for (int n : {60, 64, 67}) m.sendMidi(kMidiIn, host.clock(), on(n));
  // The releases come one sample after the notes and while the gate is low, so no note is held
  // when the gate rises later.
  for (int n : {60, 64, 67}) m.sendMidi(kMidiIn, host.clock() + 1, off(n));
  EXPECT_TRUE(runBlocks(m, 1).empty());
  const int t = host.clock();
  gate(m, {{t + 1, t + 100}});
  EXPECT_TRUE(runBlocks(m, 3).empty());
}

TEST_F(Gating, OtherMessages) {
  Instance& m = open(2);
  const int c = host.clock() + 4;
  m.sendMidi(kMidiIn, c, msg(0xC2, 9, 0));       // program change: both
  m.sendMidi(kMidiIn, c, msg(0xE2, 0, 0x40));    // pitch bend: other only
  m.sendMidi(kMidiIn, c, msg(0xB2, 7, 100));     // controller: other only
  m.sendMidi(kMidiIn, c, msg(0xF2, 1, 2));       // system: nowhere
  m.sendMidi(kMidiIn, c, msg(0xC3, 9, 0));       // another channel: nowhere
  m.sendMidi(kMidiIn, c, msg(0x92, 60, 100) & 0xFFFF7F);  // below the note kinds: nowhere
  // The gate is low throughout, so these messages do not depend on it. The program change goes to
  // the notes output first, then to the other one.
  EXPECT_EQ(runBlocks(m, 1), (std::vector<Sent>{{kNotes, c, msg(0xC2, 9, 0)},
                                                {kOther, c, msg(0xC2, 9, 0)},
                                                {kOther, c, msg(0xE2, 0, 0x40)},
                                                {kOther, c, msg(0xB2, 7, 100)}}));
  // Without "Midi Other" at open only the notes output hears anything.
  Instance& n = open(2, false);
  n.sendMidi(kMidiIn, host.clock(), msg(0xC2, 9, 0));
  n.sendMidi(kMidiIn, host.clock(), msg(0xE2, 0, 0x40));
  EXPECT_EQ(sentOn(n, kOther).size(), 0u);
  // The program change still reaches the notes output; the pitch bend has no connected output left
  // and disappears.
  EXPECT_EQ(runBlocks(n, 1).size(), 1u);
}

TEST_F(Gating, AllNotesOffEmptiesTheTable) {
  for (int controller : {123, 120}) {
    SCOPED_TRACE(controller);
    Instance& m = open();
    const int t = host.clock();
    // The gate stays high for three blocks. The note sounds in the second, and the fall comes at
    // the start of the fourth, inside the last run of three.
    gate(m, {{t, t + 3 * host.blockSize()}});
    runBlocks(m, 1);
    m.sendMidi(kMidiIn, host.clock(), on(60));
    const int c = host.clock() + 1;
    m.sendMidi(kMidiIn, c, msg(0xB0, controller, 5));
    // The controller itself is passed to both outputs with its value 5. No separate note-off is
    // sent for note 60.
    EXPECT_EQ(runBlocks(m, 1), (std::vector<Sent>{{kNotes, c - 1, on(60)},
                                                  {kNotes, c, msg(0xB0, controller, 5)},
                                                  {kOther, c, msg(0xB0, controller, 5)}}));
    EXPECT_TRUE(runBlocks(m, 3).empty()) << "the falling edge has no notes to end";
    host.close(m);
  }
}

TEST_F(Gating, AChannelChangeEndsTheHeldNotesOnTheOldChannel) {
  Instance& m = open(1);
  m.sendMidi(kMidiIn, host.clock(), on(62, 80, 1));
  m.sendMidi(kMidiIn, host.clock(), on(61, 70, 1));
  runBlocks(m, 1);
  m.clearOutputs();
  m.setInt(kChannel, 4);
  const int c = host.now();
  // The note-offs go out on channel 1, where the notes were played, each with its own velocity and
  // in note order. runBlocks clears first, so they must be sent during the block and not inside
  // setInt.
  EXPECT_EQ(runBlocks(m, 1), (std::vector<Sent>{{kNotes, c, off(61, 70, 1)},
                                                {kNotes, c, off(62, 80, 1)}}))
      << "whatever the gate";
  const int t = host.clock();
  gate(m, {{t + 1, t + 2}});
  EXPECT_TRUE(runBlocks(m, 1).empty()) << "the notes are no longer held";
  m.sendMidi(kMidiIn, host.clock(), on(62, 80, 1));
  EXPECT_TRUE(runBlocks(m, 1).empty()) << "the old channel is ignored";
}

TEST_F(Gating, OpeningKeepsTheStoredChannel) {
  Instance& m = host.add(library);
  m.queryPins();
  m.setConnected(kNotes, true);
  // Set before the open, like a value stored with a schematic. If opening reset the channel, the
  // note on channel 6 would be dropped and the one on channel 0 would pass.
  m.setInt(kChannel, 6);
  m.open();
  const int t = host.clock();
  m.setAudio(kGate, [t](int clock) { return clock >= t + 5 ? 1.0f : 0.0f; });
  m.sendMidi(kMidiIn, t + 10, on(60, 100, 6));
  m.sendMidi(kMidiIn, t + 11, on(61, 100, 0));
  host.run(host.blockSize());
  // The gate rises at t + 5 with nothing held, so that edge is silent, and the note at t + 10
  // passes with its own stamp.
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kNotes, t + 10, on(60, 100, 6)}}));
}

TEST_F(Gating, SleepsUnlessTheGateStreams) {
  Instance& m = open();
  // A single change means the gate holds its value from here on, so the module can sleep; the
  // streaming status sent afterwards must wake it again.
  m.sendStatus(kGate, PS_ONE_CHANGE);
  runBlocks(m, 2);
  EXPECT_TRUE(m.asleep());
  m.sendStatus(kGate, PS_STREAMING);
  runBlocks(m, 2);
  EXPECT_FALSE(m.asleep());
}

}  // namespace
}  // namespace gating_test
