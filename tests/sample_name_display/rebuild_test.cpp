// When the name is built and when it is sent: rebuilt on every link event,
// every change of "Display Sample # ?" and every new Sample #; sent only
// when it differs from the name last sent, but "<None>" every time.
#include <functional>

#include "display_fixture.h"

namespace name_display_test {
namespace {

struct Step {
  const char* what;
  std::function<void(Instance&, BankImage&)> act;  // none: a link event
  int sends;
  const char* name;
};

void setSlot(Instance& m, int slot) { m.setInt(kSlot, slot); }
void setNumber(Instance& m, int on) { m.setInt(kShowNumber, on); }

using Rebuild = DisplayTest;

TEST_F(Rebuild, TheNameIsSentOnlyWhenItChanged) {
  bank.setPath(0, "C:\\x\\Kick.wav");
  bank.setPath(1, "C:\\x\\Snare.wav");
  bank.setPath(2, "D:\\other\\Clap.aif");
  const Step steps[] = {
      {"the first link event", {}, 1, "Kick"},
      {"the same Sample # again", [](Instance& m, BankImage&) { setSlot(m, 0); }, 0,
       "Kick"},
      {"a link event with the path unchanged", {}, 0, "Kick"},
      {"number ON", [](Instance& m, BankImage&) { setNumber(m, 1); }, 1,
       "  1: Kick"},
      {"number ON again", [](Instance& m, BankImage&) { setNumber(m, 1); }, 0,
       "  1: Kick"},
      {"number OFF", [](Instance& m, BankImage&) { setNumber(m, 0); }, 1, "Kick"},
      {"another slot", [](Instance& m, BankImage&) { setSlot(m, 1); }, 1, "Snare"},
      {"its path changes, no event yet",
       [](Instance&, BankImage& b) { b.setPath(1, "C:\\x\\Clap.wav"); }, 0,
       "Snare"},
      {"then the link event", {}, 1, "Clap"},
      {"a slot with the same name", [](Instance& m, BankImage&) { setSlot(m, 2); },
       0, "Clap"},
      {"a slot past the bank", [](Instance& m, BankImage&) { setSlot(m, 300); }, 1,
       kNoSlot},
      {"<None> again at a link event", {}, 1, kNoSlot},
      {"an empty name after <None>", [](Instance& m, BankImage& b) {
         b.setPath(3, "");
         setSlot(m, 3);
       }, 1, ""},
      {"back to a slot shown before <None>",
       [](Instance& m, BankImage&) { setSlot(m, 2); }, 1, "Clap"},
  };

  Instance& m = openDisplay();
  feedLink(m, bank.linkBits());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    m.log().clear();
    if (step.act)
      step.act(m, bank);
    else
      m.sendStatus(kLink, PS_ONE_CHANGE);
    host.run(host.blockSize());
    EXPECT_EQ(sends(m), step.sends);
    EXPECT_EQ(shown(m), step.name);
    // Every process call ends in a sleep request; the next event wakes it.
    EXPECT_EQ(m.log().count(CallKind::Request, Side::Audio, HR_SLEEP),
              static_cast<int>(m.log().processCalls().size()));
    EXPECT_TRUE(m.asleep());
  }
}

TEST_F(Rebuild, TheMessageCarriesTheNameAndItsLengthWithTheNul) {
  bank.setPath(4, "C:\\x\\Kick.wav");
  Instance& m = openDisplay();
  for (const bool number : {false, true}) {
    SCOPED_TRACE(number);
    m.log().clear();
    choose(m, 4, number);
    announce(m);
    const auto sent = m.log().requests(Side::Audio, HR_TO_GUI);
    ASSERT_EQ(sent.size(), 1u);
    const std::string name = number ? "  5: Kick" : "Kick";
    EXPECT_EQ(sent[0].index, static_cast<int>(name.size()) + 1);
    EXPECT_EQ(sent[0].value, 0);
    ASSERT_NE(sent[0].ptr, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(sent[0].ptr)), name);
  }
}

TEST_F(Rebuild, DisplaysWhoseMessagesAreHeldBackEachShowTheirOwnName) {
  // A name buffer shared by the library would leave both showing the one
  // built last by the time the host delivers.
  bank.setPath(0, "C:\\x\\Kick.wav");
  bank.setPath(1, "C:\\x\\Snare.wav");
  Instance& a = openDisplay("a");
  Instance& b = openDisplay("b");
  host.setDelivery(Delivery::Queued);
  b.setInt(kSlot, 1);
  feedLink(a, bank.linkBits());
  feedLink(b, bank.linkBits());
  a.sendStatus(kLink, PS_ONE_CHANGE);
  b.sendStatus(kLink, PS_ONE_CHANGE);
  host.run(host.blockSize());
  EXPECT_EQ(host.pendingMessages(), 2u);
  host.deliverMessages();
  EXPECT_EQ(shown(a), "Kick");
  EXPECT_EQ(shown(b), "Snare");
}

}  // namespace
}  // namespace name_display_test
