// The one callback tells the two sides apart by the record's signature and
// finds the instance by the cookie inside the record.
#include "text_modules.h"

namespace testhost_tests {
namespace {

using CallbackSides = TextModules;

TEST_F(CallbackSides, OneOpcodeMeansWhatTheRecordsSideSays) {
  Instance& a = openRedirect();
  host.setClock(500);
  a.log().clear();

  // Opcode 3 is HR_SAMPLE_CLOCK from the audio side, GR_AREA_SIZE from the GUI side.
  EXPECT_EQ(hostCallback(a.audioRecord(), 3, 7, 9, nullptr, 0.0f), 500);
  EXPECT_EQ(hostCallback(a.guiRecord(), 3, 7, 9, nullptr, 0.0f), 0);
  EXPECT_EQ(a.areaSize(), std::make_pair(7, 9));

  ASSERT_EQ(a.log().calls().size(), 2u);
  EXPECT_EQ(a.log().calls()[0].side, Side::Audio);
  EXPECT_EQ(a.log().calls()[1].side, Side::Gui);
  EXPECT_TRUE(a.faults().empty());
}

TEST_F(CallbackSides, UnknownRecordsAnswerZero) {
  Instance& a = openRedirect();
  a.setHostId(0x1234);
  ASSERT_EQ(hostCallback(a.audioRecord(), HR_HOST_ID, 0, 0, nullptr, 0.0f), 0x1234);

  ModuleRecord unknown_cookie = *a.audioRecord();
  unknown_cookie.host_cookie = a.cookie() + 1000;
  ModuleRecord no_signature = *a.audioRecord();
  no_signature.signature = 0;
  // The GUI record's cookie is at offset 12, where the audio record has
  // the object address: a GUI signature on an audio record finds no one.
  ModuleRecord wrong_side = *a.audioRecord();
  wrong_side.signature = kGuiRecordSignature;

  const size_t logged = a.log().calls().size();
  EXPECT_EQ(hostCallback(nullptr, HR_HOST_ID, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(hostCallback(&unknown_cookie, HR_HOST_ID, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(hostCallback(&no_signature, HR_HOST_ID, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(hostCallback(&wrong_side, HR_HOST_ID, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(a.log().calls().size(), logged);
}

struct DeliveryCase {
  Delivery delivery;
  int delivered_at_once;
};

class MessageDelivery : public TextModules, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(MessageDelivery, ReachesTheOtherSideWithTheSameArguments) {
  Instance& a = openRedirect();
  host.setDelivery(GetParam().delivery);
  a.log().clear();
  int record = 0;

  hostCallback(a.audioRecord(), HR_TO_GUI, 5, 6, &record, 0.0f);
  hostCallback(a.guiRecord(), GR_TO_DSP, 7, 8, &record, 0.0f);
  EXPECT_EQ(a.log().count(CallKind::Command, Side::Gui, GC_DSP_MESSAGE),
            GetParam().delivered_at_once);
  EXPECT_EQ(a.log().count(CallKind::Command, Side::Audio, MC_GUI_MESSAGE),
            GetParam().delivered_at_once);

  host.deliverMessages();
  const auto to_gui = a.log().commands(Side::Gui, GC_DSP_MESSAGE);
  const auto to_audio = a.log().commands(Side::Audio, MC_GUI_MESSAGE);
  ASSERT_EQ(to_gui.size(), 1u);
  ASSERT_EQ(to_audio.size(), 1u);
  EXPECT_EQ(std::make_tuple(to_gui[0].index, to_gui[0].value, to_gui[0].ptr),
            std::make_tuple(5, 6, static_cast<void*>(&record)));
  EXPECT_EQ(std::make_tuple(to_audio[0].index, to_audio[0].value, to_audio[0].ptr),
            std::make_tuple(7, 8, static_cast<void*>(&record)));
  EXPECT_EQ(host.pendingMessages(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Both, MessageDelivery,
                         ::testing::Values(DeliveryCase{Delivery::Immediate, 1},
                                           DeliveryCase{Delivery::Queued, 0}),
                         [](const auto& info) {
                           return info.param.delivery == Delivery::Immediate ? "Immediate"
                                                                             : "Queued";
                         });

using QueuedMessages = TextModules;

TEST_F(QueuedMessages, WaitForTheirSideAcrossTheOtherSidesRemoval) {
  Instance& a = openRedirect();
  host.setDelivery(Delivery::Queued);
  a.log().clear();
  int record = 0;
  hostCallback(a.audioRecord(), HR_TO_GUI, 1, 2, &record, 0.0f);
  hostCallback(a.guiRecord(), GR_TO_DSP, 3, 4, nullptr, 0.0f);
  hostCallback(a.audioRecord(), HR_TO_GUI, 5, 6, nullptr, 0.0f);
  EXPECT_EQ(host.pendingMessages(Side::Gui), 2u);
  EXPECT_EQ(host.pendingMessages(Side::Audio), 1u);

  // One side's messages, in order; the other side's stay.
  host.deliverMessages(Side::Gui);
  const auto to_gui = a.log().commands(Side::Gui, GC_DSP_MESSAGE);
  ASSERT_EQ(to_gui.size(), 2u);
  EXPECT_EQ(std::make_tuple(to_gui[0].index, to_gui[0].value, to_gui[0].ptr),
            std::make_tuple(1, 2, static_cast<void*>(&record)));
  EXPECT_EQ(to_gui[1].index, 5);
  EXPECT_EQ(host.pendingMessages(), 1u);

  // A message for the GUI side waits while the audio side goes, and then
  // reaches the GUI side; the one for the audio side is dropped when due.
  hostCallback(a.audioRecord(), HR_TO_GUI, 7, 8, nullptr, 0.0f);
  host.closeAudio(a);
  ASSERT_TRUE(host.deliverNextMessage());  // the audio side's: dropped
  EXPECT_EQ(a.droppedMessages(), 1);
  EXPECT_EQ(a.log().commands(Side::Gui, GC_DSP_MESSAGE).size(), 2u);
  ASSERT_TRUE(host.deliverNextMessage());
  const auto late = a.log().commands(Side::Gui, GC_DSP_MESSAGE);
  ASSERT_EQ(late.size(), 3u);
  EXPECT_EQ(late[2].index, 7);
  EXPECT_FALSE(host.deliverNextMessage());
  EXPECT_TRUE(a.faults().empty());
}

}  // namespace
}  // namespace testhost_tests
