// The note-to-counter reset through the test host: the reset output in
// each mode with its one announcement per change, HOLD and its latch, the
// transport input (also restarted within one block), and "Number of Notes".
#include "midi_host.h"
#include "testhost/bound_value.h"

namespace note_reset_test {
namespace {

using namespace midi_test;

constexpr int kMidiIn = 0, kChannel = 1, kMode = 2, kTransport = 3, kHold = 4, kReset = 5,
              kNotes = 6;
constexpr int kFree = 0, kPlay = 1, kFirstNote = 2, kFirstHold = 3;

class NoteReset : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  Instance& open(int mode, int hold = 0, int channel = 0) {
    Instance& m = openModule(host, library, {kReset, kNotes},
                             {choice(kChannel, channel), choice(kMode, mode), choice(kHold, hold),
                              audio(kTransport, 0.0f)});
    step(m);
    return m;
  }

  // Runs two blocks and answers how many changes the reset output announced.
  int step(Instance& m) {
    m.clearOutputs();
    host.run(2 * host.blockSize());
    expectNoFaults(m);
    return static_cast<int>(statusesOn(m, kReset).size());
  }

  void midi(Instance& m, int message) { m.sendMidi(kMidiIn, host.clock(), message); }
  void transport(Instance& m, float volts_tenths) {
    m.setAudio(kTransport, volts_tenths);
    m.sendStatus(kTransport, PS_ONE_CHANGE);
  }
  float level(Instance& m) { return m.audioBuffer(kReset)->back(); }
  int notes(Instance& m) { return readBoundWord(DT_CHOICE, m.pin(kNotes)->bound); }

  Library library{NOTE_RESET_LIBRARY};
  Host host;
};

int on(int n, int ch = 0) { return msg(0x90 | ch, n, 100); }
int off(int n, int ch = 0) { return msg(0x80 | ch, n, 0); }

// What open and the first statuses send: Free announces its 0.0; HOLD OFF
// announces "Number of Notes" when that output is connected; a transport
// already playing at open is a start; otherwise nothing.
TEST_F(NoteReset, WhatOpenSends) {
  struct Case {
    const char* name;
    int mode, hold;
    float transport;
    std::vector<int> connected;
    std::vector<int> announced;  // in order, at the open clock
    float level;
  };
  const Case cases[] = {
      {"First Note, HOLD OFF", kFirstNote, 0, 0.0f, {kReset, kNotes}, {kNotes}, 0.0f},
      {"First Note, HOLD ON", kFirstNote, 1, 0.0f, {kReset, kNotes}, {}, 0.0f},
      {"notes unconnected", kFirstNote, 0, 0.0f, {kReset}, {}, 0.0f},
      {"First+Hold, HOLD ON", kFirstHold, 1, 0.0f, {kReset, kNotes}, {}, 0.0f},
      // A start is announced afresh, here with the 0.0 that holds.
      {"First+Hold, playing", kFirstHold, 1, 1.0f, {kReset, kNotes}, {kReset}, 0.0f},
      {"Free", kFree, 0, 0.0f, {kReset, kNotes}, {kReset, kNotes}, 0.0f},
      {"Free, HOLD ON", kFree, 1, 0.0f, {kReset, kNotes}, {kReset}, 0.0f},
      {"Play, stopped", kPlay, 1, 0.0f, {kReset, kNotes}, {}, 0.0f},
      {"Play, playing", kPlay, 1, 1.0f, {kReset, kNotes}, {kReset}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    const int t = h.clock();
    Instance& m =
        openModule(h, library, c.connected,
                   {choice(kMode, c.mode), choice(kHold, c.hold), audio(kTransport, c.transport)});
    std::vector<StatusSent> expected;
    for (int pin : c.announced) expected.push_back({pin, t, PS_ONE_CHANGE});
    EXPECT_EQ(sentStatuses(m), expected);
    EXPECT_EQ(level(m), c.level);
    EXPECT_EQ(notes(m), 0);
    EXPECT_TRUE(m.asleep());
    expectNoFaults(m);
  }
}

TEST_F(NoteReset, FirstNoteFollowsTheHeldNotesWithOneAnnouncementEach) {
  Instance& m = open(kFirstNote);
  EXPECT_EQ(level(m), 0.0f);
  midi(m, on(60));
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 1.0f);
  midi(m, on(64));
  EXPECT_EQ(step(m), 0);
  midi(m, off(60));
  EXPECT_EQ(step(m), 0);
  EXPECT_EQ(level(m), 1.0f);
  midi(m, msg(0x90, 64, 0));
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 0.0f);
  host.run(4 * host.blockSize());
  EXPECT_TRUE(m.asleep()) << "after one block size the module sleeps";
}

