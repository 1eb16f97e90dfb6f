// The GUI multi trigger through both sides: notes at the input light their
// triggers' GUI pins, GUI pins set from a panel play their triggers' notes,
// the through switch, and the trigger message between the sides.
#include <limits>

#include "midi_host.h"

namespace multi_trigger_test {
namespace {

using namespace midi_test;

constexpr int kMidiIn = 0, kThrough = 1, kMidiOut = 2, kShift = 3;
// Each trigger has three input pins in a row, note, velocity and channel, starting at pin 4:
// trigger 1 has 4, 5 and 6, trigger 13 has 40, 41 and 42.
constexpr int noteOf(int k) { return 4 + 3 * (k - 1); }  // trigger k = 1..13
constexpr int velocityOf(int k) { return 5 + 3 * (k - 1); }
constexpr int channelOf(int k) { return 6 + 3 * (k - 1); }
// The GUI pins follow the last input pin: 43 for trigger 1 up to 55 for trigger 13.
constexpr int guiPin(int k) { return 42 + k; }  // "k: Note Trigger (animation)"

class MultiTrigger : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  Instance& open(std::initializer_list<Setting> settings, const std::string& name = {}) {
    return openModule(host, library, {kMidiOut}, settings, name);
  }

  void play(Instance& m, int message) {
    m.sendMidi(kMidiIn, host.clock(), message);
    host.run(host.blockSize());
  }

  // What the thirteen GUI pins show, as 0 and 1.
  static std::vector<float> lit(Instance& m) {
    std::vector<float> out;
    for (int k = 1; k <= 13; ++k) out.push_back(m.guiFloat(guiPin(k)));
    return out;
  }
  static std::vector<float> only(int k) {
    std::vector<float> out(13, 0.0f);
    if (k >= 1) out[static_cast<size_t>(k - 1)] = 1.0f;
    return out;
  }

  Library library{MIDI_MULTI_TRIGGER_LIBRARY};
  Host host;
};

// Open plays nothing and lights nothing: no MIDI, no status, no trigger
// message to the panel, every trigger pin 0.0.
TEST_F(MultiTrigger, WhatOpenSends) {
  for (int through : {0, 1}) {
    SCOPED_TRACE(through);
    Host h;
    Instance& m = openModule(h, library, {kMidiOut},
                             {choice(kThrough, through), choice(kShift, 12), choice(noteOf(1), 60),
                              choice(channelOf(1), 0), choice(noteOf(13), 0)});
    EXPECT_TRUE(sentMidi(m).empty());
    EXPECT_TRUE(m.statusOutputs().empty());
    EXPECT_TRUE(m.log().requests(Side::Audio, HR_TO_GUI).empty());
    EXPECT_EQ(lit(m), only(0));
    expectNoFaults(m);
  }
}

TEST_F(MultiTrigger, TheAudioSideHasNoPinsForTheGuiTriggers) {
  Instance& m = open({});
  // Pins 0 to 42; the thirteen GUI pins, 43 to 55, exist only on the GUI side.
  EXPECT_EQ(m.pinCount(), 43);
  ASSERT_NE(m.guiPin(guiPin(13)), nullptr);
  EXPECT_EQ(m.guiPin(guiPin(13))->name, "13: Note Trigger (animation)");
}

TEST_F(MultiTrigger, AMatchingNoteLightsItsTriggerUntilItsNoteOff) {
  // With through off, anything at the MIDI output could only come from a trigger, which the check
  // for no MIDI at the end relies on.
  Instance& m = open({choice(kThrough, 0), choice(noteOf(1), 60), choice(channelOf(1), 0)});
  play(m, msg(0x90, 60, 100));
  EXPECT_EQ(lit(m), only(1));
  play(m, msg(0x80, 60, 0));
  EXPECT_EQ(lit(m), only(0));
  play(m, msg(0x90, 60, 100));
  play(m, msg(0x90, 60, 0));  // velocity 0 is a note-off
  EXPECT_EQ(lit(m), only(0));
  play(m, msg(0x90, 60, 100));
  play(m, msg(0x90, 60, 0x80));  // seven bits of velocity: 0 again
  EXPECT_EQ(lit(m), only(0));
  play(m, msg(0x91, 60, 100));  // another channel
  play(m, msg(0xA0, 60, 100));  // not a note
  EXPECT_EQ(lit(m), only(0));
  EXPECT_TRUE(sentMidi(m).empty()) << "our own pin writes must not play back";
  expectNoFaults(m);
}

TEST_F(MultiTrigger, OnlyTheFirstOfTwoMatchingTriggersLights) {
  Instance& m = open({choice(noteOf(4), 62), choice(channelOf(4), 3), choice(noteOf(9), 62),
                      choice(channelOf(9), 3)});
  // Triggers 4 and 9 hold the same note and channel; the lower number wins, and velocity 1 is
  // enough.
  play(m, msg(0x93, 62, 1));
  EXPECT_EQ(lit(m), only(4));
}

TEST_F(MultiTrigger, TheNoteShiftMovesBothWhatLightsAndWhatPlays) {
  // The shift is added to the trigger's note, 60 + 12 = 72, so the unshifted 60 no longer matches.
  Instance& m = open({choice(kThrough, 0), choice(kShift, 12), choice(noteOf(1), 60)});
  play(m, msg(0x90, 60, 100));
  EXPECT_EQ(lit(m), only(0));
  play(m, msg(0x90, 72, 100));
  EXPECT_EQ(lit(m), only(1));
  m.clearOutputs();
  // The incoming note left the pin at 1, so it must go to 0 first: that release plays the
  // note-off, and only the new press plays the note-on, with 90, the velocity when none is set.
  m.setGuiFloat(guiPin(1), 0.0f);
  m.setGuiFloat(guiPin(1), 1.0f);
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kMidiOut, host.clock(), msg(0x80, 72, 64)},
                                            {kMidiOut, host.clock(), msg(0x90, 72, 90)}}));
}

