// MIDI through the test host: events into an input at their clocks, the
// module's MIDI out recorded with clock and pin, and wires that carry the
// whole 32-bit word to another instance or back to the same one, a later
// stamp held until its clock.
#include "fake_module.h"
#include "testhost/clock.h"

namespace testhost_tests {
namespace {

using Midi = FakeModules;

constexpr int kNoteOn = 0x643C90;  // note-on, channel 1, C4, velocity 100
constexpr int kNoteOff = 0x003C80;

std::vector<int> eventClocks(Instance& i, int kind) {
  std::vector<int> clocks;
  for (const Call& e : i.log().events())
    if (e.event.kind == kind) {
      EXPECT_EQ(e.event.time_stamp, e.clock);
      clocks.push_back(e.clock);
    }
  return clocks;
}

struct Out {
  int pin, message, clock;
  bool operator==(const Out&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Out& m) {
  return o << "{pin " << m.pin << ", 0x" << std::hex << m.message << std::dec << " @" << m.clock
           << "}";
}

std::vector<Out> outputs(const Instance& i) {
  std::vector<Out> found;
  for (const MidiOutput& m : i.midiOutputs()) found.push_back({m.pin, m.message, m.clock});
  return found;
}

TEST_F(Midi, EventsArriveAtTheirClocksAndTheEchoKeepsAllBits) {
  Instance& a = openEcho("a", 5, 1);
  ASSERT_TRUE(a.sendMidi(kMidiIn, 10, kNoteOn));
  ASSERT_TRUE(a.sendMidi(kMidiIn, 100, 0x7F000000 | kNoteOff));  // top byte from a module
  host.run(128);
  EXPECT_EQ(eventClocks(a, EV_MIDI), (std::vector<int>{10, 100}));
  // Generation 0 echoes once; a word whose top byte is already past the
  // limit is not echoed.
  EXPECT_EQ(outputs(a), (std::vector<Out>{{kMidiOut, 0x01000000 | kNoteOn, 15}}));
  EXPECT_TRUE(a.faults().empty());
}

TEST_F(Midi, OnlyAMidiInputTakesMidi) {
  Instance& a = openFake();
  EXPECT_FALSE(a.sendMidi(kMidiOut, 0, kNoteOn));
  EXPECT_FALSE(a.sendMidi(kAudioIn, 0, kNoteOn));
  EXPECT_FALSE(a.sendMidi(99, 0, kNoteOn));
  EXPECT_TRUE(a.sendMidi(kMidiIn, 0, kNoteOn));
}

TEST_F(Midi, HeldNotesRenderIntoTheAudioOutput) {
  host.setBlockSize(32);
  Instance& a = openFake();
  a.setRecording(true);
  a.setAudio(kAudioIn, 0.25f);
  a.sendMidi(kMidiIn, 10, kNoteOn);
  a.sendMidi(kMidiIn, 40, 0x003C90);  // velocity 0 ends the note
  host.run(64);
  const std::vector<float>& out = *a.recorded(kAudioOut);
  ASSERT_EQ(out.size(), 64u);
  for (int k = 0; k < 64; ++k)
    EXPECT_EQ(out[k], k >= 10 && k < 40 ? 0.75f : 0.25f) << "sample " << k;
}

TEST_F(Midi, AWireHoldsLaterStampsAndDeliversThemInClockOrder) {
  host.setBlockSize(64);
  Instance& a = openEcho("a", 100, 1);
  Instance& c = openEcho("c", 20, 1);
  Instance& b = openEcho("b", 30, 2);
  ASSERT_TRUE(host.connect(a, kMidiOut, b, kMidiIn));
  ASSERT_TRUE(host.connect(c, kMidiOut, b, kMidiIn));
  a.sendMidi(kMidiIn, 10, kNoteOn);   // a sends at 110, queued in the first block
  c.sendMidi(kMidiIn, 80, kNoteOff);  // c sends at 100, queued in the second
  host.run(256);
  EXPECT_EQ(eventClocks(b, EV_MIDI), (std::vector<int>{100, 110}));
  EXPECT_EQ(outputs(b), (std::vector<Out>{{kMidiOut, 0x02000000 | kNoteOff, 130},
                                          {kMidiOut, 0x02000000 | kNoteOn, 140}}));
  EXPECT_TRUE(a.faults().empty());
  EXPECT_TRUE(b.faults().empty());
}

TEST_F(Midi, AModuleWiredToItselfHearsEachEchoAtItsClock) {
  struct Case {
    int delay;
    std::vector<int> clocks;  // of the input events
  };
  const Case cases[] = {
      {16, {10, 26, 42, 58}},   // later in the same block
      {60, {10, 70, 130, 190}},  // in later blocks
      {0, {10, 10, 10, 10}},    // at the clock it is sent at
  };
  for (const Case& k : cases) {
    Host h;
    h.setBlockSize(64);
    Instance& a = h.addOpen(fake);
    a.setInt(kEchoDelay, k.delay);
    a.setInt(kEchoLimit, 3);
    ASSERT_TRUE(h.connect(a, kMidiOut, a, kMidiIn));
    a.sendMidi(kMidiIn, 10, kNoteOn);
    h.run(256);
    EXPECT_EQ(eventClocks(a, EV_MIDI), k.clocks) << "delay " << k.delay;
    std::vector<Out> expected;
    for (int g = 1; g <= 3; ++g)
      expected.push_back({kMidiOut, (g << 24) | kNoteOn, k.clocks[static_cast<size_t>(g)]});
    EXPECT_EQ(outputs(a), expected) << "delay " << k.delay;
    EXPECT_TRUE(a.faults().empty());
  }
}

TEST_F(Midi, StampsPastTheClockWrapStayInOrder) {
  const int start = 0x7FFFFFF0;
  host.setClock(start);
  Instance& a = openEcho("a", 4, 1);
  const int before = clockAdd(start, 8);
  const int after = clockAdd(start, 40);  // past 0x7FFFFFFF
  a.sendMidi(kMidiIn, after, kNoteOff);
  a.sendMidi(kMidiIn, before, kNoteOn);
  host.run(64);
  EXPECT_EQ(eventClocks(a, EV_MIDI), (std::vector<int>{before, after}));
  EXPECT_EQ(outputs(a), (std::vector<Out>{{kMidiOut, 0x01000000 | kNoteOn, clockAdd(before, 4)},
                                          {kMidiOut, 0x01000000 | kNoteOff, clockAdd(after, 4)}}));
  EXPECT_EQ(host.clock(), clockAdd(start, 64));
  EXPECT_TRUE(a.faults().empty());
}

}  // namespace
}  // namespace testhost_tests
