// The MIDI separator through the test host: where notes go in Separate,
// Unison and Poly modes, the unison delays, the controller, bender,
// aftertouch and other outputs, and the resets on channel and mode changes.
#include <limits>

#include "midi_host.h"

namespace separator_test {
namespace {

using namespace midi_test;

// The pins run without a gap: controller numbers on 2 to 9, note outputs on 12 to 23, bender 24,
// aftertouch 25, controller outputs on 26 to 33 and the other-messages output on 34. The three
// functions below and the "- 11" used to turn a pin back into a note output number depend on this
// layout.
constexpr int kMidiIn = 0, kChannel = 1, kContour = 10, kActive = 11;
constexpr int kBender = 24, kAftertouch = 25, kOther = 34, kNoteMode = 35, kDelay = 36;
constexpr int number(int c) { return 1 + c; }          // Controller c (1..8) number pin
constexpr int note(int k) { return 11 + k; }           // "Note k" (1..12)
constexpr int controllerOut(int c) { return 25 + c; }  // "Controller c" output (1..8)
// Values of the Note Mode list. Separate is 0, Unison n is n - 1 and Poly n is n + 10, so Poly12
// at 22 is the last valid entry; the tests use 23 and -1 as values outside the list.
constexpr int kUnison2 = 1, kUnison3 = 2, kPoly2 = 12, kPoly3 = 13, kPoly12 = 22;

// The 23 output pins in ascending order, from "Note 1" (12) to the other-messages output (34). The
// two settings after them, Note Mode and the delay, are inputs and stay out.
std::vector<int> allOutputs() {
  std::vector<int> pins;
  for (int p = 12; p <= 34; ++p) pins.push_back(p);
  return pins;
}

class Separator : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a library that did not load gives
  // one clear error instead of a crash in each test.
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  // Active, with those settings and outputs connected; what open sent is
  // cleared.
  Instance& openOn(Host& h, std::vector<Setting> settings,
                   std::vector<int> connected = allOutputs()) {
    // Active goes ahead of the caller's settings. The vector is a copy, so the insertion leaves
    // the caller's list alone.
    settings.insert(settings.begin(), choice(kActive, 1));
    return openModuleCleared(h, library, connected, settings);
  }
  // Same as openOn, on the fixture's own host. Tests that want a clock starting afresh for each
  // case make a local Host and call openOn.
  Instance& open(std::vector<Setting> settings, std::vector<int> connected = allOutputs()) {
    return openOn(host, std::move(settings), std::move(connected));
  }

  // Each message at its own clock, 10 samples apart, from the next block on.
  std::vector<Sent> play(Instance& m, std::vector<int> messages) {
    // Cleared first, so the returned list holds just what these messages caused.
    m.clearOutputs();
    const int t = host.clock();
    for (size_t i = 0; i < messages.size(); ++i)
      m.sendMidi(kMidiIn, t + 10 * static_cast<int>(i), messages[i]);
    // The last message lies at 10 * (size - 1), so 74 samples follow it. A delayed copy may be
    // stamped later than the end of this run: the host records a message when it is sent, with its
    // future clock.
    host.run(10 * static_cast<int>(messages.size()) + 64);
    expectNoFaults(m);
    return sentMidi(m);
  }

  // The note output each note-on went to, -1 where it went nowhere.
  std::vector<int> outputsOf(Instance& m, std::vector<int> messages) {
    // Read before play moves the host on, so it equals the clock play gives the first message.
    // Outputs are then matched to inputs by clock alone, which works for undelayed notes because
    // messages are 10 samples apart. Copies delayed by a unison mode are not matched to their
    // note.
    const int t = host.clock();
    const std::vector<Sent> sent = play(m, messages);
    std::vector<int> outs;
    // One entry per message, note-offs included, so the result lines up with the input by index. A
    // message seen on several note outputs at its own clock would report the last of them.
    for (size_t i = 0; i < messages.size(); ++i) {
      int pin = -1;
      for (const Sent& s : sent)
        if (s.clock == t + 10 * static_cast<int>(i) && s.pin >= note(1) && s.pin <= note(12))
          pin = s.pin - 11;
      outs.push_back(pin);
    }
    return outs;
  }