TEST_F(MultiTrigger, AllNotesOffOnAnyChannelClearsEveryTrigger) {
  Instance& m = open({choice(noteOf(1), 60), choice(noteOf(13), 61), choice(channelOf(13), 4)});
  play(m, msg(0x90, 60, 100));
  play(m, msg(0x94, 61, 100));
  EXPECT_EQ(m.guiFloat(guiPin(13)), 1.0f);
  // Controllers 120 and 123 arrive on channels 5 and 9, which neither trigger uses: the reset
  // ignores the channel.
  play(m, msg(0xB5, 120, 0));
  EXPECT_EQ(lit(m), only(0));
  play(m, msg(0x90, 60, 100));
  play(m, msg(0xB9, 123, 0));
  EXPECT_EQ(lit(m), only(0));
}

TEST_F(MultiTrigger, ClickingATriggerPlaysItsNoteAndReleasingEndsIt) {
  Instance& m = open({choice(kThrough, 0), choice(noteOf(3), 67), choice(velocityOf(3), 90),
                      choice(channelOf(3), 9)});
  // No block runs between the changes, so all four messages carry this clock.
  const int now = host.clock();
  // Only values above 0.5 are on: 1.0 starts the note, 0.5 ends it, 0.75 starts it again, and NaN
  // counts as off and ends it. The note-off goes out with velocity 64, not the trigger's 90.
  m.setGuiFloat(guiPin(3), 1.0f);
  m.setGuiFloat(guiPin(3), 0.5f);  // exactly 0.5 counts as off
  m.setGuiFloat(guiPin(3), 0.75f);
  m.setGuiFloat(guiPin(3), std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kMidiOut, now, msg(0x99, 67, 90)},
                                            {kMidiOut, now, msg(0x89, 67, 64)},
                                            {kMidiOut, now, msg(0x99, 67, 90)},
                                            {kMidiOut, now, msg(0x89, 67, 64)}}));
  expectNoFaults(m);
}

