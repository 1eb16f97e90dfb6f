// What the display's GUI side reads into the wave blocks, and who frees the
// sample buffer: the last side of the last instance to leave, after which
// the record reads empty.
#include <limits>

#include "common/loading_words.h"
#include "display_fixture.h"

namespace waveform_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class Buffers : public DisplayTest {
 protected:
  // A display reading the file its file-name input names.
  Instance& showFile(const std::string& path, const std::string& name = "display") {
    Instance& d = openDisplay(nullptr, name, true);
    d.setText(kFileName, path);
    host.run(2 * host.blockSize());  // the request, then the window
    return d;
  }
  std::vector<int16_t> cells(size_t n) { return std::vector<int16_t>(waveCells(), waveCells() + n); }
};

TEST_F(Buffers, StereoKeepsTwoPlanarChannelsWithAZeroBetween) {
  const std::string path = file("st.wav", pcm16File({1000, -1000, 2000, -2000, 3000, -3000}, 2));
  Instance& d = showFile(path);
  EXPECT_EQ(waveRecord().frame_count, 3);
  EXPECT_EQ(waveRecord().right_offset, 4);
  EXPECT_EQ(cells(7), (std::vector<int16_t>{1000, 2000, 3000, 0, -1000, -2000, -3000}));
  EXPECT_EQ(lastWindow(d).right_offset, 4);
}

struct OptionCase {
  const char* name;
  int stereo_mode, normalise, lofi;
  int frames, right_offset;
  int16_t cell1;
};

TEST_F(Buffers, OptionValuesOutsideTheirListsReadAsTheNearestSafeOne) {
  const std::string path =
      file("st.wav", pcm16File({100, 300, 200, 400, 300, 500, 400, 600, 500, 700, 600, 800}, 2));
  const OptionCase cases[] = {
      {"as listed", 1, 0, 1, 6, 7, 200},
      {"LoFi 3 is off", 1, 0, 3, 6, 7, 200},
      {"LoFi -8 is off", 1, 0, -8, 6, 7, 200},
      {"LoFi 1/2 averages", 1, 0, 2, 3, 4, 350},
      {"Normalise 9 is off", 1, 9, 1, 6, 7, 200},
      {"Normalise -1 is off", 1, -1, 1, 6, 7, 200},
      {"Stereo Mode 7 keeps both channels", 7, 0, 1, 6, 7, 200},
      {"Mono mixes the channels", 0, 0, 1, 6, 0, 300},
  };
  Instance& d = showFile(path);
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    d.setInt(kStereoMode, c.stereo_mode);
    d.setInt(kNormalise, c.normalise);
    d.setInt(kLoFi, c.lofi);
    host.run(host.blockSize());
    ASSERT_NE(waveCells(), nullptr);
    EXPECT_EQ(waveRecord().frame_count, c.frames);
    EXPECT_EQ(waveRecord().right_offset, c.right_offset);
    EXPECT_EQ(waveCells()[1], c.cell1);
  }
}

TEST_F(Buffers, NormalisedSixteenBitCellsSaturate) {
  // Infinity is no peak, so the factor comes from the small samples and
  // would carry the saturated cells far past 16 bits; 0.25 rounds up to a
  // cell above the peak, and saturates too.
  const std::string path = file(
      "inf.wav",
      wav_fixture::WavWriter().fmt(3, 1, 44100, 32).data(wav_fixture::float32({kInf, -kInf, 0.25f})).bytes());
  Instance& d = showFile(path);
  d.setInt(kNormalise, 1);  // 0 dB
  host.run(host.blockSize());
  EXPECT_EQ(cells(3), (std::vector<int16_t>{32767, -32768, 32767}));
}

TEST_F(Buffers, AFailedReadFreesTheOldSampleAndEmptiesTheRecord) {
  Instance& d = showFile(file("a.wav", rampFile(50)));
  ASSERT_NE(waveCells(), nullptr);
  d.setText(kFileName, (folder / "missing.wav").string());
  host.run(2 * host.blockSize());
  EXPECT_EQ(waveCells(), nullptr);
  EXPECT_EQ(waveRecord().state_word, -1);
  EXPECT_EQ(lastWindow(d).first, kNoWindow);
}

TEST_F(Buffers, EachSuccessfulReadStampsANewSerial) {
  Instance& d = showFile(file("a.wav", rampFile(50)));
  const int32_t first = waveRecord().state_word;
  ASSERT_GE(first, 0);
  d.setInt(kLoFi, 2);
  host.run(host.blockSize());
  EXPECT_EQ(waveRecord().state_word, loading::serialAfter(first));
}

// ---- who frees ----

enum class Leaves { AudioLast, GuiLast };

TEST_F(Buffers, TheLastSideToLeaveFreesTheBufferAndEmptiesTheRecord) {
  for (const Leaves order : {Leaves::AudioLast, Leaves::GuiLast}) {
    SCOPED_TRACE(order == Leaves::AudioLast ? "audio last" : "GUI last");
    Instance& d = showFile(file("a.wav", rampFile(50)));
    ASSERT_NE(waveCells(), nullptr);
    if (order == Leaves::AudioLast)
      d.guiCommand(GC_CLOSE);
    else
      d.audioCommand(MC_CLOSE);
    EXPECT_NE(waveCells(), nullptr);
    EXPECT_GE(waveRecord().state_word, 0);
    EXPECT_NE(presence(), 0u);
    if (order == Leaves::AudioLast)
      d.audioCommand(MC_CLOSE);
    else
      d.guiCommand(GC_CLOSE);
    EXPECT_EQ(waveCells(), nullptr);
    EXPECT_EQ(waveRecord().state_word, -1);
    EXPECT_EQ(presence(), 0u);
    host.close(d);
  }
}

TEST_F(Buffers, TwoDisplaysSharingTheBlocksFreeOnlyWhenTheLastLeaves) {
  Instance& a = showFile(file("a.wav", rampFile(50)), "a");
  Instance& b = openDisplay(nullptr, "b");
  host.close(a, CloseOrder::GuiFirst);
  EXPECT_NE(waveCells(), nullptr);  // b's sides may still use them
  EXPECT_GE(waveRecord().state_word, 0);
  host.close(b);
  EXPECT_EQ(waveCells(), nullptr);
  EXPECT_EQ(waveRecord().state_word, -1);
}

}  // namespace
}  // namespace waveform_test
