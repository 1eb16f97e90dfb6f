// When the display reads its file again and which file it reads; one load
// at a time among the instances of the library, and the time-out that
// frees a request nobody answers; the link value's bits.
#include <functional>

#include "display_fixture.h"
#include "fixed_memory.h"

namespace waveform_test {
namespace {

// The path of the last load request, as the request names it.
std::string requestedPath(Instance& d) {
  const std::vector<Call> requests = d.log().requests(Side::Audio, HR_TO_GUI);
  for (auto it = requests.rbegin(); it != requests.rend(); ++it)
    if (it->index == 1) return intToAddress<LoadRequest>(it->value)->path;
  return "<no request>";
}

// A loader with a.wav (100 frames) in slot 0 and b.wav (200) in slot 1,
// and a display on its link showing slot 0.
class Reloads : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    a = file("a.wav", rampFile(100));
    b = file("b.wav", rampFile(200));
    loader = &openLoader();
    loadSlot(*loader, 0, a);
    loadSlot(*loader, 1, b);
    display = &openDisplay(loader);
    host.run(host.blockSize());
    ASSERT_EQ(waveRecord().frame_count, 100);
  }

  std::string a, b;
  Instance* loader = nullptr;
  Instance* display = nullptr;
};

struct ReloadCase {
  const char* name;
  std::function<void()> change;
  int reloads;
};

TEST_F(Reloads, OnlyANewFileOrNewOptionsReadTheFileAgain) {
  Instance& d = *display;
  const ReloadCase cases[] = {
      {"the same Stereo Mode again", [&] { d.setInt(kStereoMode, 1); }, 0},
      {"the same LoFi and Normalise again", [&] { d.setInt(kLoFi, 1); d.setInt(kNormalise, 0); }, 0},
      {"another slot loads", [&] { loadSlot(*loader, 2, b); }, 0},
      {"a link event with nothing changed", [&] { d.sendStatus(kLink, PS_ONE_CHANGE); }, 0},
      {"Sample # 300 and back", [&] {
         d.setInt(kSampleNumber, 300);
         host.run(host.blockSize());
         d.setInt(kSampleNumber, 0);
       }, 0},
      {"a percent input", [&] { setPercent(d, kStart, 20); }, 0},
      {"the chosen slot loads again", [&] { loadSlot(*loader, 0, b); }, 1},
      {"Stereo Mode changes", [&] { d.setInt(kStereoMode, 0); }, 1},
      {"Normalise changes", [&] { d.setInt(kNormalise, 2); }, 1},
      {"LoFi changes", [&] { d.setInt(kLoFi, 2); }, 1},
      {"another Sample #", [&] { d.setInt(kSampleNumber, 1); }, 1},
  };
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = loadRequests(d);
    c.change();
    host.run(4 * host.blockSize());
    EXPECT_EQ(loadRequests(d), before + c.reloads);
  }
  EXPECT_EQ(waveRecord().frame_count, 100);  // b at LoFi 1/2
}

