// A host that queues the messages between the two sides and delivers them
// late: the audio side removed before its message reaches the GUI side, or
// the GUI side removed while its answer waits. Several loaders of the
// library share the process, and the bank, as a patch's do.
#include "loader_fixture.h"

namespace loader_test {
namespace {

class LateMessages : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    host.setDelivery(Delivery::Queued);
  }

  // A loader in Background mode whose handshake has been answered.
  Instance& openBackground(const std::string& name) {
    Instance& m = host.addOpen(library, name);
    m.setInt(kLoadingSystem, 1);
    host.run(host.blockSize());
    host.deliverMessages();
    return m;
  }
};

TEST_F(LateMessages, ARequestDeliveredAfterItsLoaderWentLoadsNothingAndLeavesAnotherClaimAlone) {
  // Every open sets the library's round-trip flag, so the Immediate loader
  // opens before the handshakes are answered.
  Instance& immediate = host.addOpen(library, "immediate");
  Instance& gone = openBackground("gone");
  Instance& other = openBackground("other");
  load(gone, 0, file("a.wav", rampFile(10, 1)));
  ASSERT_EQ(host.pendingMessages(Side::Gui), 1u);
  host.closeAudio(gone);

  // The flag gone held is free again: other asks for its slot.
  load(other, 3, file("b.wav", rampFile(20, 1)));
  ASSERT_EQ(host.pendingMessages(Side::Gui), 2u);

  // gone's request reaches its GUI side now: withdrawn, it asks for nothing.
  ASSERT_TRUE(host.deliverNextMessage());
  EXPECT_EQ(bufferCell(0), nullptr);
  EXPECT_EQ(slot(0).state_word, -1);
  EXPECT_EQ(host.pendingMessages(Side::Audio), 0u);  // no answer either

  // other's claim still stands: the Immediate loader waits for its answer.
  load(immediate, 7, file("c.wav", rampFile(30, 1)));
  EXPECT_EQ(bufferCell(7), nullptr);
  host.deliverMessages();
  EXPECT_EQ(slot(3).frame_count, 20);
  EXPECT_GT(slot(3).state_word, 0);
  host.run(host.blockSize());
  EXPECT_EQ(slot(7).frame_count, 30);
  EXPECT_GT(slot(7).state_word, slot(3).state_word);
  EXPECT_TRUE(host.close(gone).faults.empty());
}

TEST_F(LateMessages, AHandshakeDeliveredAfterItsLoaderWentTakesNothing) {
  Instance& other = host.addOpen(library, "other");  // keeps the bank's audio half set
  load(other, 2, file("a.wav", rampFile(10, 1)));
  Instance& gone = host.addOpen(library, "gone");
  gone.setInt(kLoadingSystem, 1);
  host.run(host.blockSize());
  ASSERT_EQ(host.pendingMessages(Side::Gui), 1u);
  host.closeAudio(gone);
  host.deliverMessages();  // gone's handshake, late
  EXPECT_EQ(idBlock()[1], kAudioPresent);  // its GUI side joined nothing
  EXPECT_EQ(host.pendingMessages(), 0u);   // and answered nothing

  // A loader made now takes the record gone had; its handshake and its
  // first request go through as ever.
  Instance& later = host.addOpen(library, "later");
  later.setInt(kLoadingSystem, 1);
  host.run(host.blockSize());
  host.deliverMessages();
  EXPECT_EQ(idBlock()[1], kAudioPresent | kGuiPresent);
  load(later, 4, file("b.wav", rampFile(20, 1)));
  host.deliverMessages();
  EXPECT_EQ(slot(4).frame_count, 20);
  EXPECT_GT(slot(4).state_word, 0);

  // The sides leave the bank in turn; the last one frees the buffers.
  host.close(gone);
  host.close(later);
  EXPECT_NE(bufferCell(2), nullptr);
  host.close(other);
  EXPECT_EQ(bufferCell(2), nullptr);
  EXPECT_EQ(bufferCell(4), nullptr);
  EXPECT_EQ(idBlock()[1], 0u);
}

TEST_F(LateMessages, ALateHandshakeOverARecordTakenForAnotherBankLeavesTheGuiSideInItsOwn) {
  Instance& other = host.addOpen(library, "other");
  load(other, 2, file("a.wav", rampFile(10, 1)));
  Instance& gone = openBackground("gone");  // its GUI side has joined the bank
  gone.setInt(kLoadingSystem, 1);
  host.run(host.blockSize());
  host.closeAudio(gone);  // with a second handshake out

  // A loader under another host number takes gone's record and names its
  // own bank there before gone's handshake arrives.
  Instance& later = addOnHost("later", 0x55);
  later.setInt(kLoadingSystem, 1);
  host.run(host.blockSize());
  host.deliverMessages();

  // gone's GUI side leaves the bank it joined: with other gone too, the
  // bank's memory is freed; the other bank keeps later's sides.
  host.close(gone);
  host.close(other);
  EXPECT_EQ(bufferCell(2), nullptr);
  EXPECT_EQ(idBlock()[1], 0u);
  EXPECT_EQ(block<uint32_t>("ZQsmID", 0x55)[1], kAudioPresent | kGuiPresent);
}

TEST_F(LateMessages, AnAnswerWaitingWhenItsGuiSideWentStillStampsTheSlot) {
  Instance& gone = openBackground("gone");
  Instance& other = openBackground("other");
  load(gone, 0, file("a.wav", rampFile(10, 1)));
  host.deliverMessages(Side::Gui);  // loaded; the answer waits
  ASSERT_EQ(host.pendingMessages(Side::Audio), 1u);
  host.closeGui(gone);
  host.deliverMessages();
  EXPECT_EQ(slot(0).frame_count, 10);
  EXPECT_GT(slot(0).state_word, 0);

  // Both library-wide words are free: other loads, then the rest of gone goes.
  load(other, 1, file("b.wav", rampFile(20, 1)));
  host.deliverMessages();
  EXPECT_GT(slot(1).state_word, slot(0).state_word);
  EXPECT_TRUE(host.close(gone).faults.empty());
}

}  // namespace
}  // namespace loader_test
