// The gated note delays through the test host: echo clocks in beats at the
// tempo input, velocities, transposes and channels per tap, the note
// range, the feedback chain through the module's own input, and the panic
// edge.
#include <cmath>
#include <limits>

#include "midi_host.h"

namespace note_delays_test {
namespace {

using namespace midi_test;

// Pin numbers follow the module's layout: five general inputs from 0, then six pins per tap
// starting at 5. Tap 0 takes 5 to 10, tap 7 takes 47 to 52, and the shared pins from kFeedback on
// follow at 53.
enum Pin { kMidiIn, kChannel, kRangeLow, kRangeHigh, kTempo };
constexpr int kFeedback = 53, kShutdown = 54, kActive = 55, kReset = 56;
constexpr int time(int tap) { return 5 + 6 * tap; }
constexpr int gate(int tap) { return 6 + 6 * tap; }
constexpr int percent(int tap) { return 7 + 6 * tap; }
constexpr int transpose(int tap) { return 8 + 6 * tap; }
constexpr int channelOf(int tap) { return 9 + 6 * tap; }
constexpr int out(int tap) { return 10 + 6 * tap; }
// These are out(0) to out(7) in rising order. The panic tests build their expected lists in this
// order, so reordering the array would break those comparisons.
constexpr int kAllOuts[] = {10, 16, 22, 28, 34, 40, 46, 52};
// The top byte set on a note the module sends to its own input. The module uses it to tell a
// fed-back note from a played one, as the note range test shows.
constexpr unsigned kMark = 0xFF000000u;

// Volts on the audio inputs are tenths: 120 V of tempo is 12.0, 1 beat is 0.1.
constexpr float volts(float v) { return v * 0.1f; }

// The mark is combined as unsigned because it sets the highest bit; the result is turned back to
// int to match the message type in Sent.
int fedBack(int status, int note, int velocity) {
  return static_cast<int>(static_cast<unsigned>(msg(status, note, velocity)) | kMark);
}

// The library is declared before the host, so the host is destroyed first and the module's code is
// still loaded while its instances go away.
class NoteDelays : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test opens a module from a
  // library that did not load.
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  // Active at 120 BPM, every output connected, with those settings; what
  // the module sends on its own input comes back to it at its stamp. What
  // open sent is kept.
  Instance& openKept(Host& h, std::vector<Setting> settings) {
    // The common settings go in front, so a test's own setting for the same pin comes later and
    // wins. The "Active OFF" and "tempo 0" cases depend on that order.
    settings.insert(settings.begin(), {choice(kActive, 1), audio(kTempo, volts(120))});
    return openModule(h, library, {std::begin(kAllOuts), std::end(kAllOuts)}, settings, {},
                      [&h](Instance& m) { EXPECT_TRUE(h.connect(m, kMidiIn, m, kMidiIn)); });
  }
  // The same with what open sent cleared.
  Instance& openOn(Host& h, std::vector<Setting> settings) {
    // Clearing happens after the open, so a test's expected list holds just what its own input
    // causes.
    Instance& m = openKept(h, std::move(settings));
    m.clearOutputs();
    return m;
  }
  Instance& open(std::vector<Setting> settings) { return openOn(host, std::move(settings)); }

  // Plays one message and runs until every stamp has passed.
  std::vector<Sent> play(Instance& m, int clock, int message, int samples = 200000) {
    // Returns everything sent since the last clear, not just the answer to this message. A test
    // that plays again after some output must call clearOutputs in between. The default of 200000
    // samples is about nine beats at 120 BPM, enough for a feedback chain to run out.
    m.sendMidi(kMidiIn, clock, message);
    host.run(samples);
    expectNoFaults(m);
    return sentMidi(m);
  }