TEST_F(NoteReset, TheHoldLatchKeepsTheOutputUpUntilItEnds) {
  struct Case {
    const char* name;
    void (*end)(NoteReset&, Instance&);
  };
  const Case cases[] = {
      {"HOLD OFF", [](NoteReset& t, Instance& m) { m.setInt(kHold, 0); (void)t; }},
      {"transport start", [](NoteReset& t, Instance& m) { t.transport(m, 1.0f); }},
      {"all notes off", [](NoteReset& t, Instance& m) { t.midi(m, msg(0xB0, 123, 0)); }},
      {"all sound off", [](NoteReset& t, Instance& m) { t.midi(m, msg(0xB0, 120, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance& m = open(kFirstHold, 1);
    midi(m, on(60));
    EXPECT_EQ(step(m), 1);
    midi(m, off(60));
    EXPECT_EQ(step(m), 0);
    EXPECT_EQ(level(m), 1.0f) << "held by the latch";
    c.end(*this, m);
    EXPECT_EQ(step(m), 1);
    EXPECT_EQ(level(m), 0.0f);
    host.close(m);
  }
}

TEST_F(NoteReset, HoldSwitchedOnWhileANoteIsHeldSetsTheLatch) {
  Instance& m = open(kFirstHold, 0);
  midi(m, on(60));
  step(m);
  m.setInt(kHold, 1);
  midi(m, off(60));
  EXPECT_EQ(step(m), 0);
  EXPECT_EQ(level(m), 1.0f);
  // Without a note held, switching HOLD on latches nothing.
  Instance& n = open(kFirstHold, 0);
  n.setInt(kHold, 1);
  EXPECT_EQ(step(n), 0);
  EXPECT_EQ(level(n), 0.0f);
}

TEST_F(NoteReset, PlayFollowsTheTransportStart) {
  Instance& m = open(kPlay);
  transport(m, 1.0f);
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 1.0f);
  transport(m, 0.5f);  // any next change ends it, not only a stop
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 0.0f);
  transport(m, 0.0f);
  EXPECT_EQ(step(m), 0);
  transport(m, 1.0f);
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 1.0f);
}

TEST_F(NoteReset, ATransportRestartWithinOneBlockIsAnnouncedAfresh) {
  Instance& m = open(kPlay);
  transport(m, 1.0f);
  EXPECT_EQ(step(m), 1);
  const int c = host.clock();
  m.setAudio(kTransport, [c](int clock) { return clock >= c + 10 && clock < c + 20 ? 0.0f : 1.0f; });
  m.sendStatus(kTransport, PS_ONE_CHANGE, c + 10);
  m.sendStatus(kTransport, PS_ONE_CHANGE, c + 20);
  step(m);
  EXPECT_EQ(level(m), 1.0f);
  const std::vector<StatusSent> sent = statusesOn(m, kReset);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().clock, c + 20) << "the restart is announced afresh";
}

TEST_F(NoteReset, ATransportStartAnnouncesWhicheverValueNowHolds) {
  // First+Hold, the latch up, no notes held: the start clears the latch and
  // the output falls, announced.
  Instance& m = open(kFirstHold, 1);
  midi(m, on(60));
  midi(m, off(60));
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 1.0f);
  transport(m, 1.0f);
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 0.0f);
  // With a note held the start is a fresh announcement of 1.0.
  transport(m, 0.0f);
  midi(m, on(62));
  EXPECT_EQ(step(m), 1);
  transport(m, 1.0f);
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 1.0f);
}

TEST_F(NoteReset, FreeIsZeroSleepsAndStillCounts) {
  Instance& m = open(kFirstNote);
  midi(m, on(60));
  EXPECT_EQ(step(m), 1);
  m.setInt(kMode, kFree);
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 0.0f);
  midi(m, on(62));
  step(m);
  EXPECT_EQ(notes(m), 2);
  EXPECT_TRUE(m.asleep());
  // Back to a note mode with notes held: the rise is announced.
  m.setInt(kMode, kFirstNote);
  EXPECT_EQ(step(m), 1);
  EXPECT_EQ(level(m), 1.0f);
}

TEST_F(NoteReset, NumberOfNotes) {
  Instance& m = open(kFirstNote, 1);
  for (int message : {on(60), on(62), on(64), off(60), off(62), on(65)}) midi(m, message);
  step(m);
  EXPECT_EQ(notes(m), 4) << "HOLD ON counts the note-ons of the phrase";
  m.clearOutputs();
  m.setInt(kHold, 0);
  host.run(host.blockSize());
  EXPECT_EQ(notes(m), 2);
  EXPECT_EQ(statusesOn(m, kNotes).size(), 1u);
  for (int message : {off(64), off(65), off(65), off(1)}) midi(m, message);
  step(m);
  EXPECT_EQ(notes(m), 0) << "never below 0";
  midi(m, on(70));
  EXPECT_EQ(step(m), 1) << "one note is held, not fewer";
  EXPECT_EQ(notes(m), 1);
}

TEST_F(NoteReset, OtherChannelsAndMessagesChangeNothing) {
  Instance& m = open(kFirstNote, 0, 3);
  for (int message : {on(60), on(60, 2), msg(0xB3, 7, 1), msg(0xF3, 1, 0), msg(0xA3, 60, 1),
                      msg(0x93, 60, 0x80)})
    midi(m, message);
  m.clearOutputs();
  EXPECT_EQ(step(m), 0);
  EXPECT_EQ(statusesOn(m, kNotes).size(), 1u) << "only the 0x80-velocity note-off, as a note-off";
  EXPECT_EQ(notes(m), 0);
}

}  // namespace
}  // namespace note_reset_test
