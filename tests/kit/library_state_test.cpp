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
    if (c.reading) {
      ASSERT_TRUE(flag.startReadingFor(&a));
    }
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

TEST(BusyFlag, AReaderStartsOnlyOnItsOwnRequestsClaimOrAFreeFlag) {
  struct Case {
    const char* name;
    const int* claimer;  // who holds the claim; null: the flag is free
    bool reading;        // a reader runs already
    bool starts;
    int32_t expected;
  };
  const Case cases[] = {
      {"ItsOwnClaim", &a, false, true, kBusyLoading},
      {"AFreeFlag", nullptr, false, true, kBusyLoading},
      {"AnotherInstancesClaim", &b, false, false, kBusyClaimed},
      {"WhileAReaderRuns", &a, true, false, kBusyLoading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BusyFlag flag;
    if (c.claimer) ASSERT_TRUE(flag.claim(c.claimer));
    if (c.reading) ASSERT_TRUE(flag.startReadingFor(c.claimer));
    EXPECT_EQ(flag.startReadingFor(&a), c.starts);
    EXPECT_EQ(flag.value(), c.expected);
    // Neither a time-out nor a reset frees a reader that runs.
    flag.releaseHeldBy(&a);
    flag.releaseAnyClaim();
    if (c.expected == kBusyLoading) EXPECT_EQ(flag.value(), kBusyLoading);
  }
}

TEST(RecordPool, ARecordGivenBackIsWithdrawnAndTakenAgain) {
  struct Record {
    int value = 0;
    Handover handover;
  };
  RecordPool<Record> pool;
  Record* first = pool.take();
  ASSERT_NE(first, nullptr);
  first->value = 7;
  first->handover.sent();
  pool.giveBack(first);
  // A late message still reads the record: withdrawn, it asks for nothing.
  EXPECT_EQ(first->value, 0);
  EXPECT_FALSE(first->handover.take());
  Record* second = pool.take();
  EXPECT_EQ(second, first);
  Record* third = pool.take();
  EXPECT_NE(third, first);
  pool.giveBack(second);
  pool.giveBack(third);
}

TEST(PooledRecord, AnInstancesRecordGoesBackWithdrawnWhenItGoes) {
  RecordPool<int> pool;
  int* held = nullptr;
  {
    PooledRecord<int> mine(pool);
    ASSERT_TRUE(mine.pooled());
    held = &mine.get();
    *held = 7;
  }
  // A late message still reads the record, withdrawn; the next instance takes it.
  EXPECT_EQ(*held, 0);
  PooledRecord<int> next(pool);
  EXPECT_EQ(&next.get(), held);
}

TEST(Handover, EachRequestIsCarriedOutOnceAndAnsweredToEveryDelivery) {
  Handover h;
  int32_t result = 0;
  EXPECT_FALSE(h.take());  // nothing sent
  EXPECT_FALSE(h.answered(&result));
  h.sent();
  EXPECT_FALSE(h.answered(&result));
  ASSERT_TRUE(h.take());
  EXPECT_FALSE(h.take());  // a second delivery while the first carries it out
  h.finish(-1);
  ASSERT_TRUE(h.answered(&result));
  EXPECT_EQ(result, -1);
  h.sent();  // the next request over the same record
  EXPECT_TRUE(h.take());
}

}  // namespace
