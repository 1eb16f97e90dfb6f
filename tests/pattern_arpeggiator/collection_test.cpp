// Note collection: Add, Fill and Pass, Arp Hold, dropping keys when the
// slots are full, the all-notes-off reset, the channel filter, and the two
// routes by which a search for a free slot used to run forever.
#include <functional>

#include "arp_fixture.h"

namespace arp_test {
namespace {

constexpr int A = 60, B = 62, C = 64, D = 65, E = 67, F = 69;
enum Mode { kAdd = 0, kFill = 1, kPass = 2 };

struct CollectionCase {
  const char* what;
  int display_rows;
  Mode mode;
  std::function<void(SlotTest&, Instance&)> play;
  std::vector<int> slots;  // slots 0..display rows afterwards
};

using Collection = SlotTest;

TEST_F(Collection, KeysGoToSlotsAsTheModeSays) {
  const CollectionCase cases[] = {
      {"Add fills in turn", 3, kAdd,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.press(m, C);
       },
       {A, B, C, -1}},
      {"Add goes on from where it stopped", 3, kAdd,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.press(m, C); t.release(m, A); t.press(m, D);
       },
       {-1, B, C, D}},
      {"Fill refills the lowest released slot", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.press(m, C); t.release(m, A); t.press(m, D);
       },
       {D, B, C, -1}},
      {"a key finding every slot taken is dropped", 3, kAdd,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.press(m, C); t.press(m, D); t.press(m, E);
         t.release(m, E);  // finds nothing
       },
       {A, B, C, D}},
      {"a released slot is the next one in Add", 3, kAdd,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.press(m, C); t.press(m, D); t.press(m, E);
         t.release(m, B); t.press(m, F);
       },
       {A, F, C, D}},
      {"and in Fill", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.press(m, C); t.press(m, D); t.press(m, E);
         t.release(m, C); t.press(m, F);
       },
       {A, B, F, D}},
      {"a note-on of velocity 0 is a release", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.press(m, A, 0);
       },
       {-1, B, -1, -1}},
      {"Arp Hold keeps the chord when all keys are up", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, B); t.press(m, C);
         t.release(m, A); t.release(m, B); t.release(m, C);
       },
       {A, B, C, -1}},
      {"the next key after that starts a new chord", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, B); t.press(m, C);
         t.release(m, A); t.release(m, B); t.release(m, C);
         t.press(m, D);
       },
       {D, -1, -1, -1}},
      {"Arp Hold OFF empties the slots whose keys are up", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, B); t.press(m, C); t.release(m, B);
         t.setNow(m, arp::kArpHold, 0);
         t.press(m, D);  // the lowest empty slot
       },
       {A, D, C, -1}},
      {"Arp Hold OFF empties a slot whose key was pressed again in Pass", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A);
         t.setNow(m, arp::kNewNoteMode, kPass);
         t.press(m, A);  // passed on; its entry is that note-on now
         t.setNow(m, arp::kNewNoteMode, kFill);
         t.setNow(m, arp::kArpHold, 0);
         t.release(m, A);  // passes on, as its note-on did
       },
       {-1, -1, -1, -1}},
      {"the same key twice takes one slot, and its release frees it", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, A); t.release(m, A);
       },
       {-1, -1, -1, -1}},
      {"in Add too", 3, kAdd,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, A); t.press(m, B); t.release(m, A);
       },
       {-1, B, -1, -1}},
      {"the same key twice counts as one held key", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, A); t.release(m, A);
         t.press(m, B);  // every key is up: a new chord
       },
       {B, -1, -1, -1}},
      {"a key pressed again takes back its slot from a key that took it", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B);
         t.setNow(m, arp::kNewNoteMode, kAdd);  // collection restarts at slot 0
         t.press(m, C);                         // over A's slot
         t.press(m, A);
       },
       {A, B, -1, -1}},
      {"Channel In changed releases the keys down on the old channel", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B);
         t.setNow(m, arp::kChannelIn, 1);
         t.release(m, A); t.release(m, B);  // on the old channel: passed on
         t.press(m, C, 100, 1);
       },
       {C, -1, -1, -1}},
      {"in Add the next key goes on from where collection stopped", 3, kAdd,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B);
         t.setNow(m, arp::kChannelIn, 1);
         t.press(m, C, 100, 1);
       },
       {-1, -1, C, -1}},
      {"under Arp Hold they stay, and the next key starts a new chord", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, B);
         t.setNow(m, arp::kChannelIn, 1);
         t.press(m, C, 100, 1);
       },
       {C, -1, -1, -1}},
      {"so they stay while Arp Hold is ON", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, B);
         t.setNow(m, arp::kChannelIn, 1);
       },
       {A, B, -1, -1}},
      {"a key dropped on the old channel is not left counted as held", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, B); t.press(m, C); t.press(m, D); t.press(m, E);
         t.setNow(m, arp::kChannelIn, 1);
         t.press(m, F, 100, 1);
       },
       {F, -1, -1, -1}},
      {"Channel In 16, past the list, is channel 1 again: no change", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B);
         t.setNow(m, arp::kChannelIn, 16);
       },
       {A, B, -1, -1}},
      {"all notes off empties every slot", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.midi(m, 0xB0, 123, 0);
       },
       {-1, -1, -1, -1}},
      {"all sound off too, and collection starts at slot 0", 3, kAdd,
       [](SlotTest& t, Instance& m) {
         t.press(m, A); t.press(m, B); t.midi(m, 0xB0, 120, 0); t.press(m, C);
       },
       {C, -1, -1, -1}},
      {"other channels and controllers are not collected", 3, kFill,
       [](SlotTest& t, Instance& m) {
         t.press(m, A, 100, 1); t.midi(m, 0xB0, 7, 100); t.midi(m, 0xB1, 123, 0); t.press(m, B);
       },
       {B, -1, -1, -1}},
      // Before the fix these two looped for ever on the audio thread.
      {"a key after Arp Hold OFF put the next slot above the rows, rows full", 1, kFill,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kArpHold, 1);
         t.press(m, A); t.press(m, B);
         t.setNow(m, arp::kArpHold, 0);  // next free slot: 2, above the rows
         t.press(m, C);                            // to slot 2; no free slot is left
         t.press(m, D);                            // dropped
       },
       {A, B}},
      {"a key after the rows were lowered below the next slot, rows full", 1, kAdd,
       [](SlotTest& t, Instance& m) {
         t.setNow(m, arp::kDspDisplayRows, 3);
         t.press(m, A); t.press(m, B); t.press(m, C); t.press(m, D); t.release(m, D);
         t.setNow(m, arp::kDspDisplayRows, 1);  // next free slot 3 is above them
         t.press(m, E);                                   // to slot 3; none free
         t.press(m, F);                                   // dropped
         t.release(m, A);
         t.press(m, F);                                   // the released slot
       },
       {F, B}},
  };
  for (const CollectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Instance& m = openSlots(c.display_rows, c.mode);
    c.play(*this, m);
    EXPECT_EQ(slots(m, c.display_rows + 1), c.slots);
    for (const std::string& f : m.faults()) ADD_FAILURE() << f;
    host.close(m);
  }
}