  Library library{MIDI_NOTE_DELAYS_LIBRARY};
  Host host;
};

// Open sends nothing, however the taps and the feedback are set; a
// Reset/Panic input already high at open is a rising edge like any other.
TEST_F(NoteDelays, WhatOpenSends) {
  // Read before the open, because the panic messages sent during the open are expected to carry
  // this clock.
  const int t = host.clock();
  Instance& quiet = openKept(host, {audio(time(0), 0.0f), choice(transpose(0), 0),
                                    audio(kFeedback, 1.0f), choice(kRangeLow, 0)});
  EXPECT_TRUE(sentMidi(quiet).empty());
  EXPECT_TRUE(quiet.statusOutputs().empty());
  Host h;
  Instance& held = openKept(h, {audio(kReset, 1.0f)});
  std::vector<Sent> expected;
  // Vectors compare in order, so this also fixes the sequence: all 16 channels of one output
  // before the next output, 128 messages in total. Controller 123 is All Notes Off.
  for (int pin : kAllOuts)
    for (int ch = 0; ch < 16; ++ch) expected.push_back({pin, t, msg(0xB0 | ch, 123, 0)});
  EXPECT_EQ(sentMidi(held), expected);
  expectNoFaults(held);
}

TEST_F(NoteDelays, AnEchoIsANoteOnAndItsNoteOffStampedInBeatsAhead) {
  Instance& m = open({audio(time(0), volts(1)), audio(gate(0), volts(0.5f)),
                      choice(transpose(0), 0), choice(channelOf(0), 2)});
  // One beat is 22050 samples, so the note-on lies at 1000 + 22050 = 23050, and half a beat of
  // gate puts the note-off at 23050 + 11025 = 34075. Channel choice 2 gives the status nibble 2.
  // Both messages are sent during the short run and carry stamps far beyond its end.
  EXPECT_EQ(play(m, 1000, msg(0x90, 60, 100), 1000),
            (std::vector<Sent>{{out(0), 23050, msg(0x92, 60, 100)},
                               {out(0), 34075, msg(0x82, 60, 100)}}));
}

TEST_F(NoteDelays, EachTapHasItsOwnTimeGateVelocityTransposeChannelAndOutput) {
  Instance& m =
      open({audio(time(0), volts(0.5f)), audio(gate(0), volts(0.25f)), choice(transpose(0), 12),
            choice(percent(0), 50), choice(channelOf(0), 0), audio(time(3), volts(2)),
            audio(gate(3), volts(1)), choice(transpose(3), -5), choice(percent(3), 10),
            choice(channelOf(3), 15), audio(time(7), 0.0f), audio(gate(7), 0.0f),
            choice(transpose(7), 0), choice(percent(7), 200), choice(channelOf(7), 7)});
  // 22050 samples per beat at 120 BPM and 44.1 kHz.
  EXPECT_EQ(play(m, 64, msg(0x90, 60, 100), 64),
            (std::vector<Sent>{{out(0), 64 + 11025, msg(0x90, 72, 50)},
                               {out(0), 64 + 11025 + 5512, msg(0x80, 72, 50)},
                               // 10 % of 100 is 10 in integers
                               {out(3), 64 + 44100, msg(0x9F, 55, 10)},
                               {out(3), 64 + 44100 + 22050, msg(0x8F, 55, 10)},
                               {out(7), 64, msg(0x97, 60, 127)},
                               {out(7), 64, msg(0x87, 60, 127)}}));
}

TEST_F(NoteDelays, TapsThatCannotSoundSendNothing) {
  struct Case {
    const char* name;
    std::vector<Setting> settings;
    int in;
  };
  // A tap is off until its transpose is set, so nearly every case first switches tap 0 on and then
  // adds the one condition that must silence it. 1 % of 99 is 0 in integers, 120 + 12 is 132 and
  // 47 - 48 is -1. Channel choices run from 0 to 15, so 16 names no channel.
  const Case cases[] = {
      {"every transpose OFF", {audio(kFeedback, 1.0f)}, msg(0x90, 60, 100)},
      {"velocity 0 %", {choice(transpose(0), 0), choice(percent(0), 0)}, msg(0x90, 60, 100)},
      {"1 % of a low velocity",
       {choice(transpose(0), 0), choice(percent(0), 1)},
       msg(0x90, 60, 99)},
      {"above 127 after transposing",
       {choice(transpose(0), 12), audio(kFeedback, 1.0f)},
       msg(0x90, 120, 100)},
      {"below 0 after transposing", {choice(transpose(0), -48)}, msg(0x90, 47, 100)},
      {"note-off", {choice(transpose(0), 0)}, msg(0x80, 60, 100)},
      {"velocity 0", {choice(transpose(0), 0)}, msg(0x90, 60, 0)},
      {"another channel", {choice(transpose(0), 0)}, msg(0x91, 60, 100)},
      {"Active OFF", {choice(transpose(0), 0), choice(kActive, 0)}, msg(0x90, 60, 100)},
      {"control change", {choice(transpose(0), 0)}, msg(0xB0, 60, 100)},
      {"tempo 0", {choice(transpose(0), 0), audio(kTempo, 0.0f)}, msg(0x90, 60, 100)},
      {"tempo below 0", {choice(transpose(0), 0), audio(kTempo, -12.0f)}, msg(0x90, 60, 100)},
      {"tempo NaN",
       {choice(transpose(0), 0), audio(kTempo, std::numeric_limits<float>::quiet_NaN())},
       msg(0x90, 60, 100)},
      {"a channel past 16",
       {choice(transpose(0), 0), choice(channelOf(0), 16)},
       msg(0x90, 60, 100)},
  };
  for (const Case& c : cases) {
    // A fresh host per case keeps clocks and instances of one case out of the next.
    Host h;
    Instance& m = openOn(h, c.settings);
    m.sendMidi(kMidiIn, 64, c.in);
    h.run(64);
    // The list also covers what the module sends on its own input, so an empty one proves that
    // nothing was fed back either.
    EXPECT_TRUE(sentMidi(m).empty()) << c.name << ": " << sentMidi(m).size();
    expectNoFaults(m);
  }
}

TEST_F(NoteDelays, FeedbackRepeatsTheLastDefinedEchoUntilTheShutdownVelocity) {
  // 5 V of feedback halves the velocity each time; 12 is below the shutdown of 20.
  Instance& m = open({audio(time(0), volts(1)), choice(transpose(0), 12), audio(kFeedback, 0.5f),
                      choice(kShutdown, 20)});
  // The long run is needed because each round starts only when the fed-back note arrives: the echo
  // stamped 66214 is not produced before the clock reaches 44164.
  const std::vector<Sent> sent = play(m, 64, msg(0x90, 60, 100));
  std::vector<Sent> echoes, fed;
  // Split by pin, so the test does not fix how echoes and fed-back notes interleave.
  for (const Sent& s : sent) (s.pin == kMidiIn ? fed : echoes).push_back(s);
  // Each round adds 12 to the note and plays the velocity that was fed back. The gate is left at
  // zero, so each note-off shares the stamp of its note-on.
  EXPECT_EQ(echoes, (std::vector<Sent>{{out(0), 64 + 22050, msg(0x90, 72, 100)},
                                       {out(0), 64 + 22050, msg(0x80, 72, 100)},
                                       {out(0), 64 + 44100, msg(0x90, 84, 50)},
                                       {out(0), 64 + 44100, msg(0x80, 84, 50)},
                                       {out(0), 64 + 66150, msg(0x90, 96, 25)},
                                       {out(0), 64 + 66150, msg(0x80, 96, 25)}}));
  // What is fed back is the echo's transposed note at the echo's stamp, with feedback applied to
  // the velocity: 72 goes back at 50, 84 at 25. Note 96 would go back at 12 and does not.
  EXPECT_EQ(fed, (std::vector<Sent>{{kMidiIn, 64 + 22050, fedBack(0x90, 72, 50)},
                                    {kMidiIn, 64 + 44100, fedBack(0x90, 84, 25)}}));
}

// Feedback goes on while its velocity is at least the shutdown value: with
// 5 V the fed-back velocities are 50, 25, 12.
TEST_F(NoteDelays, AFeedbackVelocityEqualToTheShutdownStillFeedsBack) {
  struct Case {
    int shutdown;
    int fed;  // notes fed back: 72 at 50, then 84 at 25
  };
  // Each pair of cases straddles a boundary. With 25 the second velocity just passes (25 >= 25),
  // with 26 it fails; with 50 the first just passes, with 51 even that one stops.
  for (const Case& c : {Case{25, 2}, Case{26, 1}, Case{50, 1}, Case{51, 0}}) {
    SCOPED_TRACE(c.shutdown);
    Host h;
    Instance& m = openOn(h, {audio(time(0), volts(1)), choice(transpose(0), 12),
                             audio(kFeedback, 0.5f), choice(kShutdown, c.shutdown)});
    m.sendMidi(kMidiIn, 64, msg(0x90, 60, 100));
    h.run(200000);
    const std::vector<Sent> all = {{kMidiIn, 64 + 22050, fedBack(0x90, 72, 50)},
                                   {kMidiIn, 64 + 44100, fedBack(0x90, 84, 25)}};
    // The expected list is the first c.fed entries of the full chain, so a lower count must cut it
    // at the end.
    EXPECT_EQ(sentOn(m, kMidiIn), std::vector<Sent>(all.begin(), all.begin() + c.fed));
    // The played note and each fed-back one give a note-on and a note-off, so two notes fed back
    // make 2 * 3 = 6 messages.
    EXPECT_EQ(sentOn(m, out(0)).size(), 2u * (c.fed + 1)) << "an echo for each note";
    expectNoFaults(m);
  }
}

// Echo notes 127 and 0 sound and are fed back; 128 and -1 do neither.
TEST_F(NoteDelays, EchoNotes127And0SoundAndFeedBack) {
  struct Case {
    int note, transpose;
    bool sounds;
  };
  // The four sums are 127, 128, 0 and -1, one on each side of both ends of the MIDI note range.
  for (const Case& c :
       {Case{115, 12, true}, Case{116, 12, false}, Case{12, -12, true}, Case{11, -12, false}}) {
    const int echo = c.note + c.transpose;
    SCOPED_TRACE(echo);
    Host h;
    Instance& m = openOn(
        h, {audio(time(0), volts(1)), choice(transpose(0), c.transpose), audio(kFeedback, 0.5f)});
    m.sendMidi(kMidiIn, 64, msg(0x90, c.note, 100));
    // The short run ends long before the fed-back note is due at 22114, so just the first round is
    // seen.
    h.run(64);
    const int at = 64 + 22050;
    EXPECT_EQ(sentOn(m, out(0)), c.sounds ? (std::vector<Sent>{{out(0), at, msg(0x90, echo, 100)},
                                                               {out(0), at, msg(0x80, echo, 100)}})
                                          : std::vector<Sent>{});
    EXPECT_EQ(sentOn(m, kMidiIn), c.sounds
                                      ? (std::vector<Sent>{{kMidiIn, at, fedBack(0x90, echo, 50)}})
                                      : std::vector<Sent>{});
    expectNoFaults(m);
  }
}

TEST_F(NoteDelays, FeedbackFromAnEchoWithoutDelayComesOneSampleLater) {
  Instance& m = open({choice(transpose(0), 0), choice(transpose(1), 7), audio(kFeedback, 0.5f),
                      choice(kShutdown, 40)});
  // Both taps sound without delay, but the note fed back is 67, from tap 1, the last tap that is
  // switched on. Its stamp is 101 instead of 100, so the chain moves ahead in time. The next
  // velocity would be 25, below the shutdown of 40, which leaves exactly one fed-back note.
  const std::vector<Sent> sent = play(m, 100, msg(0x90, 60, 100), 64);
  EXPECT_EQ(sent.front(), (Sent{out(0), 100, msg(0x90, 60, 100)}));
  EXPECT_EQ(sentOn(m, kMidiIn), (std::vector<Sent>{{kMidiIn, 101, fedBack(0x90, 67, 50)}}));
}

TEST_F(NoteDelays, FeedbackStopsWhenTheFedBackNoteLeavesTheRange) {
  // Full feedback never lowers the velocity; the transpose walks the note out.
  Instance& m =
      open({audio(time(0), volts(0.25f)), choice(transpose(0), 24), audio(kFeedback, 1.0f)});
  // The result is not needed here; the messages stay recorded on the instance and are read by pin
  // below.
  play(m, 64, msg(0x90, 60, 100));
  std::vector<int> notes;
  // Keeps the note-ons by their status nibble and takes the note number from the second byte, so
  // note-offs do not count twice.
  for (const Sent& s : sentOn(m, out(0)))
    if ((s.message & 0xF0) == 0x90) notes.push_back((s.message >> 8) & 0x7F);
  EXPECT_EQ(notes, (std::vector<int>{84, 108}));
  EXPECT_EQ(sentOn(m, kMidiIn).size(), 2u);  // 84 and 108; 108 + 24 is no note
}

TEST_F(NoteDelays, FeedbackAboveFullScaleIsHeldToVelocity127) {
  Instance& m = open({audio(time(0), volts(1)), choice(transpose(0), 1), audio(kFeedback, 3.0f),
                      choice(kShutdown, 1)});
  // 300 % of 100 would be velocity 300, which does not fit into 7 bits. The run is short, so the
  // chain stops being watched after one step.
  play(m, 64, msg(0x90, 60, 100), 64);
  const std::vector<Sent> fed = sentOn(m, kMidiIn);
  ASSERT_EQ(fed.size(), 1u);
  EXPECT_EQ(fed[0].message, fedBack(0x90, 61, 127));
  // Infinite feedback likewise; NaN feedback feeds nothing back.
  for (float f :
       {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    Host h;
    // Opened directly rather than through the fixture, so the module is not connected to its own
    // input. What it sends there is still recorded but does not come back, and one note gives at
    // most one fed-back note.
    Instance& n = openModule(h, library, {out(0)},
                             {choice(kActive, 1), audio(kTempo, volts(120)),
                              choice(transpose(0), 1), audio(kFeedback, f)});
    n.sendMidi(kMidiIn, 64, msg(0x90, 60, 100));
    h.run(64);
    const std::vector<Sent> fed2 = sentOn(n, kMidiIn);
    if (std::isnan(f)) {
      EXPECT_TRUE(fed2.empty());
    } else {
      ASSERT_EQ(fed2.size(), 1u);
      EXPECT_EQ(fed2[0].message, fedBack(0x90, 61, 127));
    }
  }
}

TEST_F(NoteDelays, TheNoteRangeAppliesToPlayedNotesOnly) {
  Instance& m = open({choice(transpose(0), 0), choice(kRangeLow, 48), choice(kRangeHigh, 72)});
  // Notes 47 and 73 lie just outside the range and 48 and 72 are its ends, so both limits are
  // checked as inclusive. The first two calls send nothing, which is why no clear is needed
  // between them.
  EXPECT_TRUE(play(m, 64, msg(0x90, 47, 100), 64).empty());
  EXPECT_TRUE(play(m, 128, msg(0x90, 73, 100), 64).empty());
  EXPECT_EQ(play(m, 192, msg(0x90, 48, 100), 64).size(), 2u);
  m.clearOutputs();
  // Note 40 is below the low limit but carries the mark, so the range does not apply to it.
  // Transposed echoes could otherwise be cut off by a range meant for played notes.
  EXPECT_EQ(
      play(m, 256, fedBack(0x90, 40, 90), 64),
      (std::vector<Sent>{{out(0), 256, msg(0x90, 40, 90)}, {out(0), 256, msg(0x80, 40, 90)}}));
  m.clearOutputs();
  EXPECT_EQ(play(m, 320, msg(0x90, 72, 100), 64).size(), 2u) << "the high limit is in the range";
}

TEST_F(NoteDelays, AnEchoOfVelocity1Sounds) {
  // 1 % of 100: the lowest velocity that sounds.
  Instance& m = open({choice(transpose(0), 0), choice(percent(0), 1)});
  // The counterpart of the 99 case above: 100 * 1 / 100 is 1 and sounds, 99 * 1 / 100 is 0 and
  // does not.
  EXPECT_EQ(play(m, 64, msg(0x90, 60, 100), 64),
            (std::vector<Sent>{{out(0), 64, msg(0x90, 60, 1)}, {out(0), 64, msg(0x80, 60, 1)}}));
}

TEST_F(NoteDelays, ANegativeOrNaNGateEndsTheEchoAtItsNoteOn) {
  for (float g : {-1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                  -std::numeric_limits<float>::infinity()}) {
    Host h;
    Instance& m =
        openModule(h, library, {out(0)},
                   {choice(kActive, 1), audio(kTempo, volts(120)), choice(transpose(0), 0),
                    audio(time(0), volts(1)), audio(gate(0), g)});
    m.sendMidi(kMidiIn, 64, msg(0x90, 60, 100));
    h.run(64);
    // The note-off must not be stamped before its note-on, or the note would be left hanging; both
    // are expected at 64 + 22050, with the note-on first.
    EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{out(0), 64 + 22050, msg(0x90, 60, 100)},
                                              {out(0), 64 + 22050, msg(0x80, 60, 100)}}))
        << g;
    expectNoFaults(m);
  }
}

