// Displays removed while their load request is outstanding, in one process
// with others of the library, in both close orders and with the GUI side
// gone first: what the removed one held is free for the rest.
#include "display_fixture.h"

namespace waveform_test {
namespace {

struct RemovalCase {
  const char* name;
  Delivery delivery;
  bool gui_closed_first;  // GC_CLOSE on its own, the audio side running on
  CloseOrder order;       // for both sides at once
};

class InstanceRemoval : public DisplayTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(InstanceRemoval, ADisplayRemovedWithItsRequestOutLeavesTheOthersLoading) {
  const RemovalCase& c = GetParam();
  host.setDelivery(c.delivery);
  Instance& waiting = openDisplay(nullptr, "waiting", true);  // open before, file named later
  Instance& gone = openDisplay(nullptr, "gone", true);
  settle();
  const int asked = loadRequests(gone);
  if (c.gui_closed_first) {
    host.closeGui(gone);
    gone.setText(kFileName, file("a.wav", rampFile(10)));
    host.run(4 * host.blockSize());  // the request goes to a GUI side that is no more
    ASSERT_EQ(loadRequests(gone), asked + 1);
    host.closeAudio(gone);
  } else {
    gone.setText(kFileName, file("a.wav", rampFile(10)));
    host.run(host.blockSize());
    ASSERT_EQ(loadRequests(gone), asked + 1);
    ASSERT_EQ(host.pendingMessages(), 1u);  // out, unanswered
    host.close(gone, c.order);
  }

  // The display that was waiting and one opened afterwards both load.
  const int waited = loadRequests(waiting);
  waiting.setText(kFileName, file("b.wav", rampFile(20)));
  settle();
  EXPECT_EQ(loadRequests(waiting), waited + 1);
  EXPECT_EQ(waveRecord().frame_count, 20);
  Instance& later = openDisplay(nullptr, "later", true);
  settle();
  const int later_asked = loadRequests(later);
  later.setText(kFileName, file("c.wav", rampFile(30)));
  settle();
  EXPECT_EQ(loadRequests(later), later_asked + 1);
  EXPECT_EQ(waveRecord().frame_count, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, InstanceRemoval,
    ::testing::Values(RemovalCase{"QueuedAudioFirst", Delivery::Queued, false, CloseOrder::AudioFirst},
                      RemovalCase{"QueuedGuiFirst", Delivery::Queued, false, CloseOrder::GuiFirst},
                      RemovalCase{"GuiSideGoneFirst", Delivery::Immediate, true,
                                  CloseOrder::AudioFirst}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceRemoval, ADisplayRemovedAfterItsLoadTakesNoOtherInstancesClaim) {
  host.setDelivery(Delivery::Queued);
  Instance& first = openDisplay(nullptr, "first", true);
  first.setText(kFileName, file("a.wav", rampFile(10)));
  settle();  // answered: first holds nothing now
  Instance& second = openDisplay(nullptr, "second", true);
  Instance& third = openDisplay(nullptr, "third", true);
  settle();
  second.setText(kFileName, file("b.wav", rampFile(20)));
  host.run(host.blockSize());
  ASSERT_EQ(host.pendingMessages(), 1u);  // second's request is out
  host.close(first);

  // The flag stays with second: third waits for its answer.
  const int third_asked = loadRequests(third);
  third.setText(kFileName, file("c.wav", rampFile(30)));
  host.run(host.blockSize());
  EXPECT_EQ(loadRequests(third), third_asked);
  settle();
  EXPECT_EQ(loadRequests(third), third_asked + 1);
  EXPECT_EQ(waveRecord().frame_count, 30);
}

}  // namespace
}  // namespace waveform_test