TEST_F(Collection, ASlotAboveTheRowsPlaysAgainWhenTheRowsComeBack) {
  Instance& m = openSlots(3, kAdd);
  press(m, A); press(m, B); press(m, C); press(m, D); release(m, D);
  setNow(m, arp::kDspDisplayRows, 1);
  press(m, E);
  setNow(m, arp::kDspDisplayRows, 3);
  EXPECT_EQ(slots(m, 4), (std::vector<int>{A, B, C, E}));
}

TEST_F(Collection, WhatIsNotCollectedPassesOnUnchangedAtItsClock) {
  Instance& m = openSlots(11, kFill);
  set(m, arp::kChannelIn, 2);
  const int messages[] = {
      packMidi(0x90, A, 100),  // another channel
      packMidi(0x81, A, 0),
      packMidi(0xB2, 7, 99),   // a controller on ours
      packMidi(0xE2, 0, 64),   // pitch bend on ours
      packMidi(0xF8, 0, 0),    // clock
      packMidi(0xB2, 123, 0),  // all notes off on ours: passed, then the reset
  };
  int at = host.clock() + 3;
  for (const int message : messages) m.sendMidi(arp::kMidiIn, at++, message);
  m.sendMidi(arp::kMidiIn, at, packMidi(0x92, B, 100));  // collected, not passed
  host.run(host.blockSize());
  const std::vector<MidiOutput>& out = m.midiOutputs();
  ASSERT_EQ(out.size(), std::size(messages));
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].message, messages[i]) << i;
    EXPECT_EQ(out[i].clock, out[0].clock + int(i)) << i;
  }
}

TEST_F(Collection, DataBytesWithTheirTopBitSetReadAsSevenBits) {
  Instance& m = openSlots(3, kFill);
  midi(m, 0x90, 0x80 | A, 0x80 | 100);  // note A, velocity 100
  midi(m, 0x90, 0x80 | B, 0x80);        // note B, velocity 0: a release of nothing
  EXPECT_EQ(slots(m, 4), (std::vector<int>{A, -1, -1, -1}));
  midi(m, 0x80, 0x80 | A, 0);
  EXPECT_EQ(slots(m, 4), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(Collection, ChannelSixteenIsTheLastChannelNotAnotherStatus) {
  Instance& m = openSlots(3, kFill);
  setNow(m, arp::kChannelIn, 16);  // a stored patch past the list: masked to 1
  press(m, A, 100, 0);
  EXPECT_TRUE(sent(m).empty()) << "collected on channel 1";
  const std::vector<Note> played = [&] { step(m, 20); return sent(m); }();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].status, 0x90);
  EXPECT_EQ(played[1].status, 0x80);
}

