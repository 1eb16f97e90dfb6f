#pragma once
// A patch of a real sample bank loader and waveform displays wired by the
// sample link, WAV files in a folder of their own, and the display's blocks
// and messages as the host sees them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/sample_bank_layout.h"
#include "testhost/host.h"
#include "test_folder.h"
#include "wav_fixture.h"

namespace waveform_test {

using namespace testhost;
using namespace sample_bank;

enum Pin {
  kLink, kSampleNumber, kFileName, kStereoMode, kNormalise, kLoFi, kStart, kSize, kLoopStart,
  kLoopEnd, kInvert, kReverse, kUpdateRate,
  kBackgroundRed, kBackgroundGreen, kBackgroundBlue, kWaveformRed, kWaveformGreen, kWaveformBlue,
  kLoopRed, kLoopGreen, kLoopBlue, kDisplayMode, kWaveMode, kDisplayActive, kGuiFxMode,
  kBackgroundAlpha, kWaveformAlpha, kLoopAlpha, kShadingRed, kShadingGreen, kShadingBlue,
  kShadingAlpha, kShadingX, kShadingY
};
constexpr int kLoaderLink = 255;
constexpr int kLoaderStereoMode = 261;

// The window record the GUI side receives: seven words.
struct Window {
  uint32_t first, end, view_flags;
  int32_t right_offset;
  uint32_t wave_record, loop_start, loop_end;
};
static_assert(sizeof(Window) == 28);
constexpr uint32_t kNoWindow = 0xFFFFFFFFu;

// A 16-bit file of the given samples (interleaved when stereo).
inline wav_fixture::Bytes pcm16File(const std::vector<int32_t>& samples, int channels = 1) {
  return wav_fixture::WavWriter().fmt(1, channels, 44100, 16).data(wav_fixture::pcm16(samples)).bytes();
}

// A mono 16-bit file whose sample n holds n.
inline wav_fixture::Bytes rampFile(int frames) {
  std::vector<int32_t> samples;
  for (int n = 0; n < frames; ++n) samples.push_back(n);
  return pcm16File(samples);
}

// Where a window lies, in frames from the start of the wave data.
struct Frames {
  int64_t first, end, loop_start, loop_end;
  friend bool operator==(const Frames&, const Frames&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Frames& f) {
  return out << "{" << f.first << ", " << f.end << ", loop " << f.loop_start << ", " << f.loop_end
             << "}";
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loader_library.loaded()) << loader_library.error();
    ASSERT_TRUE(display_library.loaded()) << display_library.error();
  }

  // Runs and answers until nothing is out.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      host.run(host.blockSize());
      host.deliverMessages();
    }
  }

  std::string file(const std::string& name, const wav_fixture::Bytes& bytes) {
    return files.file(name, bytes);
  }

  // A loader with both sides open, run for one block so its link is written.
  Instance& openLoader(const std::string& name = "loader") {
    Instance& m = host.addOpen(loader_library, name);
    host.run(host.blockSize());
    return m;
  }

  // A display on the loader's link (or on nothing), or with its file-name
  // input connected, or with its link input connected to nothing the test
  // does not feed itself; opened, shown, its inputs announced and run a block.
  Instance& openDisplay(Instance* loader, const std::string& name = "display",
                        bool file_name_input = false, bool fed_link = false) {
    Instance& d = host.add(display_library, name);
    d.queryPins();  // the pins exist from here, to be wired before the display opens
    if (loader) {
      EXPECT_TRUE(host.connect(*loader, kLoaderLink, d, kLink));
    }
    if (file_name_input) d.setConnected(kFileName, true);
    if (fed_link) d.setConnected(kLink, true);
    d.open();
    d.openGui();
    d.setGuiInt(kDisplayActive, 1);
    d.announceInputs();
    host.run(host.blockSize());
    return d;
  }

  // Sets a loader slot's text; the next block loads it and tells the link.
  void loadSlot(Instance& loader, int slot, const std::string& path) {
    loader.setText(slot, path);
    host.run(host.blockSize());
  }

  // One percent input held at pct, with the event that tells the display.
  void setPercent(Instance& d, int pin, float pct, int status = PS_ONE_CHANGE) {
    d.setAudio(pin, pct / 10.0f);
    d.sendStatus(pin, status);
  }

  template <class T>
  T* block(const char* kind) {
    char name[32];
    std::snprintf(name, sizeof name, "%s %x", kind, static_cast<unsigned>(host.hostId()));
    return static_cast<T*>(host.sharedBlocks().find(name));
  }
  SlotInfo& waveRecord() { return *block<SlotInfo>("ZQsmWvINFO"); }
  int16_t* waveCells() { return static_cast<int16_t*>(*block<void*>("ZQsmWvBUFF")); }
  uint32_t presence() { return block<uint32_t>("ZQsmwvID")[1]; }
  SlotInfo& bankSlot(int s) { return block<SlotInfo>("ZQsmINFO")[s]; }

  // Messages the audio side sent to its GUI side, by their index.
  static std::vector<Call> sent(Instance& d, int index) {
    std::vector<Call> found;
    for (const Call& c : d.log().requests(Side::Audio, HR_TO_GUI))
      if (c.index == index) found.push_back(c);
    return found;
  }
  static int loadRequests(Instance& d) { return static_cast<int>(sent(d, 1).size()); }
  static int windowsSent(Instance& d) { return static_cast<int>(sent(d, 0).size()); }

  // The window the last message carried, as the audio side holds it now.
  static Window lastWindow(Instance& d) {
    const std::vector<Call> windows = sent(d, 0);
    Window w{};
    if (!windows.empty()) std::memcpy(&w, intToAddress<void>(windows.back().value), sizeof w);
    return w;
  }
  Frames framesOf(const Window& w) {
    const auto data = static_cast<int64_t>(reinterpret_cast<uintptr_t>(waveRecord().sample_data));
    const auto at = [&](uint32_t address) { return (static_cast<int64_t>(address) - data) / 2; };
    return {at(w.first), at(w.end), at(w.loop_start), at(w.loop_end)};
  }

  Library loader_library{SAMPLE_BANK_LOADER_LIBRARY};
  Library display_library{WAVEFORM_DISPLAY_LIBRARY};
  Host host;  // after the libraries: closes its instances first
  TestFolder files{"zq_waveform_"};
  const std::filesystem::path& folder = files.path();
};

}  // namespace waveform_test
