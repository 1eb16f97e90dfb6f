// Library-wide state: whoever goes away releases what it holds, and
// nothing held by another instance.
#include <gtest/gtest.h>

#include "common/library_state.h"

namespace {

using namespace library_state;

const int a = 0, b = 0;  // two instances, by address

TEST(BusyFlag, OneClaimAtATime) {
  BusyFlag flag;
  EXPECT_TRUE(flag.claim(&a));
  EXPECT_FALSE(flag.claim(&b));
  EXPECT_TRUE(flag.heldBy(&a));
  flag.release();
  EXPECT_EQ(flag.value(), kBusyFree);
  EXPECT_TRUE(flag.claim(&b));
  EXPECT_TRUE(flag.heldBy(&b));
}

TEST(BusyFlag, AnInstanceThatGoesAwayFreesOnlyItsOwnOutstandingClaim) {
  struct Case {
    const char* name;
    bool reading;         // the reader runs when the owner goes
    const int* leaving;   // who goes away
    int32_t expected;
  };
  const Case cases[] = {
      {"OwnerWithRequestOut", false, &a, kBusyFree},
      {"AnotherInstance", false, &b, kBusyClaimed},
      {"OwnerWhileTheReaderRuns", true, &a, kBusyLoading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BusyFlag flag;
    ASSERT_TRUE(flag.claim(&a));
    if (c.reading) flag.startReading();
    flag.releaseHeldBy(c.leaving);
    EXPECT_EQ(flag.value(), c.expected);
  }
}

TEST(BusyFlag, AReleasedClaimIsNoLongerTheOwners) {
  BusyFlag flag;
  ASSERT_TRUE(flag.claim(&a));
  flag.release();
  ASSERT_TRUE(flag.claim(&b));
  // a goes away after its load finished: b's claim stays.
  flag.releaseHeldBy(&a);
  EXPECT_EQ(flag.value(), kBusyClaimed);
  flag.holdAgain(&b);
  flag.releaseAnyClaim();
  EXPECT_EQ(flag.value(), kBusyFree);
}

}  // namespace
