// Step playback: the octave sweep, transpose, velocity and gate arithmetic
// against clocks worked out by hand, Active on and off, the position
// messages and sleeping after every call.
#include <cmath>
#include <limits>

#include "arp_fixture.h"

namespace arp_test {
namespace {

constexpr int kNote = 48;

using Playback = ArpTest;

// Step 0 over and over, one note held: the offsets it plays at.
std::vector<int> sweep(ArpTest& t, Instance& m, int count) {
  std::vector<int> offsets;
  for (int i = 0; i < count; ++i) {
    t.step(m, 0);
    const std::vector<int> on = t.notesOn(m);
    offsets.push_back(on.size() == 1 ? on[0] - kNote : -100);
  }
  return offsets;
}

TEST_F(Playback, TheOctaveOffsetSweepsAtEveryStepZero) {
  const struct {
    int play_mode, range;
    std::vector<int> offsets;
  } cases[] = {
      {0, 0, {0, 0, 0, 0}},
      {0, 12, {0, 12, 0, 12, 0}},
      {0, 24, {0, 12, 24, 0, 12, 24, 0}},
      {0, 36, {0, 12, 24, 36, 0, 12}},
      {1, 0, {0, 0, 0, 0}},
      {1, 12, {0, 12, 0, 12, 0}},
      {1, 24, {0, 12, 24, 12, 0, 12, 24}},
      {1, 36, {0, 12, 24, 36, 24, 12, 0, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "play mode " << c.play_mode << " range " << c.range);
    Instance& m = openArp();
    setPattern(m, 0, {{0, 0, kVelocityFull, kGate50}});
    set(m, arp::kPlayMode, c.play_mode);
    set(m, arp::kRange, c.range);
    press(m, kNote);
    EXPECT_EQ(sweep(*this, m, int(c.offsets.size())), c.offsets);
    host.close(m);
  }
}

TEST_F(Playback, RangeResetAndOtherStepsRestartTheSweep) {
  Instance& m = openArp();
  setPattern(m, 0, {{0, 0, kVelocityFull, kGate50}, {0, 5, kVelocityFull, kGate50}});
  set(m, arp::kPlayMode, 1);
  set(m, arp::kRange, 36);
  press(m, kNote);
  EXPECT_EQ(sweep(*this, m, 3), (std::vector<int>{0, 12, 24}));
  // A reset trigger: a change with a sample above 0.
  m.setAudio(arp::kRangeReset, 1.0f);
  m.sendStatus(arp::kRangeReset, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(sweep(*this, m, 2), (std::vector<int>{0, 12}));
  // A change back to 0 and a streaming status reset nothing.
  m.setAudio(arp::kRangeReset, 0.0f);
  m.sendStatus(arp::kRangeReset, PS_ONE_CHANGE);
  host.run(host.blockSize());
  m.setAudio(arp::kRangeReset, 1.0f);
  m.sendStatus(arp::kRangeReset, PS_STREAMING);
  host.run(host.blockSize());
  EXPECT_EQ(sweep(*this, m, 1), (std::vector<int>{24}));
  // The first step after a reset is not step 0: it plays at 0, and the
  // next step 0 goes on from there.
  m.setAudio(arp::kRangeReset, 1.0f);
  m.sendStatus(arp::kRangeReset, PS_ONE_CHANGE);
  host.run(host.blockSize());
  step(m, 5);
  EXPECT_EQ(notesOn(m), (std::vector<int>{kNote}));
  EXPECT_EQ(sweep(*this, m, 1), (std::vector<int>{12}));
  // Play Mode Up turns a falling sweep upwards again.
  EXPECT_EQ(sweep(*this, m, 3), (std::vector<int>{24, 36, 24}));
  setNow(m, arp::kPlayMode, 0);
  EXPECT_EQ(sweep(*this, m, 2), (std::vector<int>{36, 0}));
}

TEST_F(Playback, TransposeMovesEveryRowAndNotesPastTheEndsStaySilent) {
  Instance& m = openArp();
  setPattern(m, 0, {{0, 3, kVelocityFull, kGate50}, {1, 3, kVelocityFull, kGate50},
                    {2, 3, kVelocityFull, kGate50}});
  press(m, 10);
  press(m, 100);
  press(m, 120);
  setNow(m, arp::kTranspose, 5);
  step(m, 3);
  EXPECT_EQ(notesOn(m), (std::vector<int>{15, 105, 125}));
  setNow(m, arp::kTranspose, -24);
  step(m, 3);
  EXPECT_EQ(notesOn(m), (std::vector<int>{76, 96}));
  setNow(m, arp::kTranspose, 24);
  set(m, arp::kRange, 36);
  step(m, 0);  // offset 12: the steps before set it to 0
  step(m, 0);  // offset 24
  sent(m);
  step(m, 3);
  EXPECT_EQ(notesOn(m), (std::vector<int>{58})) << "100 + 48 and 120 + 48 are past 127";
}

TEST_F(Playback, VelocityCodesScaleTo127AndEmptyCellsPlayNothing) {
  const struct {
    int code, velocity;
  } cases[] = {{2, 2}, {3, 3}, {12, 14}, {51, 64}, {76, 95}, {100, 126}, {101, 127}};
  Instance& m = openArp();
  press(m, kNote);
  for (const auto& c : cases) {
    setPattern(m, 0, {{0, 7, c.code, kGate50}});
    step(m, 7);
    const std::vector<Note> out = sent(m);
    ASSERT_EQ(out.size(), 2u) << c.code;
    EXPECT_EQ(out[0].velocity, c.velocity) << c.code;
    EXPECT_EQ(out[1].velocity, c.velocity) << "the note-off carries it too";
  }
  setPattern(m, 0, {{0, 7, 1, kGate100}});
  step(m, 7);
  EXPECT_TRUE(sent(m).empty());
}

TEST_F(Playback, ACodeOutOfRangeInAStoredTextIsClampedNotWrappedToANoteOff) {
  Instance& m = openArp();
  press(m, kNote);
  setPattern(m, 0, {{0, 7, 0x7F, 0x7F}});  // velocity and gate codes past their ends
  step(m, 7);
  const std::vector<Note> out = sent(m);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].velocity, 127);
  EXPECT_EQ(out[1].clock - out[0].clock, 352800) << "1600 % at 120 BPM";
  // A text cut short: its own bytes count, the rest are default cells.
  ASSERT_TRUE(m.setText(arp::kPatternText0, std::string("\x40\x24", 2)));
  host.run(host.blockSize());
  step(m, 0);
  ASSERT_EQ(sent(m).size(), 2u);
  step(m, 1);
  EXPECT_TRUE(sent(m).empty());
}

struct GateCase {
  float rate, tempo, adjust;
  int gate_code;
  int samples;
};

TEST_F(Playback, NoteOffsLieTheGateInBeatsAfterTheirNoteOns) {
  // Worked out with every float rounding the audio side makes: the gate
  // factor rate × 0.06, q = factor ÷ tempo, f = adjust × q × 0.1 rounded
  // once, then trunc(G × f) samples after the note-on.
  const GateCase cases[] = {
      {44100, 12.0f, 10.0f, 36, 22050},   {44100, 12.0f, 10.0f, 1, 220},
      {44100, 12.0f, 10.0f, 112, 352800}, {44100, 13.7f, 7.5f, 36, 14485},
      {44100, 13.7f, 7.5f, 23, 5069},     {44100, 20.0f, 20.0f, 1, 264},
      {44100, 9.9f, 12.5f, 57, 75170},    {44100, 14.0f, 3.3f, 25, 2806},
      {48000, 12.0f, 10.0f, 36, 24000},   {48000, 12.0f, 10.0f, 1, 240},
      {48000, 13.7f, 7.5f, 36, 15766},    {48000, 13.7f, 7.5f, 23, 5518},
      {48000, 20.0f, 20.0f, 1, 288},      {48000, 9.9f, 12.5f, 57, 81818},
      {48000, 14.0f, 3.3f, 25, 3054},     {96000, 12.0f, 10.0f, 36, 48000},
      {96000, 12.0f, 10.0f, 112, 768000}, {96000, 13.7f, 7.5f, 36, 31532},
      {96000, 13.7f, 7.5f, 23, 11036},    {96000, 20.0f, 20.0f, 1, 576},
      {96000, 9.9f, 12.5f, 57, 163636},   {96000, 14.0f, 3.3f, 25, 6109},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, tempo " << c.tempo << ", adjust "
                                    << c.adjust << ", gate code " << c.gate_code);
    Instance& m = openArp(11, c.rate);
    m.setAudio(arp::kTempo, c.tempo);
    m.setAudio(arp::kGateAdjust, c.adjust);
    setPattern(m, 0, {{0, 9, kVelocityFull, c.gate_code}});
    press(m, kNote);
    const int at = step(m, 9);
    const std::vector<Note> out = sent(m);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (Note{at, 0x90, kNote, 127}));
    EXPECT_EQ(out[1], (Note{at + c.samples, 0x80, kNote, 127}));
    host.close(m);
  }
}