  // Declared before the host on purpose: members are destroyed in reverse order, so the host goes
  // before the library its instances came from.
  Library library{MIDI_SEPARATOR_LIBRARY};
  Host host;
};

// Both helpers build messages for channel 1, whose low status bits are 0. Tests for other channels
// write the status byte out.
int on(int n, int v = 100) { return msg(0x90, n, v); }
int off(int n) { return msg(0x80, n, 0); }

// Open sends nothing while Active is OFF. With Active ON the first status
// of Channel or Note Mode ends the notes of channel 1 (the previous
// channel is 0 at open), once, on every connected note output only.
TEST_F(Separator, WhatOpenSends) {
  std::vector<int> all_notes;
  for (int k = 1; k <= 12; ++k) all_notes.push_back(note(k));
  struct Case {
    const char* name;
    std::vector<Setting> settings;
    std::vector<int> connected;
    std::vector<int> ended;  // note outputs that get control change 123
  };
  const Case cases[] = {
      {"Active OFF", {choice(kChannel, 5), choice(kNoteMode, kPoly3)}, allOutputs(), {}},
      {"Active ON, channel 6",
       {choice(kActive, 1), choice(kChannel, 5), choice(kNoteMode, kPoly3)},
       allOutputs(),
       all_notes},
      {"two note outputs",
       {choice(kActive, 1)},
       {note(2), note(12), kOther, kBender},
       {note(2), note(12)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    // Taken before opening, because the messages under test are stamped with the clock at which
    // the module opens.
    const int t = h.clock();
    // The plain openModule is used here, since openOn would clear the very messages this test
    // looks at.
    Instance& m = openModule(h, library, c.connected, c.settings);
    std::vector<Sent> expected;
    for (int pin : c.ended) expected.push_back({pin, t, msg(0xB0, 123, 0)});
    // Comparing whole lists also checks the order of the pins and that nothing is sent twice. In
    // the channel 6 case the status is still 0xB0, not 0xB5.
    EXPECT_EQ(sentMidi(m), expected);
    EXPECT_TRUE(m.statusOutputs().empty());
    expectNoFaults(m);
  }
}

TEST_F(Separator, WithActiveOffNothingIsSent) {
  // No setting for Active is given, so the test runs on the value the pin has by itself. A note, a
  // bend and a program change each have a connected output here, so silence cannot come from a
  // missing connection.
  Instance& m = openModule(host, library, {note(1), kOther, kBender});
  EXPECT_TRUE(sentMidi(m).empty());
  m.sendMidi(kMidiIn, host.clock(), on(60));
  m.sendMidi(kMidiIn, host.clock(), msg(0xE0, 0, 0x40));
  m.sendMidi(kMidiIn, host.clock(), msg(0xC0, 1, 0));
  host.run(64);
  EXPECT_TRUE(sentMidi(m).empty());
}

TEST_F(Separator, NotesGoToOutputsByMode) {
  struct Case {
    const char* name;
    int mode;
    std::vector<int> in;
    std::vector<int> outputs;  // per message: "Note k", or -1 for none
  };
  // Thirteen notes, 40 to 52, against twelve slots: the first twelve take outputs 1 to 12 and note
  // 52 gets -1. Its note-off gives -1 too, because no slot holds 52.
  std::vector<int> thirteen;
  std::vector<int> first_twelve;
  for (int n = 0; n < 13; ++n) thirteen.push_back(on(40 + n));
  for (int k = 1; k <= 12; ++k) first_twelve.push_back(k);
  std::vector<int> thirteen_out = first_twelve;
  thirteen_out.push_back(-1);
  std::vector<int> thirteen_then_off = thirteen;
  thirteen_then_off.push_back(off(52));  // the dropped one's note-off
  std::vector<int> thirteen_then_off_out = thirteen_out;
  thirteen_then_off_out.push_back(-1);
  // Separate takes the lowest free slot: after 60, 64 and 67 fill 1 to 3, releasing 64 frees slot
  // 2 and 72 goes there. Poly goes on from the last voice used: with 60 on 1, 62 on 2 and 62
  // released, 64 still goes to 3, not back to 2. Then 65 finds 1 busy and takes 2, and 66 finds no
  // voice and is dropped. A note-off goes to the output its note-on used.
  const Case cases[] = {
      {"separate: lowest free", 0, {on(60), on(64), on(67), off(64), on(72)}, {1, 2, 3, 2, 2}},
      {"separate: a thirteenth is dropped", 0, thirteen_then_off, thirteen_then_off_out},
      {"separate: a held note again is dropped", 0, {on(60), on(60), off(60)}, {1, -1, 1}},
      {"separate: a released lower slot comes first",
       0,
       {on(1), on(2), on(3), off(1), off(3), on(4), on(5)},
       {1, 2, 3, 1, 3, 1, 3}},
      {"poly3: in rotation", kPoly3, {on(60), on(62), on(64), off(60), on(65)}, {1, 2, 3, 1, 1}},
      {"poly3: past a busy voice",
       kPoly3,
       {on(60), on(62), off(62), on(64), on(65), on(66)},
       {1, 2, 2, 3, 2, -1}},
      {"poly2: all busy", kPoly2, {on(60), on(62), on(64)}, {1, 2, -1}},
      {"poly2: a held note again is dropped", kPoly2, {on(60), on(60)}, {1, -1}},
      {"a mode past the list", 23, {on(60), off(60)}, {-1, -1}},
      {"a mode below the list", -1, {on(60), off(60)}, {-1, -1}},
  };
  for (const Case& c : cases) {
    // A new host per case, so no held note or rotation position carries over. The messages are
    // sent here directly because play works on the fixture's host.
    Host h;
    Instance& m = openOn(h, {choice(kNoteMode, c.mode)});
    const int t = h.clock();
    for (size_t i = 0; i < c.in.size(); ++i)
      m.sendMidi(kMidiIn, t + 10 * static_cast<int>(i), c.in[i]);
    h.run(10 * static_cast<int>(c.in.size()) + 64);
    std::vector<int> outs;
    for (size_t i = 0; i < c.in.size(); ++i) {
      int k = -1;
      for (const Sent& s : sentMidi(m))
        if (s.clock == t + 10 * static_cast<int>(i)) {
          // k is still -1 at the first match, so a second message at the same clock fails here.
          // Pins are not filtered: a message on the other-messages output (34) would give 23 and
          // fail the comparison below.
          EXPECT_EQ(k, -1) << c.name << ": message " << i << " sent twice";
          EXPECT_EQ(s.message, c.in[i]) << c.name;
          k = s.pin - 11;
        }
      outs.push_back(k);
    }
    EXPECT_EQ(outs, c.outputs) << c.name;
    expectNoFaults(m);
  }
}

TEST_F(Separator, UnisonSendsEveryNoteToItsOutputsEachADelayLater) {
  // A delay input of 0.1 is 1 ms, or 44.1 samples at 44.1 kHz, cut to 44. The second output lags
  // by 44 and the third by 88.
  Instance& m = open({choice(kNoteMode, kUnison3), audio(kDelay, 0.1f)});
  const int t = host.clock();
  // The list is in order of sending, not of clock: the three copies of the note-on leave together
  // when it arrives, stamped ahead, before the note-off at t + 10 is handled.
  EXPECT_EQ(play(m, {on(60), off(60)}), (std::vector<Sent>{{note(1), t, on(60)},
                                                           {note(2), t + 44, on(60)},
                                                           {note(3), t + 88, on(60)},
                                                           {note(1), t + 10, off(60)},
                                                           {note(2), t + 54, off(60)},
                                                           {note(3), t + 98, off(60)}}));
  // 1.0 (10 ms) is 441 samples; a repeated note-on is sent again.
  Host h;
  // Opening takes one block of 64 samples, so 64 is the first clock after it. The second output
  // follows at 64 + 441 = 505 and 70 + 441 = 511. Unlike Separate and Poly, Unison does not drop a
  // note that is already held.
  Instance& n = openOn(h, {choice(kNoteMode, kUnison2), audio(kDelay, 1.0f)});
  n.sendMidi(kMidiIn, 64, on(60));
  n.sendMidi(kMidiIn, 70, on(60));
  h.run(64);
  EXPECT_EQ(sentMidi(n), (std::vector<Sent>{{note(1), 64, on(60)},
                                            {note(2), 505, on(60)},
                                            {note(1), 70, on(60)},
                                            {note(2), 511, on(60)}}));
}

TEST_F(Separator, AUnisonNoteOffKeepsTheDelayItsNoteOnUsed) {
  Instance& m = open({choice(kNoteMode, kUnison3), audio(kDelay, 1.0f)});
  // The third output lags by twice the delay, 2 * 441 = 882 samples, so its note-on is due at t +
  // 882.
  const int t = host.clock();
  m.sendMidi(kMidiIn, t, on(60));
  host.run(64);
  // The delay drops to nothing while the note is held.
  apply(m, audio(kDelay, 0.0f));
  host.run(64);
  // With the new delay of 0 this note-off would reach the third output at t + 128, ahead of its
  // note-on at t + 882, and the note would hang. Using the delay stored with the note keeps the
  // pair in order and its length unchanged.
  m.sendMidi(kMidiIn, t + 128, off(60));
  host.run(64);
  EXPECT_EQ(sentOn(m, note(3)),
            (std::vector<Sent>{{note(3), t + 882, on(60)}, {note(3), t + 128 + 882, off(60)}}));
  // A note played now takes the new delay.
  m.clearOutputs();
  m.sendMidi(kMidiIn, host.clock(), on(62));
  host.run(64);
  // The run moved the clock on by 64, so subtracting 64 gives the clock of the note-on: the third
  // output now plays with no lag.
  EXPECT_EQ(sentOn(m, note(3)), (std::vector<Sent>{{note(3), host.clock() - 64, on(62)}}));
}

TEST_F(Separator, ANegativeOrNaNUnisonDelayCountsAs0) {
  for (float d :
       {-1.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
    Host h;
    Instance& m = openOn(h, {choice(kNoteMode, kUnison3), audio(kDelay, d)});
    m.sendMidi(kMidiIn, 64, on(60));
    h.run(64);
    for (const Sent& s : sentMidi(m)) EXPECT_EQ(s.clock, 64) << d;
    // The count matters as much as the clocks: a bad delay must not lose a copy, and the loop
    // above would pass on an empty list.
    EXPECT_EQ(sentMidi(m).size(), 3u);
    expectNoFaults(m);
  }
}

TEST_F(Separator, AllNotesOffFreesEveryOutputAndReachesEveryConnectedNoteOutput) {
  // Controller 1 is set to number 123, so the message would match its output if controller numbers
  // were looked up first.
  Instance& m = open({choice(number(1), 123)});
  play(m, {on(60), on(64), on(67)});
  const int t = host.clock();
  const std::vector<Sent> sent = play(m, {msg(0xB0, 123, 0)});
  std::vector<Sent> expected;
  // The nine outputs that hold no note get the message as well as the three that do.
  for (int k = 1; k <= 12; ++k) expected.push_back({note(k), t, msg(0xB0, 123, 0)});
  EXPECT_EQ(sent, expected);  // and to no controller output
  // Note 70 takes output 1 again, and the note-offs for 64 and 60 go nowhere because their slots
  // no longer hold them.
  EXPECT_EQ(outputsOf(m, {on(70), off(64), off(60)}), (std::vector<int>{1, -1, -1}));
}

TEST_F(Separator, PolyAfterSeparateWithEveryOutputBusyDropsTheNote) {
  Instance& m = open({});
  // Twelve held notes in Separate leave no slot free, a state that Poly2 with its two voices could
  // not reach by itself.
  std::vector<int> twelve;
  for (int n = 0; n < 12; ++n) twelve.push_back(on(40 + n));
  play(m, twelve);
  // The mode's new value is in place before its event: the note finds the
  // search position past Poly2's two voices.
  m.clearOutputs();
  m.sendMidi(kMidiIn, host.clock(), on(80));
  m.setInt(kNoteMode, kPoly2);
  host.run(64);
  const std::vector<Sent> sent = sentMidi(m);
  for (const Sent& s : sent)
    EXPECT_EQ(s.message, msg(0xB0, 123, 0)) << s;  // only the mode change's reset
  // Poly12 the same way, whose search would run past the twelve slots.
  Instance& n = open({});
  play(n, twelve);
  n.clearOutputs();
  n.sendMidi(kMidiIn, host.clock(), on(80));
  n.setInt(kNoteMode, kPoly12);
  host.run(64);
  for (const Sent& s : sentMidi(n)) EXPECT_EQ(s.message, msg(0xB0, 123, 0)) << s;
  expectNoFaults(n);
}

TEST_F(Separator, ControllersBenderAftertouchAndTheRestFindTheirOutputs) {
  // Read before open, which runs one block, so the first message arrives at t + 64 and the others
  // 10 samples apart.
  const int t = host.clock();
  Instance& m = open({choice(number(1), 7), choice(number(2), 7), choice(number(3), 9)},
                     {note(1), kBender, kAftertouch, kOther, controllerOut(1), controllerOut(2)});
  // Controllers 1 and 2 share number 7, so one message goes to both outputs. Number 8 belongs to
  // no controller and goes to the other-messages output, as do the program change and the
  // polyphonic aftertouch. Nothing is dropped in this setup.
  EXPECT_EQ(play(m, {msg(0xB0, 7, 100), msg(0xB0, 8, 1), msg(0xB0, 9, 2), msg(0xE0, 1, 2),
                     msg(0xD0, 50, 0), msg(0xC0, 5, 0), msg(0xA0, 60, 10)}),
            (std::vector<Sent>{{controllerOut(1), t + 64, msg(0xB0, 7, 100)},
                               {controllerOut(2), t + 64, msg(0xB0, 7, 100)},
                               {kOther, t + 74, msg(0xB0, 8, 1)},
                               // its controller's output is not connected
                               {kOther, t + 84, msg(0xB0, 9, 2)},
                               {kBender, t + 94, msg(0xE0, 1, 2)},
                               {kAftertouch, t + 104, msg(0xD0, 50, 0)},
                               {kOther, t + 114, msg(0xC0, 5, 0)},
                               {kOther, t + 124, msg(0xA0, 60, 10)}}));
}

// Seven-bit data, as for the velocities: a controller byte of 0x87 is 7.
TEST_F(Separator, AControllerByteWithItsTopBitSetIsReadAsSevenBits) {
  const int t = host.clock();
  Instance& m = open({choice(number(1), 7)}, {note(1), kOther, controllerOut(1)});
  // The top bit is masked for the comparison (0x87 & 0x7F = 7), but the message goes out with its
  // bytes as they came.
  EXPECT_EQ(play(m, {msg(0xB0, 0x87, 100)}),
            (std::vector<Sent>{{controllerOut(1), t + 64, msg(0xB0, 0x87, 100)}}));
}

TEST_F(Separator, UnconnectedBenderAndAftertouchDropTheirMessages) {
  Instance& m = open({}, {note(1), kOther});
  // The other-messages output is connected and stays silent: bends and channel aftertouch do not
  // fall back to it, unlike a controller without an output.
  EXPECT_TRUE(play(m, {msg(0xE0, 1, 2), msg(0xD0, 50, 0)}).empty());
}

TEST_F(Separator, TheChannelTestLetsASystemMessageWithMatchingLowBitsThrough) {
  // 0xF8 has 8 in its low four bits, the stored value of channel 9, so it passes the channel
  // comparison and goes to the other-messages output. On channel 1 the same byte fails, as does a
  // note on channel 2.
  Instance& nine = open({choice(kChannel, 8)}, {note(1), kOther});
  const int t = host.clock();
  EXPECT_EQ(play(nine, {0xF8}), (std::vector<Sent>{{kOther, t, 0xF8}}));
  Instance& one = open({}, {note(1), kOther});
  EXPECT_TRUE(play(one, {0xF8, msg(0x91, 60, 100)}).empty());
}

TEST_F(Separator, AChangeOfModeOrChannelWhileActiveEndsTheNotesOfThePreviousChannel) {
  // Opened step by step instead of through openModule, with Active set before the inputs are
  // announced. The first block then starts at clock 0, which is the clock the messages below
  // carry.
  Instance& m = host.add(library);
  m.queryPins();
  m.setConnected(note(1), true);
  m.setConnected(note(3), true);
  m.open();
  m.setInt(kActive, 1);
  m.announceInputs();
  host.run(64);
  // The first mode status after open, while active, ends the notes of channel 1.
  EXPECT_EQ(sentMidi(m),
            (std::vector<Sent>{{note(1), 0, msg(0xB0, 123, 0)}, {note(3), 0, msg(0xB0, 123, 0)}}));
  play(m, {on(60)});
  m.clearOutputs();
  // The held note began on channel 1, so the reset must carry 0xB0: sent on the new channel, 0xB4,
  // it would leave the note sounding.
  m.setInt(kChannel, 4);
  host.run(64);
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{note(1), host.clock() - 64, msg(0xB0, 123, 0)},
                                            {note(3), host.clock() - 64, msg(0xB0, 123, 0)}}));
  m.clearOutputs();
  m.setInt(kNoteMode, kPoly3);
  host.run(64);
  // By now the previous channel is 4, so the mode change sends its reset with status 0xB4.
  EXPECT_EQ(sentMidi(m).front().message, msg(0xB4, 123, 0));
  // Unchanged values and Active OFF send nothing; OFF forgets the notes.
  play(m, {msg(0x94, 60, 100)});
  m.clearOutputs();
  m.setInt(kNoteMode, kPoly3);
  m.setInt(kActive, 0);
  m.setInt(kChannel, 5);
  host.run(64);
  EXPECT_TRUE(sentMidi(m).empty());
  m.setInt(kChannel, 4);
  m.setInt(kActive, 1);
  host.run(64);
  m.clearOutputs();
  // With the earlier note still in voice 1, or the rotation merely going on, Poly3 would choose
  // output 2. Output 1 shows that both began again.
  EXPECT_EQ(outputsOf(m, {msg(0x94, 61, 100)}), (std::vector<int>{1}));
}

TEST_F(Separator, AVelocityByteOf0x80IsANoteOff) {
  Instance& m = open({});
  const int t = host.clock();
  // 0x80 masked to seven bits is velocity 0, which MIDI treats as a note-off. It goes to the
  // output that held 60, with the masked byte, and frees it for 62.
  EXPECT_EQ(
      play(m, {on(60), msg(0x90, 60, 0x80), on(62)}),
      (std::vector<Sent>{
          {note(1), t, on(60)}, {note(1), t + 10, msg(0x90, 60, 0)}, {note(1), t + 20, on(62)}}));
}

TEST_F(Separator, NoteVelocitiesFollowTheContourOnEveryOutput) {
  Instance& m = open({choice(kContour, 1), choice(kNoteMode, kUnison3)});
  for (const Sent& s : play(m, {on(60, 100), msg(0x90, 60, 0)})) {
    // The velocity is the third byte of the message. Contour 1 turns 100 into 79, which fits a
    // squared curve (100 * 100 / 127 = 78.7), and leaves 0 at 0 so that a note-off stays one. The
    // loop covers the copies on the three unison outputs.
    const int velocity = (s.message >> 16) & 0x7F;
    EXPECT_TRUE(velocity == 79 || velocity == 0) << s;
  }
}

TEST_F(Separator, InstancesKeepTheirOwnSlotsAndCloseInEitherOrder) {
  Instance& a = open({});
  Instance& b = open({choice(kNoteMode, kPoly2)});
  // Both instances get the same notes at the same clocks. The first, in Separate, puts the third
  // note on output 3; the second, in Poly2, drops it. Shared slots would disturb one or the other.
  const int t = host.clock();
  for (Instance* m : {&a, &b})
    for (int n = 0; n < 3; ++n) m->sendMidi(kMidiIn, t + n, on(60 + n));
  host.run(64);
  EXPECT_EQ(sentOn(a, note(3)), (std::vector<Sent>{{note(3), t + 2, on(62)}}));
  EXPECT_EQ(sentMidi(b),
            (std::vector<Sent>{{note(1), t, on(60)}, {note(2), t + 1, on(61)}}));  // two voices
  // The second instance runs one more block after the first has closed, so anything the first took
  // down with it would show. The two closes use opposite orders of the GUI and audio sides.
  EXPECT_EQ(host.close(a, CloseOrder::GuiFirst).audio_answer, 1);
  host.run(64);
  EXPECT_EQ(host.close(b, CloseOrder::AudioFirst).audio_answer, 1);
}

}  // namespace
}  // namespace separator_test