TEST_F(Collection, PassModeSendsKeysOnAndTheirNoteOffsStillPassAfterASwitch) {
  Instance& m = openSlots(3, kPass);
  press(m, A, 90);
  press(m, B, 80);
  EXPECT_EQ(sent(m).size(), 2u);
  setNow(m, arp::kNewNoteMode, kFill);
  release(m, A);
  midi(m, 0x90, B, 0);
  const std::vector<Note> out = sent(m);
  ASSERT_EQ(out.size(), 2u) << "no note left hanging";
  EXPECT_EQ(out[0].status, 0x80);
  EXPECT_EQ(out[0].note, A);
  EXPECT_EQ(out[1].status, 0x90);
  EXPECT_EQ(out[1].note, B);
  EXPECT_EQ(out[1].velocity, 0);
  // Nothing was collected, and the next key goes to slot 0.
  press(m, C);
  EXPECT_EQ(slots(m, 4), (std::vector<int>{C, -1, -1, -1}));
}

TEST_F(Collection, SwitchingToPassKeepsTheSlotsPlayingAndPassesTheirReleases) {
  Instance& m = openSlots(3, kFill);
  press(m, A);
  press(m, B);
  setNow(m, arp::kNewNoteMode, kPass);
  release(m, A);
  EXPECT_EQ(sent(m).size(), 1u) << "the release passes on";
  EXPECT_EQ(slots(m, 4), (std::vector<int>{A, B, -1, -1}));
}

TEST_F(Collection, ANotePassedWhileItsSlotPlaysKeepsItsNoteOffThroughModeChanges) {
  Instance& m = openSlots(3, kFill);
  press(m, A);                       // slot 0
  setNow(m, arp::kNewNoteMode, kPass);
  release(m, A);                     // passed; slot 0 plays on
  press(m, A, 77);                   // passed, and sounding
  setNow(m, arp::kNewNoteMode, kFill);
  setNow(m, arp::kNewNoteMode, kPass);  // forgets slot 0's key, not the passed note
  setNow(m, arp::kArpHold, 1);
  setNow(m, arp::kNewNoteMode, kFill);
  press(m, B);                       // a new chord under Arp Hold
  sent(m);
  release(m, A);
  const std::vector<Note> out = sent(m);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].status, 0x80);
  EXPECT_EQ(out[0].note, A);
}

// Notes passed on are no keys holding a slot: a change of Channel In keeps
// what the module remembers of them, so their note-offs still go out.
TEST_F(Collection, ChannelInChangedKeepsTheNoteOffsOfPassedNotes) {
  const struct {
    const char* what;
    int passing_pin, passing_value, collecting_value;
  } cases[] = {
      {"passed in Pass", arp::kNewNoteMode, kPass, kFill},
      {"passed while Active is OFF", arp::kActive, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Instance& m = openSlots(3, kFill);
    setNow(m, c.passing_pin, c.passing_value);
    press(m, A, 90);
    setNow(m, arp::kChannelIn, 1);
    sent(m);
    // Active ON ends it at once; in Fill its release passes on.
    setNow(m, c.passing_pin, c.collecting_value);
    setNow(m, arp::kChannelIn, 0);
    release(m, A);
    const std::vector<Note> out = sent(m);
    ASSERT_EQ(out.size(), 1u) << "no note left hanging";
    EXPECT_EQ(out[0].status, 0x80);
    EXPECT_EQ(out[0].note, A);
    for (const std::string& f : m.faults()) ADD_FAILURE() << f;
    host.close(m);
  }
}

// A wire may set bits above a message's three bytes; the top one makes the
// packed message negative. Passed on, such a note is remembered like any
// other: it never reads as a slot, and its note-off still goes out.
TEST_F(Collection, ANotePassedWithStrayHighBitsEndsAndNamesNoSlot) {
  const int stray_on = int(0x80000000u | unsigned(packMidi(0x90, A, 90)));
  const struct {
    const char* what;
    Mode mode;
    int passing_pin, passing_value, collecting_value;
    bool note_off_on_switch;  // sent at the switch, not at the release
  } cases[] = {
      {"passed in Pass, released in Fill", kPass, arp::kNewNoteMode, kPass, kFill, false},
      {"passed while Active is OFF, ended by Active ON", kFill, arp::kActive, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Instance& m = openSlots(3, c.mode);
    setNow(m, c.passing_pin, c.passing_value);
    m.sendMidi(arp::kMidiIn, host.clock(), stray_on);
    host.run(host.blockSize());
    ASSERT_EQ(m.midiOutputs().size(), 1u);
    EXPECT_EQ(m.midiOutputs()[0].message, stray_on);
    m.clearOutputs();
    setNow(m, c.passing_pin, c.collecting_value);
    if (!c.note_off_on_switch) release(m, A);
    const std::vector<Note> out = sent(m);
    ASSERT_EQ(out.size(), 1u) << "no note left hanging";
    EXPECT_EQ(out[0].status, 0x80);
    EXPECT_EQ(out[0].note, A);
    press(m, B);
    EXPECT_EQ(slots(m, 4), (std::vector<int>{B, -1, -1, -1}));
    for (const std::string& f : m.faults()) ADD_FAILURE() << f;
    host.close(m);
  }
}

}  // namespace
}  // namespace arp_test