TEST_F(Reloads, TheFirstOptionEventAfterOpenAlwaysReloads) {
  host.close(*display);
  Instance& d = host.add(display_library, "again");
  d.queryPins();
  d.setConnected(kFileName, true);
  d.open();
  d.openGui();
  d.sendStatus(kLoFi, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(loadRequests(d), 1);
}

// ---- which file ----

struct PathCase {
  const char* name;
  bool file_name_input;
  bool on_link;
  int sample_number;
  const char* file_name;  // the file-name input's text
  std::string expected;
};

TEST_F(Reloads, TheFileNameInputWhenConnectedElseTheChosenSlotsEntry) {
  const PathCase cases[] = {
      {"the file-name input wins over the link", true, true, 1, "C:\\x.wav", "C:\\x.wav"},
      {"the link gives the chosen slot's entry", false, true, 1, "C:\\x.wav", b},
      {"an empty file-name input is still the file name", true, false, 0, "", ""},
      {"neither: no request", false, false, 0, "C:\\x.wav", "<no request>"},
      {"a Sample # outside the bank chooses nothing", false, true, 300, "", "<no request>"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    Instance& d = host.add(display_library, "chooser");
    d.queryPins();
    if (c.on_link) host.connect(*loader, kLoaderLink, d, kLink);
    d.setConnected(kFileName, c.file_name_input);
    d.open();
    d.openGui();
    d.setInt(kSampleNumber, c.sample_number);
    d.setText(kFileName, c.file_name);
    d.announceInputs();
    host.run(host.blockSize());
    EXPECT_EQ(requestedPath(d), c.expected);
    host.close(d);
  }
}

// ---- one load at a time, and the time-out ----

TEST_F(DisplayTest, WhileOneInstanceWaitsTheOtherIsSkippedUntilTheTimeOut) {
  host.setSampleRate(1000.0f);  // a time-out of 20000 samples
  host.setDelivery(Delivery::Queued);
  Instance& a = openDisplay(nullptr, "a", true);
  a.setText(kFileName, file("a.wav", rampFile(10)));
  host.run(host.blockSize());
  Instance& b = openDisplay(nullptr, "b");
  ASSERT_EQ(loadRequests(a), 1);
  const int first_clock = sent(a, 1)[0].clock;

  // b wants a window but never gets the busy flag: it sends nothing and stays awake.
  host.run(297 * host.blockSize());
  EXPECT_EQ(loadRequests(a), 1);
  EXPECT_EQ(b.log().count(CallKind::Request, Side::Audio, HR_TO_GUI), 0);
  EXPECT_EQ(b.log().count(CallKind::Request, Side::Audio, HR_SLEEP), 0);
  EXPECT_FALSE(b.asleep());

  // The request is given up after 20000 samples processed after it, counted
  // per call; the next call asks again, with the inputs as they are now.
  a.setInt(kLoFi, 4);
  host.run(32 * host.blockSize());
  const std::vector<Call> requests = sent(a, 1);
  ASSERT_EQ(requests.size(), 2u);
  const int calls = (20000 + host.blockSize() - 1) / host.blockSize();
  EXPECT_EQ(requests[1].clock - first_clock, (calls + 1) * host.blockSize());
  EXPECT_EQ(intToAddress<LoadRequest>(requests[1].value)->lofi, 4);
  EXPECT_EQ(windowsSent(b), 1);  // b got the flag in between
  EXPECT_TRUE(b.asleep());

  // Both requests answered at last: the flag is free, a shows its window.
  host.deliverMessages();
  host.run(host.blockSize());
  host.deliverMessages();
  EXPECT_EQ(waveRecord().frame_count, 10 / 4);
  EXPECT_GT(windowsSent(a), 0);
}

// ---- the link value's bits ----

TEST_F(DisplayTest, ABankAtASignallingNanAddressIsFollowedByItsBits) {
  // 0x7FA00000 as a float is a signalling NaN; through a float register
  // its quiet bit would be set and the display would look elsewhere.
  constexpr uintptr_t kSignallingNan = 0x7FA00000u;
  FixedMemory memory(kSignallingNan, kInfoBlockWords * 4);
  if (!memory.get()) GTEST_SKIP() << "no memory at 0x7FA00000 on this system";
  Instance& loader = host.add(loader_library, "loader");
  loader.setHandler(Side::Audio, HR_SHARED_BLOCK, [&](Instance&, const Request& r) -> std::optional<int> {
    if (std::string(static_cast<const char*>(r.ptr)).rfind("ZQsmINFO", 0) != 0) return std::nullopt;
    void* info = memory.get();
    std::memcpy(intToAddress<void>(r.index), &info, sizeof info);
    return 1;
  });
  loader.open();
  loader.openGui();
  host.run(host.blockSize());
  Instance& d = openDisplay(&loader);
  loadSlot(loader, 0, file("nan.wav", rampFile(37)));
  host.run(host.blockSize());
  EXPECT_EQ(waveRecord().frame_count, 37);
  EXPECT_EQ(requestedPath(d), (folder / "nan.wav").string());
  host.close(d);
  host.close(loader);
}

}  // namespace
}  // namespace waveform_test
