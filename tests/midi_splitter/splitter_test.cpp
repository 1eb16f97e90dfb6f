// The MIDI splitter through the test host: which output each message of
// the channel reaches, what is dropped, and an unconnected "Midi Other".
#include "midi_host.h"

namespace splitter_test {
namespace {

using namespace midi_test;

constexpr int kMidiIn = 0, kChannel = 1, kNotes = 2, kOther = 3;

class Splitter : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  // The pins one message reached.
  std::vector<int> routeOf(Instance& m, int message) {
    m.clearOutputs();
    // Five clocks ahead of the host, so an output stamped with the clock at which the run begins
    // would fail the stamp check.
    const int t = host.clock() + 5;
    m.sendMidi(kMidiIn, t, message);
    host.run(host.blockSize());
    expectNoFaults(m);
    std::vector<int> pins;
    for (const Sent& s : sentMidi(m)) {
      EXPECT_EQ(s.message, message) << "goes out unchanged";
      EXPECT_EQ(s.clock, t) << "with its own stamp";
      // Kept in the order sentMidi lists them, and a message that reaches two outputs adds two
      // pins: a table entry of {kNotes, kOther} therefore also demands Notes first.
      pins.push_back(s.pin);
    }
    return pins;
  }

  // Declared before the host: members are destroyed in reverse order, so the host goes while the
  // library is still loaded.
  Library library{MIDI_SPLITTER_LIBRARY};
  Host host;
};

TEST_F(Splitter, RoutesEachMessageOfTheChannel) {
  struct Case {
    const char* name;
    // Counted from 0, like the low four bits of a status byte: 3 selects 0x93, although the pin's
    // list shows that choice as 4.
    int channel;
    int message;
    std::vector<int> with_other;     // "Midi Other" connected
    std::vector<int> without_other;  // "Midi Other" unconnected at open
  };
  // Status bytes from 0xF0 up carry no channel. 0xF8 with channel index 8 and 0xF0 with index 0
  // match in their low four bits and must still reach no output, which catches a filter that
  // compares only those bits.
  const Case cases[] = {
      {"note-on", 0, msg(0x90, 60, 100), {kNotes}, {kNotes}},
      {"note-on on another channel", 0, msg(0x91, 60, 100), {}, {}},
      {"note-off", 0, msg(0x80, 60, 0), {kNotes}, {kNotes}},
      {"note-on velocity 0", 3, msg(0x93, 60, 0), {kNotes}, {kNotes}},
      {"control change 7", 0, msg(0xB0, 7, 90), {kOther}, {}},
      {"all notes off", 0, msg(0xB0, 123, 0), {kNotes, kOther}, {kNotes}},
      {"all sound off", 5, msg(0xB5, 120, 0), {kNotes, kOther}, {kNotes}},
      {"all notes off on another channel", 5, msg(0xB4, 123, 0), {}, {}},
      {"program change", 0, msg(0xC0, 4, 0), {kNotes, kOther}, {kNotes}},
      {"pitch bend", 0, msg(0xE0, 0, 0x40), {kOther}, {}},
      {"channel pressure", 0, msg(0xD0, 50, 0), {kOther}, {}},
      {"poly pressure", 15, msg(0xAF, 60, 50), {kOther}, {}},
      {"timing clock with channel 9", 8, msg(0xF8, 0, 0), {}, {}},
      {"system exclusive with channel 1", 0, msg(0xF0, 0x7E, 0), {}, {}},
  };
  // Each case in an instance of its own, opened with or without "Midi Other".
  for (bool other_connected : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (other_connected ? "" : ", other unconnected"));
      // A conditional expression cannot choose between bare braced lists, so both get a name and
      // live until the open is done.
      std::initializer_list<int> with = {kNotes, kOther};
      std::initializer_list<int> without = {kNotes};
      Instance& m = openModule(host, library, other_connected ? with : without,
                               {choice(kChannel, c.channel)});
      EXPECT_EQ(routeOf(m, c.message), other_connected ? c.with_other : c.without_other);
      host.close(m);
    }
  }
}

TEST_F(Splitter, OpenSendsNothingAndSleeps) {
  Instance& m = openModule(host, library, {kNotes, kOther}, {choice(kChannel, 9)});
  EXPECT_TRUE(sentMidi(m).empty());
  EXPECT_TRUE(m.statusOutputs().empty());
  EXPECT_TRUE(m.asleep());
  expectNoFaults(m);
}

TEST_F(Splitter, SleepsThroughoutAndStillRoutes) {
  Instance& m = openModule(host, library, {kNotes, kOther});
  // Four blocks without input, then a message: sleeping must not keep a later note from being
  // routed.
  host.run(4 * host.blockSize());
  EXPECT_TRUE(m.asleep());
  EXPECT_EQ(routeOf(m, msg(0x90, 64, 1)), std::vector<int>{kNotes});
}

TEST_F(Splitter, DescribesItsFourPins) {
  Instance& m = host.add(library);
  ASSERT_EQ(m.queryPins(), 4);
  const auto& d = m.descriptions();
  EXPECT_EQ(d[1].label, "Channel (1-16)");
  EXPECT_EQ(d[1].type_hint, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
  EXPECT_EQ(d[2].label, "Midi Notes");
  EXPECT_EQ(d[3].label, "Midi Other");
}

}  // namespace
}  // namespace splitter_test
