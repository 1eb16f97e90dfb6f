// The scripted transport: HR_TIME_INFO answers the VST 2 time-info record,
// advancing with the sample clock between the changes a test scripts, and
// null when the host has no transport.
#include <cstring>

#include "fake_module.h"
#include "testhost/transport.h"

namespace testhost_tests {
namespace {

using TransportTest = FakeModules;

struct Expect {
  double samples, quarters, tempo, bar_start;
  int numerator, denominator;
  bool playing;
};

void expectState(const TimeInfoRecord& r, const Expect& e, const std::string& what) {
  EXPECT_DOUBLE_EQ(r.sample_position, e.samples) << what;
  EXPECT_DOUBLE_EQ(r.quarter_notes, e.quarters) << what;
  EXPECT_DOUBLE_EQ(r.tempo_bpm, e.tempo) << what;
  EXPECT_DOUBLE_EQ(r.bar_start_quarters, e.bar_start) << what;
  EXPECT_EQ(r.numerator, e.numerator) << what;
  EXPECT_EQ(r.denominator, e.denominator) << what;
  EXPECT_EQ((r.flags & kTransportPlaying) != 0, e.playing) << what;
  EXPECT_EQ(r.flags & 0x2E00, 0x2E00) << what;  // position, tempo, bars, signature valid
}

// The whole script is written before the first question, so stateAt has to work out each state
// from the changes at or before its clock.
TEST_F(TransportTest, ThePositionFollowsTheScriptedChanges) {
  constexpr float kRate = 48000.0f;  // 24000 samples per quarter note at 120 BPM
  Transport t;
  t.setTempo(0, 120.0);
  t.play(1000);
  t.stop(1000 + 96000);               // 4 quarters later
  t.setSignature(200000, 6, 8);       // 3 quarters to the bar from here
  t.play(200000);
  t.setTempo(200000 + 24000, 60.0);   // one quarter later, half the speed
  // The jump also sets the sample count to match the new place: 32 quarters at 60 BPM are 32 *
  // 48000 = 1536000 samples, not the 296000 that playing on would give.
  t.locate(400000, 32.0);
  // Clock 368000 shows the sums: 96000 samples from the first run plus 168000 since the restart at
  // 200000 make 264000, and 5 quarters plus 144000 / 48000 make 8. Bars of 3 quarters count from
  // 4.0, where the signature changed, so this bar starts at 7.0.
  const struct {
    int clock;
    Expect e;
  } cases[] = {
      {0, {0, 0.0, 120, 0.0, 4, 4, false}},
      {1000, {0, 0.0, 120, 0.0, 4, 4, true}},
      {1000 + 12000, {12000, 0.5, 120, 0.0, 4, 4, true}},
      {1000 + 90000, {90000, 3.75, 120, 0.0, 4, 4, true}},
      {150000, {96000, 4.0, 120, 4.0, 4, 4, false}},  // stopped: held
      {200000 + 24000, {120000, 5.0, 60, 4.0, 6, 8, true}},
      {200000 + 24000 + 48000 * 3, {264000, 8.0, 60, 7.0, 6, 8, true}},
      {400000, {1536000, 32.0, 60, 31.0, 6, 8, true}},
  };
  for (const auto& c : cases) expectState(t.stateAt(c.clock, kRate), c.e, "clock " + std::to_string(c.clock));
}

TEST_F(TransportTest, TheModuleReadsTheRecordAtItsOffsetsEachBlock) {
  host.setSampleRate(48000.0f);
  host.setBlockSize(4800);  // a tenth of a second: a fifth of a quarter at 120 BPM
  Instance& a = openFake();
  host.run(4800);
  EXPECT_EQ(a.audioBuffer(kQuarters)->at(0), -1.0f) << "no transport: null";

  host.transport().setTempo(host.clock(), 120.0);
  host.transport().play(host.clock());
  std::vector<float> quarters, playing;
  for (int b = 0; b < 6; ++b) {
    // Block 3 starts at quarter 0.6 and the stop takes effect on its first sample, so this block
    // and the two after it read 0.6 with the playing flag off.
    if (b == 3) host.transport().stop(host.clock());
    host.run(4800);
    quarters.push_back(a.audioBuffer(kQuarters)->at(0));
    playing.push_back(a.audioBuffer(kPlaying)->at(0));
    EXPECT_EQ(a.audioBuffer(kTempo)->at(0), 120.0f);
  }
  EXPECT_EQ(quarters, (std::vector<float>{0.0f, 0.2f, 0.4f, 0.6f, 0.6f, 0.6f}));
  EXPECT_EQ(playing, (std::vector<float>{1, 1, 1, 0, 0, 0}));

  host.transport().setAbsent(host.clock(), true);
  host.run(4800);
  EXPECT_EQ(a.audioBuffer(kQuarters)->at(0), -1.0f);
  // Absence hides the transport without resetting it: the position held since the stop comes back.
  host.transport().setAbsent(host.clock(), false);
  host.run(4800);
  EXPECT_EQ(a.audioBuffer(kQuarters)->at(0), 0.6f);
  EXPECT_TRUE(a.faults().empty());
}

TEST_F(TransportTest, TheChangedBitMarksTheFirstAnswerAfterAStartStopOrJump) {
  Transport t;
  EXPECT_EQ(t.answer(0, 44100.0f), nullptr);
  t.play(100);
  // With a start scripted for 100 there is already a record at 50, where the empty script above
  // gave null, but the bit waits for the start itself.
  EXPECT_FALSE(t.answer(50, 44100.0f)->flags & kTransportChanged);
  EXPECT_TRUE(t.answer(100, 44100.0f)->flags & kTransportChanged);
  // The bit belongs to the clock and is not used up by the first answer, because several instances
  // may ask within one block.
  EXPECT_TRUE(t.answer(100, 44100.0f)->flags & kTransportChanged) << "a second instance";
  EXPECT_FALSE(t.answer(200, 44100.0f)->flags & kTransportChanged);
  t.locate(300, 8.0);
  EXPECT_TRUE(t.answer(300, 44100.0f)->flags & kTransportChanged);
  const TimeInfoRecord* r = t.answer(300, 44100.0f);
  double quarters;
  // Reads the position by its byte offset, as a module built against the VST 2 layout does, so a
  // moved field fails here even if its name still works.
  std::memcpy(&quarters, reinterpret_cast<const char*>(r) + 24, sizeof quarters);
  EXPECT_EQ(quarters, 8.0);
  EXPECT_EQ(r->sample_rate, 44100.0);
}

TEST_F(TransportTest, AProviderAnswersInsteadOfTheTransport) {
  TimeInfoRecord mine{};
  mine.quarter_notes = 3.5;
  mine.tempo_bpm = 90.0;
  // Gives the transport an answer of its own, so the 3.5 and 90 below can only come from the
  // provider.
  host.transport().play(0);
  int bits = 0;
  host.setTimeInfoProvider([&](int request_bits) {
    bits = request_bits;
    return &mine;
  });
  Instance& a = openFake();
  host.run(64);
  EXPECT_EQ(bits, 0x2600);
  EXPECT_EQ(a.audioBuffer(kQuarters)->at(0), 3.5f);
  EXPECT_EQ(a.audioBuffer(kTempo)->at(0), 90.0f);
}

}  // namespace
}  // namespace testhost_tests