TEST_F(NoteDelays, ANegativeTimeStartsTheEchoAtOnceAndAHugeOneStaysAhead) {
  // These are raw input values, not beats. Infinity and 1e30 exceed what an int can hold, and
  // converting such a float to int is undefined in C++, so the delay has to be bounded before it
  // becomes a stamp.
  for (float t : {-3.0f, std::numeric_limits<float>::infinity(), 1e30f}) {
    Host h;
    Instance& m =
        openModule(h, library, {out(0)},
                   {choice(kActive, 1), audio(kTempo, volts(120)), choice(transpose(0), 0),
                    audio(time(0), t), audio(gate(0), volts(1))});
    m.sendMidi(kMidiIn, 64, msg(0x90, 60, 100));
    h.run(64);
    const std::vector<Sent> sent = sentMidi(m);
    ASSERT_EQ(sent.size(), 2u) << t;
    if (t < 0) {
      EXPECT_EQ(sent[0].clock, 64);
    } else {
      // 1 << 29 is 536870912 samples, so a huge time must stay a long delay and not collapse to a
      // small or negative stamp.
      EXPECT_GT(sent[0].clock, 1 << 29) << t;
    }
    EXPECT_GE(sent[1].clock, sent[0].clock) << t;
    expectNoFaults(m);
  }
}

