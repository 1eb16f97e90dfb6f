#pragma once
// An arpeggiator in the test host: patterns as texts, keys as MIDI, steps as
// changes of the index input. Every setting a test relies on is set after
// the panel has opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern_arpeggiator/arp_pins.h"
#include "pattern_arpeggiator/pattern.h"
#include "testhost/host.h"

namespace arp_test {

using namespace testhost;
using pattern_arpeggiator::PatternSet;
using pattern_arpeggiator::Pin;
namespace arp = pattern_arpeggiator;

constexpr float kTempo120 = 12.0f;     // 1 V per BPM
constexpr float kGateFull = 10.0f;     // 1 V per percent
constexpr int kGate100 = 36;           // gate codes
constexpr int kGate50 = 26;
constexpr int kVelocityFull = 101;     // velocity codes

struct CellAt {
  int row, step, velocity_code, gate_code;
};

// A pattern text: default cells with these notes.
inline std::string patternText(const std::vector<CellAt>& cells) {
  PatternSet set;
  arp::fillDefaultPatterns(set);
  for (const CellAt& c : cells) {
    set.pattern(0)[PatternSet::cellOffset(c.row, c.step)] = uint8_t(c.velocity_code);
    set.pattern(0)[PatternSet::cellOffset(c.row, c.step) + 1] = uint8_t(c.gate_code);
  }
  return std::string(set.text(0), arp::kPatternBytes);
}

struct Note {
  int clock, status, note, velocity;
  bool operator==(const Note&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{" << n.clock << ", 0x" << std::hex << n.status << std::dec << ", " << n.note
            << ", " << n.velocity << "}";
}

class ArpTest : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }

  // Active, pattern 1, the given rows in use, 120 BPM and 100 % gate.
  Instance& openArp(int display_rows = 11, float rate = 44100.0f, const std::string& name = "arp") {
    host.setSampleRate(rate);
    Instance& m = host.addOpen(library, name);
    m.setAudio(arp::kTempo, kTempo120);
    m.setAudio(arp::kGateAdjust, kGateFull);
    set(m, arp::kDspDisplayRows, display_rows);
    set(m, arp::kActive, 1);
    set(m, arp::kPatternNumber, 0);
    host.run(host.blockSize());
    m.clearOutputs();
    return m;
  }

  void set(Instance& m, int pin, int value) { EXPECT_TRUE(m.setInt(pin, value)) << pin; }
  void setNow(Instance& m, int pin, int value) {
    set(m, pin, value);
    host.run(host.blockSize());
  }
  void setPattern(Instance& m, int i, const std::vector<CellAt>& cells) {
    ASSERT_TRUE(m.setText(arp::kPatternText0 + i, patternText(cells)));
    host.run(host.blockSize());
  }

  void midi(Instance& m, int status, int data1, int data2) {
    m.sendMidi(arp::kMidiIn, host.clock(), packMidi(status, data1, data2));
    host.run(host.blockSize());
  }
  void press(Instance& m, int note, int velocity = 100, int channel = 0) {
    midi(m, 0x90 | channel, note, velocity);
  }
  void release(Instance& m, int note, int channel = 0) { midi(m, 0x80 | channel, note, 0); }

  // Plays a step; the clock it played at.
  int step(Instance& m, int s) {
    set(m, arp::kIndex, s);
    const int at = host.clock();
    host.run(host.blockSize());
    return at;
  }

  // The MIDI the module sent since the last call, decoded.
  std::vector<Note> sent(Instance& m) {
    std::vector<Note> out;
    for (const MidiOutput& o : m.midiOutputs())
      out.push_back({o.clock, o.message & 0xFF, (o.message >> 8) & 0xFF, (o.message >> 16) & 0xFF});
    m.clearOutputs();
    return out;
  }
  // Note-ons only, as note numbers.
  std::vector<int> notesOn(Instance& m) {
    std::vector<int> out;
    for (const Note& n : sent(m))
      if ((n.status & 0xF0) == 0x90) out.push_back(n.note);
    return out;
  }

  static std::vector<int> positions(Instance& m) {
    std::vector<int> out;
    for (const Call& c : m.log().requests(Side::Audio, HR_TO_GUI)) out.push_back(c.value);
    m.log().clear();
    return out;
  }

  Library library{PATTERN_ARPEGGIATOR_LIBRARY};
  Host host;  // after the library: closes its instances first
};

// The slots as the steps play them: a pattern whose row r holds a note at
// step 20 + r only, so each of steps 20..31 plays one slot.
class SlotTest : public ArpTest {
 public:
  Instance& openSlots(int display_rows, int mode) {
    Instance& m = openArp(display_rows);
    std::vector<CellAt> cells;
    for (int r = 0; r < arp::kRows; ++r) cells.push_back({r, 20 + r, kVelocityFull, kGate50});
    setPattern(m, 0, cells);
    setNow(m, arp::kNewNoteMode, mode);
    m.clearOutputs();
    return m;
  }
  // Note in each slot 0..rows shown, -1 when it plays none.
  std::vector<int> slots(Instance& m, int rows_shown) {
    std::vector<int> out;
    m.clearOutputs();
    for (int r = 0; r < rows_shown; ++r) {
      step(m, 20 + r);
      const std::vector<int> on = notesOn(m);
      out.push_back(on.empty() ? -1 : on.front());
      EXPECT_LE(on.size(), 1u);
    }
    return out;
  }
};

}  // namespace arp_test
