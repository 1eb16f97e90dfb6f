// The skeleton's shared routines: the idle process function and the two
// message wrappers between the sides of one instance.
#include <gtest/gtest.h>

#include "common/module_skeleton.h"
#include "fake_host.h"
#include "probe_gui.h"
#include "probe_module.h"

namespace {

TEST(ProcessIdle, AsksForSleepAndNothingElse) {
  FakeHost host;
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);
  m.switchProcess(&processIdle);
  host.forget();

  runProcess(m, 0, 512);

  ASSERT_EQ(host.calls().size(), 1u);
  const HostCall& c = host.calls()[0];
  EXPECT_EQ(c.record, m.record());
  EXPECT_EQ(std::make_tuple(c.opcode, c.index, c.value, c.ptr, c.opt),
            std::make_tuple(static_cast<int>(HR_SLEEP), 0, 0, nullptr, 0.0f));
  EXPECT_TRUE(log.empty());
}

TEST(MessageWrappers, SendToGuiPutsIndexBeforeValue) {
  FakeHost host;
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);

  sendToGui(&m, 7, 5, fakeAddress(0x1234));

  ASSERT_EQ(host.calls().size(), 1u);
  const HostCall& c = host.calls()[0];
  EXPECT_EQ(c.record, m.record());
  EXPECT_EQ(std::make_tuple(c.opcode, c.index, c.value, c.ptr),
            std::make_tuple(static_cast<int>(HR_TO_GUI), 5, 7, fakeAddress(0x1234)));
}

TEST(MessageWrappers, SendToDspPutsIndexBeforeValue) {
  FakeHost host;
  CallLog log;
  ProbeGui gui(&FakeHost::callback, &log);

  sendToDsp(&gui, 7, 5, fakeAddress(0x1234));

  ASSERT_EQ(host.calls().size(), 1u);
  const HostCall& c = host.calls()[0];
  EXPECT_EQ(c.record, gui.record());
  EXPECT_EQ(std::make_tuple(c.opcode, c.index, c.value, c.ptr),
            std::make_tuple(static_cast<int>(GR_TO_DSP), 5, 7, fakeAddress(0x1234)));
}

// A host that delivers each side's message to the other at once, as the
// message commands: the receiver sees what the sender gave, in its order.
TEST(MessageWrappers, EachSideReceivesValueIndexAndAddressAsSent) {
  FakeHost host;
  CallLog log;
  ProbeModule m(&FakeHost::callback, &log);
  ProbeGui gui(&FakeHost::callback, &log);
  host.handle(HR_TO_GUI, [&](const HostCall& c) {
    return guiCommand(gui, GC_DSP_MESSAGE, c.index, c.value, c.ptr);
  });
  host.handle(GR_TO_DSP, [&](const HostCall& c) {
    return moduleCommand(m, MC_GUI_MESSAGE, c.index, c.value, c.ptr);
  });

  sendToGui(&m, 11, 2, fakeAddress(0x40));
  sendToDsp(&gui, -3, 9, fakeAddress(0x80));

  EXPECT_EQ(log, (CallLog{"dspMessage(value 11, index 2, ptr 0x40)",
                          "guiMessage(value -3, index 9, ptr 0x80)"}));
}

}  // namespace