// A huge time and a huge gate together: the note-off still lies ahead of
// the clock in clock order, never half the clock's range away, where it
// would read as past.
TEST_F(NoteDelays, AHugeTimeAndAHugeGateTogetherStayAheadOfTheClock) {
  for (float v : {std::numeric_limits<float>::infinity(), 1e30f}) {
    Host h;
    Instance& m = openModule(h, library, {out(0)},
                             {choice(kActive, 1), audio(kTempo, volts(120)),
                              choice(transpose(0), 0), audio(time(0), v), audio(gate(0), v)});
    m.sendMidi(kMidiIn, 64, msg(0x90, 60, 100));
    h.run(64);
    const std::vector<Sent> sent = sentMidi(m);
    ASSERT_EQ(sent.size(), 2u) << v;
    EXPECT_GT(sent[0].clock, 64) << v;
    // Stamps compare as signed ints here. If time and gate together passed the largest int, the
    // note-off would wrap to a negative stamp and fail this check.
    EXPECT_GE(sent[1].clock, sent[0].clock) << v;
    expectNoFaults(m);
  }
}

TEST_F(NoteDelays, StampsStayExactLongAfterTheClockPassed2To24) {
  // A float sum with the clock would round these to a multiple of 2 or more.
  host.setClock((1 << 25) + 13);
  Instance& m =
      open({audio(time(0), volts(1)), audio(gate(0), volts(0.5f)), choice(transpose(0), 0)});
  // Three samples past the current clock, so the expected sums depend on every low bit of the
  // stamp being kept.
  const int t = host.clock() + 3;
  EXPECT_EQ(play(m, t, msg(0x90, 60, 100), 64),
            (std::vector<Sent>{{out(0), t + 22050, msg(0x90, 60, 100)},
                               {out(0), t + 22050 + 11025, msg(0x80, 60, 100)}}));
}

