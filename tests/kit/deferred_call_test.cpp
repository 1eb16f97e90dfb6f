// Deferred calls: the host hands back an address, and only an address this
// object posted itself may be called.
#include <gtest/gtest.h>

#include "module_fixture.h"

namespace {

constexpr int kClock = 300;

class DeferredCalls : public ModuleTest {
 protected:
  DeferredCalls() {
    host.answer(HR_SAMPLE_CLOCK, kClock);
    // The event lives on the poster's stack; keep a copy as a host would.
    host.handle(HR_POST_EVENT, [this](const HostCall& c) {
      posted.push_back(*static_cast<HostEvent*>(c.ptr));
      return 0;
    });
  }
  std::vector<HostEvent> posted;
};

int addressOf(DeferredFunction f) { return addressToInt(reinterpret_cast<void*>(f)); }

TEST_F(DeferredCalls, PostedCallComesBackAsADeferredCallEvent) {
  ProbeModule& m = newModule();

  EXPECT_TRUE(m.postDeferredCall(kClock + 10, &ProbeModule::deferredTick));

  ASSERT_EQ(posted.size(), 1u);
  const HostEvent& e = posted[0];
  EXPECT_EQ(e.time_stamp, kClock + 10);
  EXPECT_EQ(e.kind, EV_DEFERRED_CALL);
  EXPECT_EQ(e.value1, 0);
  EXPECT_EQ(e.value2, 0);
  EXPECT_EQ(e.value3, addressOf(&ProbeModule::deferredTick));
  EXPECT_EQ(e.reserved, 0);
}

TEST_F(DeferredCalls, PostedCallRunsOnceOnly) {
  ProbeModule& m = newModule();
  m.postDeferredCall(kClock, &ProbeModule::deferredTick);
  ASSERT_EQ(posted.size(), 1u);
  HostEvent e = posted[0];

  deliverEvent(m, e);
  deliverEvent(m, e);

  EXPECT_EQ(log, CallLog{"deferredTick"});
}

TEST_F(DeferredCalls, CallPostedByAnotherObjectIsIgnored) {
  CallLog other_log;
  ProbeModule other(&FakeHost::callback, &other_log);
  ProbeModule& m = newModule();
  other.postDeferredCall(kClock, &ProbeModule::deferredTick);
  ASSERT_EQ(posted.size(), 1u);

  deliverEvent(m, posted[0]);
  EXPECT_EQ(log, CallLog{});

  deliverEvent(other, posted[0]);
  EXPECT_EQ(other_log, CallLog{"deferredTick"});
}

TEST_F(DeferredCalls, EachPostRunsOnceInTheOrderDelivered) {
  ProbeModule& m = newModule();
  m.postDeferredCall(kClock, &ProbeModule::deferredTick);
  m.postDeferredCall(kClock, &ProbeModule::deferredTock);
  m.postDeferredCall(kClock, &ProbeModule::deferredTick);
  ASSERT_EQ(posted.size(), 3u);

  for (int round = 0; round < 2; ++round)
    for (const HostEvent& e : {posted[1], posted[0], posted[2]}) deliverEvent(m, e);

  EXPECT_EQ(log, (CallLog{"deferredTock", "deferredTick", "deferredTick"}));
}

TEST_F(DeferredCalls, NullFunctionIsRefusedAndNothingIsPosted) {
  ProbeModule& m = newModule();

  EXPECT_FALSE(m.postDeferredCall(kClock, nullptr));

  EXPECT_TRUE(posted.empty());
}

TEST_F(DeferredCalls, RefusedPostSendsNothingAndARunCallFreesItsPlace) {
  ProbeModule& m = newModule();
  int accepted = 0;
  while (accepted < 100 && m.postDeferredCall(kClock, &ProbeModule::deferredTick)) ++accepted;
  ASSERT_GT(accepted, 0);
  ASSERT_LT(accepted, 100);
  EXPECT_EQ(posted.size(), static_cast<size_t>(accepted));

  deliverEvent(m, posted[0]);

  EXPECT_TRUE(m.postDeferredCall(kClock, &ProbeModule::deferredTock));
  EXPECT_FALSE(m.postDeferredCall(kClock, &ProbeModule::deferredTock));
  EXPECT_EQ(posted.size(), static_cast<size_t>(accepted) + 1);
}

TEST_F(DeferredCalls, PostEventSendsTheEventItBuilt) {
  ProbeModule& m = newModule();

  m.postEvent(kClock + 5, EV_MIDI, 0x90, 7, 3);

  ASSERT_EQ(posted.size(), 1u);
  const HostEvent& e = posted[0];
  EXPECT_EQ(e.time_stamp, kClock + 5);
  EXPECT_EQ(e.kind, EV_MIDI);
  EXPECT_EQ(e.value1, 0x90);
  EXPECT_EQ(e.value2, 7);
  EXPECT_EQ(e.value3, 3);
  EXPECT_EQ(e.reserved, 0);
  EXPECT_EQ(host.callsOf(HR_POST_EVENT)[0].record, m.record());
}

}  // namespace
