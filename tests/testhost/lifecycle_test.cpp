// Closing in either order, and text carried along a wire between instances.
#include "text_modules.h"

namespace testhost_tests {
namespace {

struct CloseCase {
  CloseOrder order;
  Side first, second;  // the sides closed, in the order closed
};

class Closing : public TextModules, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, BothSidesAnswerOneAndTheInstanceIsGone) {
  Instance& a = openRedirect();
  const int cookie = a.cookie();
  const CloseResult r = host.close(a, GetParam().order);

  EXPECT_EQ(r.audio_answer, 1);
  EXPECT_EQ(r.gui_answer, 1);
  // MC_CLOSE and GC_CLOSE are both command 1.
  std::vector<Side> closed;
  for (const Call& c : r.log.calls())
    if (c.kind == CallKind::Command && c.opcode == 1) closed.push_back(c.side);
  EXPECT_EQ(closed, (std::vector<Side>{GetParam().first, GetParam().second}));
  EXPECT_TRUE(host.instances().empty());
  EXPECT_TRUE(r.faults.empty());

  ModuleRecord stale{};
  stale.signature = kModuleRecordSignature;
  stale.host_cookie = cookie;
  EXPECT_EQ(hostCallback(&stale, HR_HOST_ID, 0, 0, nullptr, 0.0f), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothOrders, Closing,
    ::testing::Values(CloseCase{CloseOrder::AudioFirst, Side::Audio, Side::Gui},
                      CloseCase{CloseOrder::GuiFirst, Side::Gui, Side::Audio}),
    [](const auto& info) {
      return info.param.order == CloseOrder::AudioFirst ? "AudioFirst" : "GuiFirst";
    });

using Wiring = TextModules;

TEST_F(Wiring, TextFlowsAlongAWireInTheSameBlock) {
  Instance& a = openRedirect("a");
  Instance& b = openRedirect("b");
  ASSERT_TRUE(host.connect(a, kTextOut, b, kTextIn));
  EXPECT_EQ(hostCallback(a.audioRecord(), HR_PIN_CONNECTED, kTextOut, 0, nullptr, 0.0f), 1);
  EXPECT_EQ(hostCallback(b.audioRecord(), HR_PIN_CONNECTED, kTextIn, 0, nullptr, 0.0f), 1);
  EXPECT_EQ(hostCallback(b.audioRecord(), HR_PIN_CONNECTED, kTextOut, 0, nullptr, 0.0f), 0);
  host.run(64);  // both asleep now

  host.run(10);
  a.setText(kTextIn, "hello");
  host.run(64);

  // a's audio side sends it on at clock 74; b hears of it at the same clock
  // and passes it to both of its outputs.
  ASSERT_FALSE(a.textOutputs().empty());
  EXPECT_EQ(a.textOutputs().back().clock, 74);
  ASSERT_FALSE(b.textOutputs().empty());
  EXPECT_EQ(b.textOutputs().front().clock, 74);
  EXPECT_EQ(b.textOutputs().front().text, "hello");
  EXPECT_EQ(b.pin(kTextIn)->text, "hello");
  EXPECT_EQ(b.guiText(kTextIn), "hello");
  EXPECT_EQ(b.guiText(kGuiTextOut), "hello");
  EXPECT_TRUE(a.faults().empty());
  EXPECT_TRUE(b.faults().empty());
}

}  // namespace
}  // namespace testhost_tests