TEST_F(NoteDelays, ARisingResetEdgeSendsAllNotesOffOnEveryChannelOfEveryOutput) {
  Instance& m = open({choice(transpose(0), 0)});
  // The level is set before the status message announces the change, and the run then lets the
  // module read it. Each press takes 64 samples.
  auto press = [&](float v) {
    m.setAudio(kReset, v);
    m.sendStatus(kReset, PS_ONE_CHANGE, host.clock());
    host.run(64);
  };
  press(1.0f);
  std::vector<Sent> expected;
  // The run has already advanced the clock by 64, so subtracting it gives the clock at which the
  // button was pressed.
  for (int pin : kAllOuts)
    for (int ch = 0; ch < 16; ++ch)
      expected.push_back({pin, host.clock() - 64, msg(0xB0 | ch, 123, 0)});
  EXPECT_EQ(sentMidi(m), expected);
  m.clearOutputs();
  press(1.0f);  // held
  // 0.5 still counts as high, so no edge follows. The input has to fall to 0 before the next press
  // sends the 8 * 16 = 128 messages again.
  press(0.5f);
  EXPECT_TRUE(sentMidi(m).empty());
  press(0.0f);
  press(1.0f);
  EXPECT_EQ(sentMidi(m).size(), 128u);
  expectNoFaults(m);
}

