// Reading packed MIDI messages: one table of messages with every reading
// written out.
#include <gtest/gtest.h>

#include "case_name.h"
#include "host_interface/se_midi.h"

namespace {

// One packed message and all its readings. The status byte is lowest, then the first and second
// data bytes: 0x643C90 is status 0x90, note 0x3C, which is 60, and velocity 0x64, which is 100.
struct MidiCase {
  const char* name;
  int message;
  int kind;
  // The low four bits of the status byte, counted from 0, so 0x9F is channel 15.
  int channel;
  // The first data byte whatever the kind, as velocity is the second: pitch bend 0x4000E1 reads as
  // note 0 and velocity 64.
  int note;
  int velocity;
  bool note_on;
  bool note_off;
  bool all_notes_off;
  bool system;
  PRINTS_AS_ITS_NAME(MidiCase)
};

// Kind and class are separate readings. A note-on with velocity 0 keeps the kind kNoteOn and yet
// counts as a note-off, so code that looks at the kind alone would take it for a new note. For a
// system message the low status bits still read as a channel, 8 for 0xF8, though they do not name
// one.
const MidiCase kMidiCases[] = {
    {"NoteOnChannelOne", 0x643C90, midi::kNoteOn, 0, 60, 100, true, false, false, false},
    {"NoteOnChannelSixteen", 0x7F0F9F, midi::kNoteOn, 15, 15, 127, true, false, false, false},
    {"NoteOnVelocityZeroIsANoteOff", 0x003C93, midi::kNoteOn, 3, 60, 0, false, true, false, false},
    {"NoteOffKeepsItsVelocity", 0x403C85, midi::kNoteOff, 5, 60, 64, false, true, false, false},
    {"NoteOffVelocityZero", 0x000080, midi::kNoteOff, 0, 0, 0, false, true, false, false},
    {"ControlChange123IsAllNotesOff", 0x007BB2, midi::kControlChange, 2, 123, 0, false, false, true,
     false},
    {"ControlChange120WithAValueStillCounts", 0x4078BF, midi::kControlChange, 15, 120, 64, false,
     false, true, false},
    {"ControlChange121IsNot", 0x0079B0, midi::kControlChange, 0, 121, 0, false, false, false,
     false},
    {"ControlChange7IsNot", 0x7F07B0, midi::kControlChange, 0, 7, 127, false, false, false, false},
    {"Note123OnIsNotAControllerTest", 0x647B90, midi::kNoteOn, 0, 123, 100, true, false, false,
     false},
    {"PitchBend", 0x4000E1, midi::kPitchBend, 1, 0, 64, false, false, false, false},
    {"ProgramChange", 0x0005C4, midi::kProgramChange, 4, 5, 0, false, false, false, false},
    {"ChannelPressure", 0x0050D0, midi::kChannelPressure, 0, 0x50, 0, false, false, false, false},
    {"PolyPressure", 0x203CA0, midi::kPolyPressure, 0, 60, 0x20, false, false, false, false},
    {"TimingClockIsSystem", 0x0000F8, midi::kSystem, 8, 0, 0, false, false, false, true},
    {"SystemExclusiveStartIsSystem", 0x0000F0, midi::kSystem, 0, 0, 0, false, false, false, true},
    {"ResetIsSystemNotANote", 0x3C64FF, midi::kSystem, 15, 100, 60, false, false, false, true},
    // Bits above the second data byte never change a reading.
    {"HighBitsAreIgnored", static_cast<int>(0xFF643C90u), midi::kNoteOn, 0, 60, 100, true, false,
     false, false},
};

class MidiDecode : public ::testing::TestWithParam<MidiCase> {};

TEST_P(MidiDecode, ReadsKindChannelNoteVelocityAndClass) {
  const MidiCase& c = GetParam();
  EXPECT_EQ(midi::kind(c.message), c.kind);
  EXPECT_EQ(midi::channel(c.message), c.channel);
  EXPECT_EQ(midi::note(c.message), c.note);
  EXPECT_EQ(midi::velocity(c.message), c.velocity);
  EXPECT_EQ(midi::isNoteOn(c.message), c.note_on);
  EXPECT_EQ(midi::isNoteOff(c.message), c.note_off);
  EXPECT_EQ(midi::isAllNotesOff(c.message), c.all_notes_off);
  EXPECT_EQ(midi::isSystem(c.message), c.system);
  // A system message belongs to no channel.
  EXPECT_EQ(midi::onChannel(c.message, c.channel), !c.system);
}

INSTANTIATE_TEST_SUITE_P(Messages, MidiDecode, ::testing::ValuesIn(kMidiCases), CaseName());

TEST(MidiPack, PacksTheThreeBytesAndDropsWhatDoesNotFit) {
  EXPECT_EQ(midi::pack(0x90, 60, 100), 0x643C90);
  // Each argument loses its bits above the byte: 0x1B0 becomes 0xB0, 0x17B becomes 0x7B and 0x100
  // becomes 0.
  EXPECT_EQ(midi::pack(0x1B0, 0x17B, 0x100), 0x007BB0);
  // Only the kind changes, 0x93 to 0x83; channel 3, the note and the velocity stay.
  EXPECT_EQ(midi::asNoteOff(0x643C93), 0x643C83);
  // A message that is already a note-off comes back unchanged.
  EXPECT_EQ(midi::asNoteOff(0x403C85), 0x403C85);
}

}  // namespace