// A trigger sounds only with its note set, the shifted note within 0 to 127, the channel within 0
// to 15 and a velocity from 1 to 127. Shifted notes outside the range are 120 + 12 = 132 and 3 -
// 24 = -21.
TEST_F(MultiTrigger, TriggersThatCannotSoundPlayNothing) {
  struct Case {
    const char* name;
    std::vector<Setting> settings;
  };
  const Case cases[] = {
      {"Off", {choice(noteOf(1), -1)}},
      {"Off with a positive shift", {choice(noteOf(1), -1), choice(kShift, 5)}},
      {"shifted past 127", {choice(noteOf(1), 120), choice(kShift, 12)}},
      {"shifted below 0", {choice(noteOf(1), 3), choice(kShift, -24)}},
      {"channel past 16", {choice(noteOf(1), 60), choice(channelOf(1), 16)}},
      {"velocity 0", {choice(noteOf(1), 60), choice(velocityOf(1), 0)}},
      {"velocity past 127", {choice(noteOf(1), 60), choice(velocityOf(1), 300)}},
  };
  for (const Case& c : cases) {
    Host h;
    std::vector<Setting> settings = {choice(kThrough, 0)};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    Instance& m = openModule(h, library, {kMidiOut}, settings);
    m.setGuiFloat(guiPin(1), 1.0f);
    std::vector<Sent> sent = sentMidi(m);
    // In the two velocity cases a release may still send a note-off. sentMidi returns everything
    // since open, so a note-on from the press would still be in the list and fail the status
    // check.
    if (std::string(c.name) == "velocity 0" || std::string(c.name) == "velocity past 127") {
      m.setGuiFloat(guiPin(1), 0.0f);  // the note-off of a note never played is harmless
      sent = sentMidi(m);
      ASSERT_LE(sent.size(), 1u) << c.name;
      for (const Sent& s : sent) EXPECT_EQ(s.message & 0xF0, 0x80) << c.name;
      continue;
    }
    m.setGuiFloat(guiPin(1), 0.0f);
    EXPECT_TRUE(sentMidi(m).empty()) << c.name;
    // An Off trigger matches no note either.
    m.sendMidi(kMidiIn, h.clock(), msg(0x90, 4, 100));
    h.run(64);
    // Note 4 is what Off would become if the shift were added to it, -1 + 5, so this catches an
    // Off trigger treated as a real note.
    EXPECT_EQ(m.guiFloat(guiPin(1)), 0.0f) << c.name;
    expectNoFaults(m);
  }
}

// Shifted notes 127 and 0 play and light; past them (above) nothing plays.
TEST_F(MultiTrigger, ShiftedNotes127And0PlayAndLight) {
  for (auto [note, shift] : {std::pair{115, 12}, std::pair{12, -12}}) {
    SCOPED_TRACE(note + shift);
    Host h;
    Instance& m =
        openModuleCleared(h, library, {kMidiOut},
                          {choice(kThrough, 0), choice(noteOf(1), note), choice(kShift, shift)});
    m.setGuiFloat(guiPin(1), 1.0f);
    EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kMidiOut, h.clock(), msg(0x90, note + shift, 90)}}));
    // The pin goes dark again first, so the light checked below can only come from the incoming
    // note.
    m.setGuiFloat(guiPin(1), 0.0f);
    m.sendMidi(kMidiIn, h.clock(), msg(0x90, note + shift, 100));
    h.run(64);
    EXPECT_EQ(lit(m), only(1));
    expectNoFaults(m);
  }
}