// Far along the clock, clock + G × f rounds in double before it is
// truncated: a gate a hair short of whole samples ends on the whole sample.
// At 44100 Hz and tempo 1890.0 V, f = 1.4f (1.39999997615814208984375), and
// 5 % gives 6.99999988...; from 2^30 the sum rounds to 2^30 + 7.
TEST_F(Playback, TheNoteOffClockIsTheSumTruncatedNotTheGateTruncatedThenAdded) {
  Instance& m = openArp();
  setPattern(m, 0, {{0, 4, kVelocityFull, 5}, {1, 4, kVelocityFull, 1}});
  press(m, kNote);
  press(m, kNote + 1);
  m.setAudio(arp::kTempo, 1890.0f);
  const struct {
    int clock, samples_5, samples_1;
  } cases[] = {
      {1000, 6, 1},          // near the start the sum is exact
      {1 << 30, 7, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    host.setClock(c.clock);
    const int at = step(m, 4);
    const std::vector<Note> out = sent(m);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], (Note{at + c.samples_5, 0x80, kNote, 127}));
    EXPECT_EQ(out[3], (Note{at + c.samples_1, 0x80, kNote + 1, 127}));
  }
}

TEST_F(Playback, ATempoOrGateAdjustWithoutAMeaningfulGateEndsTheNoteAtOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float tempo, adjust;
  } cases[] = {{0.0f, 10.0f},  {-0.0f, 10.0f}, {-12.0f, 10.0f}, {-12.0f, -10.0f},
               {nan, 10.0f},   {inf, 10.0f},   {12.0f, -10.0f}, {12.0f, nan},
               {12.0f, 0.0f},  {1e-45f, 0.0f}, {-inf, -inf}};
  Instance& m = openArp();
  setPattern(m, 0, {{0, 4, kVelocityFull, kGate100}});
  press(m, kNote);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tempo " << c.tempo << ", adjust " << c.adjust);
    m.setAudio(arp::kTempo, c.tempo);
    m.setAudio(arp::kGateAdjust, c.adjust);
    const int at = step(m, 4);
    const std::vector<Note> out = sent(m);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].clock, at);
    EXPECT_EQ(out[1].clock, at);
  }
  for (const std::string& f : m.faults()) ADD_FAILURE() << f;
}

