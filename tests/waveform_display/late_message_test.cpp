// A host that queues the messages between the two sides and delivers them
// late: the audio side removed before its load request or window reaches
// the GUI side, or the GUI side removed while its answer waits; an answer
// that comes after its request was given up. Several displays of the
// library share the process and the display's blocks.
#include "display_fixture.h"
#include "platform/surface.h"
#include "testhost/paint.h"
#ifndef _WIN32
#include "platform/headless.h"
#endif

namespace waveform_test {
namespace {

class LateMessages : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    host.setDelivery(Delivery::Queued);
  }

  // Whether the panel draws a wave: red above the centre line on blue.
  bool drawsWave(Instance& d) {
#ifndef _WIN32
    platform::headless::clearDrawOps();
    std::string error;
    testhost::paintPanel(d, "", &error);
    return !platform::headless::drawOpsNamed("Polygon").empty();
#else
    platform::Surface surface;
    if (!platform::surfaceCreate(surface, 200, 100)) return false;
    host.setDrawContextProvider([&](Instance&, const WindowInfo&) { return surface.dc; });
    d.draw();
    host.setDrawContextProvider(nullptr);
    const bool red = platform::surfacePixel(surface, 50, 40) == 0xFF0000u;
    platform::surfaceDestroy(surface);
    return red;
#endif
  }
};

TEST_F(LateMessages, ARequestDeliveredAfterItsDisplayWentLoadsNothingAndLeavesAnotherClaimAlone) {
  Instance& gone = openDisplay(nullptr, "gone", true);
  Instance& other = openDisplay(nullptr, "other", true);
  Instance& third = openDisplay(nullptr, "third", true);
  settle();
  gone.setText(kFileName, file("a.wav", rampFile(10)));
  host.run(host.blockSize());
  ASSERT_EQ(host.pendingMessages(Side::Gui), 1u);
  host.closeAudio(gone);

  // The flag gone held is free again: other asks for its file.
  other.setText(kFileName, file("b.wav", rampFile(20)));
  host.run(host.blockSize());
  ASSERT_EQ(host.pendingMessages(Side::Gui), 2u);

  // gone's request reaches its GUI side now: withdrawn, it asks for nothing.
  ASSERT_TRUE(host.deliverNextMessage());
  EXPECT_EQ(waveRecord().state_word, -1);
  EXPECT_EQ(host.pendingMessages(Side::Audio), 0u);  // no answer either

  // other's claim still stands: third waits for its answer.
  const int third_asked = loadRequests(third);
  third.setText(kFileName, file("c.wav", rampFile(30)));
  host.run(host.blockSize());
  EXPECT_EQ(loadRequests(third), third_asked);
  host.deliverMessages();
  EXPECT_EQ(waveRecord().frame_count, 20);
  settle();
  EXPECT_EQ(loadRequests(third), third_asked + 1);
  EXPECT_EQ(waveRecord().frame_count, 30);
  EXPECT_TRUE(host.close(gone).faults.empty());
}

TEST_F(LateMessages, ALateRequestOverARecordTakenForOtherBlocksLeavesTheGuiSideInItsOwn) {
  Instance& gone = openDisplay(nullptr, "gone", true);
  gone.setText(kFileName, file("a.wav", rampFile(10)));
  settle();  // gone's GUI side has joined the blocks, which hold a.wav
  ASSERT_NE(waveCells(), nullptr);
  gone.setText(kFileName, file("b.wav", rampFile(20)));
  host.run(host.blockSize());
  host.closeAudio(gone);  // with its second request out

  // A display under another host number takes gone's record and asks for
  // its file there before gone's request arrives.
  host.setHostId(0x55);
  Instance& later = openDisplay(nullptr, "later", true);
  host.setHostId(Host::kDefaultHostId);
  host.deliverMessages();

  // gone's GUI side leaves the blocks it joined, the last side of them:
  // their sample memory is freed.
  host.close(gone);
  EXPECT_EQ(waveCells(), nullptr);
  EXPECT_EQ(presence(), 0u);
  host.close(later);
}

TEST_F(LateMessages, AWindowDeliveredAfterItsDisplayWentShowsNothing) {
  Instance& gone = openDisplay(nullptr, "gone", true);
  const std::pair<int, int> pins[] = {{kWaveformRed, 255}, {kWaveformAlpha, 255},
                                      {kShadingRed, 255},  {kShadingAlpha, 255},
                                      {kBackgroundBlue, 255}, {kBackgroundAlpha, 255}};
  for (const auto& [pin, value] : pins) gone.setGuiInt(pin, value);
  gone.window().width = 200;
  gone.window().height = 100;
  gone.setText(kFileName, file("high.wav", pcm16File(std::vector<int32_t>(400, 16384))));
  settle();
  ASSERT_TRUE(drawsWave(gone));

  gone.setInt(kInvert, 0);  // a window goes out, not yet delivered
  host.run(host.blockSize());
  ASSERT_EQ(host.pendingMessages(Side::Gui), 1u);
  host.closeAudio(gone);
  host.deliverMessages();
  EXPECT_FALSE(drawsWave(gone));
  host.close(gone);
}

TEST_F(LateMessages, AnAnswerWaitingWhenItsGuiSideWentStillEndsTheWait) {
  Instance& gone = openDisplay(nullptr, "gone", true);
  Instance& other = openDisplay(nullptr, "other", true);
  settle();
  gone.setText(kFileName, file("a.wav", rampFile(10)));
  host.run(host.blockSize());
  host.deliverMessages(Side::Gui);  // loaded; the answer waits
  ASSERT_EQ(host.pendingMessages(Side::Audio), 1u);
  host.closeGui(gone);
  const int windows = windowsSent(gone);
  host.deliverMessages();
  host.run(host.blockSize());
  EXPECT_EQ(waveRecord().frame_count, 10);
  EXPECT_EQ(windowsSent(gone), windows + 1);  // no longer waiting: the new data's window

  other.setText(kFileName, file("b.wav", rampFile(20)));
  settle();
  EXPECT_EQ(waveRecord().frame_count, 20);
  host.close(gone);
}

TEST_F(LateMessages, AnAnswerToARequestGivenUpLeavesTheNextOneWaiting) {
  host.setSampleRate(1000.0f);  // a time-out of 20000 samples
  Instance& slow = openDisplay(nullptr, "slow", true);
  Instance& other = openDisplay(nullptr, "other", true);
  settle();
  const int slow_asked = loadRequests(slow);
  slow.setText(kFileName, file("a.wav", rampFile(10)));
  host.run(host.blockSize());
  host.deliverMessages(Side::Gui);  // read, but the answer comes late
  const int calls = (20000 + host.blockSize() - 1) / host.blockSize();
  host.run((calls + 1) * host.blockSize());  // given up, and asked again
  ASSERT_EQ(loadRequests(slow), slow_asked + 2);
  host.deliverMessages(Side::Audio);  // the first answer, for the request given up
  host.closeGui(slow);                // the second request is never read

  // The second request is still out, and given up in its turn: then other loads.
  const int other_asked = loadRequests(other);
  other.setText(kFileName, file("b.wav", rampFile(20)));
  host.run((calls + 2) * host.blockSize());
  host.deliverMessages();
  EXPECT_EQ(loadRequests(other), other_asked + 1);
  settle();
  EXPECT_EQ(waveRecord().frame_count, 20);
}

}  // namespace
}  // namespace waveform_test