// Numbers in the message count from 0, so 13 is the first one too high. A number in range is
// dropped as well when the upper half is 3, as in 5 + 0x30000. Trigger 1 has a note, so a message
// misread as number 0 would light or play it.
TEST_F(MultiTrigger, TriggerNumbersOutsideTheThirteenAreIgnoredOnBothSides) {
  Instance& m = open({choice(kThrough, 0), choice(noteOf(1), 60)});
  // To the GUI side: 13, 127 and 128 (which the low seven bits would read as 0).
  for (int v : {13 + 0x10000, 0x7F + 0x10000, 0x80 + 0x10000, 0xFFFF + 0x10000, 5 + 0x30000})
    m.guiCommand(GC_DSP_MESSAGE, 0, v, nullptr);
  EXPECT_EQ(lit(m), only(0));
  // To the audio side.
  for (int v : {13 + 0x10000, 0x80 + 0x10000, 0x7F + 0x20000, -1, 0x30000})
    m.audioCommand(MC_GUI_MESSAGE, 0, v, nullptr);
  EXPECT_TRUE(sentMidi(m).empty());
  expectNoFaults(m);
}

TEST_F(MultiTrigger, ThroughCopiesEveryMessageBeforeAnyTriggerHandling) {
  Instance& m = open({choice(noteOf(1), 60)});  // through is ON by default
  const int t = host.clock();
  for (int message : {msg(0x90, 60, 100), 0xF8, msg(0xB0, 123, 0), msg(0xE3, 0, 64)})
    m.sendMidi(kMidiIn, t, message);
  host.run(64);
  EXPECT_EQ(sentMidi(m), (std::vector<Sent>{{kMidiOut, t, msg(0x90, 60, 100)},
                                            {kMidiOut, t, 0xF8},
                                            {kMidiOut, t, msg(0xB0, 123, 0)},
                                            {kMidiOut, t, msg(0xE3, 0, 64)}}));
  EXPECT_EQ(lit(m), only(0));  // lit by the note, cleared by the controller
}

TEST_F(MultiTrigger, ATriggerClickedOnOnePanelLightsTheSameTriggerDownstream) {
  Instance& a = open({choice(kThrough, 0), choice(noteOf(7), 48), choice(channelOf(7), 2)}, "a");
  Instance& b = open({choice(kThrough, 0), choice(noteOf(7), 48), choice(channelOf(7), 2)}, "b");
  // The instances are joined by MIDI alone: a's trigger plays note 48 on channel 2, and b lights
  // because its trigger 7 holds the same pair.
  ASSERT_TRUE(host.connect(a, kMidiOut, b, kMidiIn));
  a.setGuiFloat(guiPin(7), 1.0f);
  host.run(64);
  EXPECT_EQ(lit(b), only(7));
  EXPECT_EQ(lit(a), only(7)) << "a's own pin stays as the panel set it";
  a.setGuiFloat(guiPin(7), 0.0f);
  host.run(64);
  EXPECT_EQ(lit(b), only(0));
  EXPECT_EQ(host.close(a, CloseOrder::GuiFirst).audio_answer, 1);
  EXPECT_EQ(host.close(b, CloseOrder::AudioFirst).gui_answer, 1);
}

TEST_F(MultiTrigger, QueuedMessagesArriveInTheirOrder) {
  // Set before open, so any messages of opening are queued too; delivering them first leaves only
  // the notes' messages in the queue.
  host.setDelivery(Delivery::Queued);
  Instance& m = open({choice(kThrough, 0), choice(noteOf(2), 50)});
  host.deliverMessages();
  play(m, msg(0x90, 50, 100));
  play(m, msg(0x80, 50, 100));
  play(m, msg(0x90, 50, 100));
  EXPECT_EQ(lit(m), only(0));
  host.deliverMessages();
  // The messages were on, off, on; with the off delivered last the trigger would end dark.
  EXPECT_EQ(lit(m), only(2));
  m.setGuiFloat(guiPin(2), 0.0f);
  // The release waits in the queue too, so its note-off appears only after the next delivery.
  EXPECT_TRUE(sentMidi(m).empty());
  host.deliverMessages();
  EXPECT_EQ(sentMidi(m).size(), 1u);
}

}  // namespace
}  // namespace multi_trigger_test