TEST_F(Playback, AGateBeyondTheClocksReachEndsAtTheLongestDistanceAfterItsNoteOn) {
  Instance& m = openArp();
  setPattern(m, 0, {{0, 4, kVelocityFull, 112}});
  press(m, kNote);
  // The note-off clock as the module wrote it, taken before the host would
  // read it as a signed number.
  std::vector<uint32_t> clocks;
  m.setHandler(Side::Audio, HR_MIDI_OUT, [&](Instance&, const Request& r) -> std::optional<int> {
    clocks.push_back(static_cast<uint32_t>(addressToInt(r.ptr)));
    return 0;
  });
  for (const float adjust : {std::numeric_limits<float>::infinity(), 1e30f}) {
    SCOPED_TRACE(adjust);
    clocks.clear();
    m.setAudio(arp::kGateAdjust, adjust);
    const int at = step(m, 4);
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[0], uint32_t(at));
    EXPECT_EQ(clocks[1], uint32_t(at) + 0x7FFFFFFFu);
  }
}

TEST_F(Playback, EveryRowInUsePlaysItsCellInRowOrderOnTheChannel) {
  Instance& m = openArp(2);
  setNow(m, arp::kChannelIn, 5);
  setPattern(m, 0, {{0, 6, 76, kGate50}, {1, 6, 101, kGate100}, {2, 6, 2, 1}, {3, 6, 101, 1}});
  for (const int note : {40, 50, 60, 70}) press(m, note, 100, 5);
  const int at = step(m, 6);
  const std::vector<Note> expected = {
      {at, 0x95, 40, 95}, {at + 11025, 0x85, 40, 95}, {at, 0x95, 50, 127},
      {at + 22050, 0x85, 50, 127}, {at, 0x95, 60, 2}, {at + 220, 0x85, 60, 2},
      // row 3 is not in use
  };
  EXPECT_EQ(sent(m), expected);
}