TEST_F(NoteDelays, InstancesEchoOnTheirOwnAndCloseInEitherOrder) {
  Instance& a =
      openModule(host, library, {out(0)},
                 {choice(kActive, 1), audio(kTempo, volts(120)), choice(transpose(0), 1)}, "a");
  Instance& b = openModule(host, library, {out(0)},
                           {choice(kActive, 1), audio(kTempo, volts(60)), choice(transpose(0), 2),
                            audio(time(0), volts(1))},
                           "b");
  a.sendMidi(kMidiIn, host.clock(), msg(0x90, 60, 100));
  b.sendMidi(kMidiIn, host.clock(), msg(0x90, 60, 100));
  // Sending does not move the clock, so this is still the stamp of both notes.
  const int t = host.clock();
  host.run(64);
  EXPECT_EQ(sentOn(a, out(0)).front(), (Sent{out(0), t, msg(0x90, 61, 100)}));
  // At 60 BPM one beat is 44100 samples, twice that of 120 BPM. The differing tempo, time and
  // transpose would show any state shared by the two instances.
  EXPECT_EQ(sentOn(b, out(0)).front(), (Sent{out(0), t + 44100, msg(0x90, 62, 100)}));
  EXPECT_EQ(host.close(b, CloseOrder::GuiFirst).audio_answer, 1);
  // The remaining instance must keep running after the other has closed.
  host.run(64);
  EXPECT_EQ(host.close(a, CloseOrder::AudioFirst).audio_answer, 1);
}

}  // namespace
}  // namespace note_delays_test
