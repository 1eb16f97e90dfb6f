// The window the audio side computes from its percent inputs, and how often
// it sends one: every event once, or paced by the update rate while an
// input streams.
#include <cmath>
#include <limits>

#include "display_fixture.h"

namespace waveform_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A display on a loader whose slot 0 holds 1000 frames: one percent is ten frames.
class Sections : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    loader = &openLoader();
    display = &openDisplay(loader);
    loadSlot(*loader, 0, file("ramp.wav", rampFile(1000)));
    host.run(host.blockSize());
    ASSERT_EQ(waveRecord().frame_count, 1000);
  }

  Frames windowFor(float start, float size, float loop_start, float loop_end) {
    setPercent(*display, kStart, start);
    setPercent(*display, kSize, size);
    setPercent(*display, kLoopStart, loop_start);
    setPercent(*display, kLoopEnd, loop_end);
    host.run(host.blockSize());
    return framesOf(lastWindow(*display));
  }

  Instance* loader = nullptr;
  Instance* display = nullptr;
};

struct WindowCase {
  const char* name;
  float start, size, loop_start, loop_end;  // percent
  Frames expected;
};

TEST_F(Sections, PercentInputsSelectTheSectionAndTheLoop) {
  const WindowCase cases[] = {
      {"the whole sample", 0, 100, 25, 75, {0, 1000, 250, 750}},
      {"Size 0 shows one sample", 40, 0, 0, 0, {400, 401, 0, 0}},
      {"a negative Size ends the section at Start", 50, -20, 0, 0, {300, 500, 0, 0}},
      {"... clamped at the first sample", 10, -50, 0, 0, {0, 500, 0, 0}},
      {"running off the end shows the last samples", 90, 50, 0, 0, {500, 1000, 0, 0}},
      {"a Start below 0 counts as 0", -5, 10, 0, 0, {0, 100, 0, 0}},
      {"a Size beyond the sample shows all of it", 0, 250, 0, 0, {0, 1000, 0, 0}},
      {"a Start at the end shows the last sample", 100, 0, 0, 0, {999, 1000, 0, 0}},
      {"99.99 % truncates", 99.99f, 0, 0, 100, {999, 1000, 0, 1000}},
      {"NaN Start reads as 0", kNaN, 10, kNaN, kNaN, {0, 100, 0, 0}},
      {"NaN Size reads as 0: one sample", 20, kNaN, 0, 0, {200, 201, 0, 0}},
      {"a huge Start shows the last samples", 1e30f, 10, 0, 0, {900, 1000, 0, 0}},
      {"a huge negative Start counts as 0", -1e30f, 10, 0, 0, {0, 100, 0, 0}},
      {"a huge Size shows all from the first sample", 30, 1e30f, 0, 0, {0, 1000, 0, 0}},
      {"a huge negative Size reaches the first sample", 30, -1e30f, 0, 0, {0, 1000, 0, 0}},
      {"infinities", kInf, -kInf, kInf, -kInf, {0, 1000, 1001, -1}},
      // Loop positions only get compared: one frame past either end stands for anything beyond.
      {"loop positions past the data", 0, 100, 150, 1e30f, {0, 1000, 1001, 1001}},
      {"loop positions before the data", 0, 100, -1e30f, -3, {0, 1000, -1, -1}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windowFor(c.start, c.size, c.loop_start, c.loop_end), c.expected);
  }
}

TEST_F(Sections, CarryInvertReverseTheRightOffsetAndTheWaveRecord) {
  const std::pair<int, int> flags[][2] = {
      {{0, 0}, {0, 0}}, {{1, 0}, {1, 0}}, {{0, 1}, {0, 0x10000}}, {{1, 1}, {1, 0x10000}},
      {{-1, 7}, {1, 0x10000}},  // values a stored patch may hold read as ON
  };
  for (const auto& [set, expected] : flags) {
    display->setInt(kInvert, set.first);
    display->setInt(kReverse, set.second);
    host.run(host.blockSize());
    const Window w = lastWindow(*display);
    EXPECT_EQ(w.view_flags, static_cast<uint32_t>(expected.first | expected.second))
        << set.first << "," << set.second;
    EXPECT_EQ(w.right_offset, 0);
    EXPECT_EQ(w.wave_record, reinterpret_cast<uintptr_t>(&waveRecord()));
  }
}

TEST_F(Sections, AnEmptyRecordSendsTheEmptyForm) {
  loadSlot(*loader, 0, (folder / "missing.wav").string());
  host.run(host.blockSize());
  ASSERT_EQ(waveRecord().state_word, -1);
  const Window w = lastWindow(*display);
  const Window empty{kNoWindow, kNoWindow, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&w, &empty, sizeof w), 0);
}

TEST_F(Sections, WithoutStreamingInputsOneWindowPerEventThenSleep) {
  const int before = windowsSent(*display);
  setPercent(*display, kStart, 10);
  setPercent(*display, kSize, 20);  // two events at one clock: one window
  host.run(8 * host.blockSize());
  EXPECT_EQ(windowsSent(*display), before + 1);
  EXPECT_TRUE(display->asleep());
}

// ---- pacing ----

struct PacingCase {
  int update_rate;  // the pin's value
  int interval;     // samples between windows at 44100 Hz
};

TEST_F(DisplayTest, StreamingInputsArePacedByTheUpdateRate) {
  host.setBlockSize(21);  // divides every interval below, so windows fall on block starts
  const PacingCase cases[] = {
      {20, 2205}, {5, 8820}, {10, 4410}, {30, 1470}, {100, 441},
      {0, 21},   // OFF: every call
      {-7, 21},  // below OFF, as a stored patch may hold: every call
  };
  for (const PacingCase& c : cases) {
    SCOPED_TRACE(c.update_rate);
    Instance& d = openDisplay(nullptr, "paced");
    d.setInt(kUpdateRate, c.update_rate);
    setPercent(d, kSize, 50, PS_STREAMING);
    host.run(21);
    const size_t first = sent(d, 0).size();
    host.run(44100);
    const std::vector<Call> windows = sent(d, 0);
    ASSERT_GT(windows.size(), first + 2);
    for (size_t k = first; k < windows.size(); ++k)
      EXPECT_EQ(windows[k].clock - windows[k - 1].clock, c.interval) << k;
    EXPECT_FALSE(d.asleep());

    // The input stops streaming: one more window, then sleep.
    d.sendStatus(kSize, PS_STATIC);
    host.run(21);
    const size_t after = sent(d, 0).size();
    host.run(21 * 10);
    EXPECT_EQ(sent(d, 0).size(), after);
    EXPECT_TRUE(d.asleep());
    host.close(d);
  }
}

}  // namespace
}  // namespace waveform_test