TEST_F(Playback, StoredValuesPastTheirListsAreClamped) {
  Instance& m = openArp();
  std::string text = patternText({{0, 2, kVelocityFull, kGate50}, {11, 2, 76, kGate50}});
  ASSERT_TRUE(m.setText(arp::kPatternText0 + 7, text));
  for (int i = 0; i < 11; ++i) press(m, 30 + i);
  press(m, 90);
  setNow(m, arp::kPatternNumber, 200);  // plays pattern 8
  setNow(m, arp::kDspDisplayRows, 40);  // twelve rows
  step(m, 2);
  EXPECT_EQ(notesOn(m), (std::vector<int>{30, 90}));
  setNow(m, arp::kPatternNumber, -7);   // OFF
  step(m, 2);
  EXPECT_TRUE(sent(m).empty());
}

TEST_F(Playback, ActiveOffPassesNotesAndActiveOnEndsThemWithTheirVelocity) {
  Instance& m = openArp(3);
  setPattern(m, 0, {{0, 1, kVelocityFull, kGate50}, {1, 1, kVelocityFull, kGate50}});
  press(m, 50);  // collected into slot 0 while Active is ON, held on
  setNow(m, arp::kActive, 0);
  press(m, 60, 90);
  press(m, 62, 70);
  press(m, 64, 50);
  release(m, 62);
  EXPECT_EQ(sent(m).size(), 4u) << "all passed through";
  step(m, 1);
  EXPECT_TRUE(sent(m).empty()) << "nothing plays while Active is OFF";

  set(m, arp::kActive, 1);
  const int at = host.clock();
  host.run(host.blockSize());
  // The two still sounding end; the key held from before ends nothing (it
  // was never passed on, and its slot number is no message).
  EXPECT_EQ(sent(m), (std::vector<Note>{{at, 0x80, 60, 90}, {at, 0x80, 64, 50}}));
  step(m, 1);
  EXPECT_TRUE(sent(m).empty()) << "the slots were emptied";
  press(m, 66);
  step(m, 1);
  EXPECT_EQ(notesOn(m), (std::vector<int>{66}));
  // Active ON again without a change in between sends nothing.
  setNow(m, arp::kActive, 1);
  EXPECT_TRUE(sent(m).empty());
}

