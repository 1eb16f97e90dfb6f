// Blocks are split where events are due, so each event finds the sample
// clock at its stamp; a sleeping module is left alone until an event.
#include "text_modules.h"

namespace testhost_tests {
namespace {

using Running = TextModules;

struct Segment {
  int start, count, clock;
  bool operator==(const Segment&) const = default;
};

std::vector<Segment> segments(const CallLog& log) {
  std::vector<Segment> found;
  for (const Call& c : log.processCalls()) found.push_back({c.index, c.value, c.clock});
  return found;
}

TEST_F(Running, BlocksSplitAtEventStamps) {
  host.setBlockSize(64);
  Instance& a = openRedirect();
  a.sendStatus(kTextIn, PS_ONE_CHANGE, 0);
  a.sendStatus(kTextIn, PS_ONE_CHANGE, 74);
  a.sendStatus(kTextIn, PS_ONE_CHANGE, 100);
  host.run(128);

  // Each event wakes text_redirect, which sleeps again in the part after it.
  const std::vector<Segment> expected = {{0, 64, 0}, {10, 26, 74}, {36, 28, 100}};
  EXPECT_EQ(segments(a.log()), expected);
  std::vector<int> event_clocks, text_clocks;
  for (const Call& e : a.log().events()) {
    EXPECT_EQ(e.event.time_stamp, e.clock);
    event_clocks.push_back(e.clock);
  }
  for (const TextOutput& t : a.textOutputs()) text_clocks.push_back(t.clock);
  EXPECT_EQ(event_clocks, (std::vector<int>{0, 74, 100}));
  EXPECT_EQ(text_clocks, (std::vector<int>{0, 74, 100}));
  EXPECT_EQ(host.clock(), 128);
  EXPECT_TRUE(a.faults().empty());
}

TEST_F(Running, ASleepingModuleWaitsForItsNextEvent) {
  host.setBlockSize(32);
  Instance& a = openRedirect();
  host.run(32 * 4);
  EXPECT_EQ(segments(a.log()), (std::vector<Segment>{{0, 32, 0}}));
  EXPECT_EQ(a.sleepClocks(), (std::vector<int>{0}));
  EXPECT_TRUE(a.asleep());

  a.sendStatus(kTextIn, PS_ONE_CHANGE, 140);
  host.run(32 * 2);
  EXPECT_EQ(a.wakeClocks(), (std::vector<int>{140}));
  EXPECT_EQ(a.sleepClocks(), (std::vector<int>{0, 140}));
  EXPECT_EQ(segments(a.log()), (std::vector<Segment>{{0, 32, 0}, {12, 20, 140}}));
}

}  // namespace
}  // namespace testhost_tests