TEST_F(Playback, ActiveOnAlsoEndsNotesPassedInPassMode) {
  Instance& m = openArp(3);
  setNow(m, arp::kNewNoteMode, 2);
  press(m, 61, 33);
  setNow(m, arp::kActive, 0);
  set(m, arp::kActive, 1);
  const int at = host.clock();
  host.run(host.blockSize());
  const std::vector<Note> out = sent(m);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], (Note{at, 0x80, 61, 33}));
}

TEST_F(Playback, PositionMessagesTellThePanelWhatPlays) {
  Instance& m = openArp();
  const std::vector<Call> opened = m.log().requests(Side::Audio, HR_TO_GUI);
  setPattern(m, 2, {});
  positions(m);
  setNow(m, arp::kPatternNumber, 2);
  EXPECT_EQ(positions(m), (std::vector<int>{0x02FFFFFF})) << "Highlight OFF: no step";
  step(m, 5);
  EXPECT_TRUE(positions(m).empty()) << "a step inside with Highlight OFF sends none";
  step(m, 32);
  EXPECT_EQ(positions(m), (std::vector<int>{0x02FFFFFF})) << "a step outside always does";
  step(m, -1);
  EXPECT_EQ(positions(m), (std::vector<int>{0x02FFFFFF}));
  setNow(m, arp::kHighlight, 0);
  EXPECT_EQ(positions(m), (std::vector<int>{int(0x027FFFFF)})) << "index -1 & 0x7F";
  step(m, 7);
  EXPECT_EQ(positions(m), (std::vector<int>{0x0207FFFF}));
  setNow(m, arp::kHighlight, 128);
  EXPECT_EQ(positions(m), (std::vector<int>{int(0x0287FFFF)}));
  step(m, 31);
  EXPECT_EQ(positions(m), (std::vector<int>{int(0x029FFFFF)}));
  setNow(m, arp::kActive, 0);
  step(m, 3);
  EXPECT_TRUE(positions(m).empty()) << "nothing while Active is OFF";
  setNow(m, arp::kPatternNumber, -1);
  EXPECT_TRUE(positions(m).empty());
}

TEST_F(Playback, OpeningTellsThePanelAndEveryProcessCallEndsInASleep) {
  Instance& m = openArp();
  (void)m;
  Instance& n = host.addOpen(library, "second");
  const std::vector<Call> sends = n.log().requests(Side::Audio, HR_TO_GUI);
  ASSERT_FALSE(sends.empty());
  EXPECT_EQ(sends.front().value, -1);
  EXPECT_EQ(sends.front().index, 0);
  EXPECT_EQ(sends.front().ptr, nullptr);
  set(n, arp::kActive, 1);
  press(n, kNote);
  n.log().clear();
  for (int s = 0; s < 4; ++s) step(n, s);
  host.run(4 * host.blockSize());
  EXPECT_EQ(n.log().count(CallKind::Request, Side::Audio, HR_SLEEP),
            int(n.log().processCalls().size()));
  EXPECT_EQ(n.log().processCalls().size(), 4u) << "one call per step, asleep in between";
  EXPECT_TRUE(n.asleep());
}

TEST_F(Playback, InstancesPlayOnTheirOwnAndCloseInEitherOrder) {
  Instance& a = openArp(11, 44100.0f, "a");
  Instance& b = openArp(11, 44100.0f, "b");
  setPattern(a, 0, {{0, 1, kVelocityFull, kGate50}});
  setPattern(b, 0, {{0, 2, kVelocityFull, kGate50}});
  press(a, 40);
  press(b, 41);
  step(a, 1);
  step(b, 1);
  EXPECT_EQ(notesOn(a), (std::vector<int>{40}));
  EXPECT_TRUE(notesOn(b).empty());
  host.close(a, CloseOrder::GuiFirst);
  step(b, 2);
  EXPECT_EQ(notesOn(b), (std::vector<int>{41}));
  host.close(b, CloseOrder::AudioFirst);
}

}  // namespace
}  // namespace arp_test
