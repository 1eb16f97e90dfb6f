// The link value: the INFO block's address taken from the bits of a link
// sample. No bank, a bank without a FILE block and a slot past the bank
// dereference nothing; any listed address is taken as it is, a
// signalling-NaN pattern included.
#include <iterator>
#include <memory>
#include <vector>

#include "display_fixture.h"
#include "fixed_memory.h"

namespace name_display_test {
namespace {

// A bank of the test's own, in memory it chooses.
struct OwnBank {
  explicit OwnBank(void* info_memory = nullptr) : file(kFileBlockWords * 4) {
    if (!info_memory) {
      info_words.resize(kInfoBlockWords);
      info_memory = info_words.data();
    }
    image = BankImage{static_cast<SlotInfo*>(info_memory), file.data()};
    image.initialise();
  }
  std::vector<uint32_t> info_words;
  std::vector<char> file;
  BankImage image;
};

TEST_F(DisplayTest, BeforeTheFirstLinkEventBothPinsShowThePlaceholder) {
  bank.setPath(0, "C:\\x\\Kick.wav");
  Instance& m = host.add(library, "early");
  m.queryPins();
  feedLink(m, bank.linkBits());  // the value is there, the event is not
  m.open();
  m.openGui();
  host.run(host.blockSize());
  choose(m, 3, true);
  EXPECT_EQ(shown(m), kPlaceholder);
  EXPECT_EQ(sends(m), 0);
}

TEST_F(DisplayTest, ALinkValueOfZeroBuildsNothingAndKeepsTheNameShown) {
  bank.setPath(0, "C:\\x\\Kick.wav");
  Instance& m = openDisplay();
  announce(m, 0);
  choose(m, 1, true);
  EXPECT_EQ(shown(m), kPlaceholder);
  EXPECT_EQ(sends(m), 0);

  choose(m, 0);
  announce(m);
  EXPECT_EQ(shown(m), "Kick");
  m.log().clear();
  announce(m, 0);
  choose(m, 5, true);
  EXPECT_EQ(shown(m), "Kick");
  EXPECT_EQ(sends(m), 0);
}

// What users wire into a link input by mistake: silence (-0.0), full scale,
// NaNs, the largest float, denormals, infinities, a signalling-NaN pattern.
// None is listed by a loader, so none is read as an address.
const uint32_t kHostileLinks[] = {0x80000000u, 0x3F800000u, 0xBF800000u, 0x7FC00000u, 0xFFC00000u,
                                  0x7F7FFFFFu, 0x00000001u, 0x007FFFFFu, 0x7F800000u, 0xFF800000u,
                                  0x7FA00000u, 0xFFFFFFFFu};

TEST_F(DisplayTest, ALinkValueNoLoaderListedIsNoBankAndNothingIsReadThroughIt) {
  bank.setPath(0, "C:\\x\\Kick.wav");
  OwnBank unlisted;  // shaped like a bank, in readable memory, but published by no loader
  unlisted.image.setPath(0, "C:\\y\\Bell.wav");
  std::vector<uint32_t> values(std::begin(kHostileLinks), std::end(kHostileLinks));
  values.push_back(static_cast<uint32_t>(unlisted.image.linkBits()));
  for (const uint32_t bits : values) {
    SCOPED_TRACE(::testing::Message() << std::hex << bits);
    Instance& m = openDisplay("hostile");
    choose(m, 0, true);
    announce(m, static_cast<int32_t>(bits));
    choose(m, 3);
    choose(m, 0, true);
    EXPECT_EQ(shown(m), kPlaceholder);
    EXPECT_EQ(sends(m), 0);
    // A real bank afterwards is followed as ever.
    announce(m);
    EXPECT_EQ(shown(m), "  1: Kick");
    // And a hostile value after a real bank leaves the name shown.
    m.log().clear();
    announce(m, static_cast<int32_t>(bits));
    choose(m, 3);
    EXPECT_EQ(shown(m), "  1: Kick");
    EXPECT_EQ(sends(m), 0);
    host.close(m);
  }
}

TEST_F(DisplayTest, ABankWhoseRecordZeroNamesNoFileBlockShowsNone) {
  Instance& m = openDisplay();
  for (const intptr_t table : {intptr_t{0}, intptr_t{-1}}) {
    SCOPED_TRACE(table);
    OwnBank own;
    listBank(host, own.image);
    own.image.info[0].file_table = reinterpret_cast<void*>(table);
    announce(m, own.image.linkBits());
    EXPECT_EQ(shown(m), kNoSlot);
  }
}

TEST_F(DisplayTest, SlotsPastTheBankShowNoneEachTimeTheyAreBuilt) {
  bank.setPath(0, "C:\\x\\Kick.wav");
  Instance& m = openDisplay();
  announce(m);
  for (const int slot : {-1, 255, 256, 300, 32767, -32768}) {
    SCOPED_TRACE(slot);
    m.log().clear();
    choose(m, slot);
    EXPECT_EQ(shown(m), kNoSlot);
    announce(m);
    EXPECT_EQ(sends(m), 2);
    choose(m, 0);  // a real name between the cases
    EXPECT_EQ(shown(m), "Kick");
  }
}

TEST_F(DisplayTest, AStoredSampleNumberOfMinusOneShowsNone) {
  // -1 is also what "build again" could be taken for; it must still be built.
  Instance& m = host.add(library, "stored");
  m.queryPins();
  m.setInt(kSlot, -1);
  m.open();
  m.openGui();
  announce(m);
  EXPECT_EQ(shown(m), kNoSlot);
}

TEST_F(DisplayTest, EmptySlotsGiveTheEmptySlotPathsNameAndNoOtherFieldIsNeeded) {
  // As initialised: every word of every record -1, record 0's own state word
  // too, and only record 0's file_table set.
  Instance& m = openDisplay();
  bank.setPath(3, "C:\\x\\Loading.wav", -1);  // a slot being loaded
  struct Case {
    int slot;
    const char* name;
  };
  for (const Case& c : {Case{0, "<empty>"}, Case{3, "Loading"}, Case{254, "<empty>"}}) {
    SCOPED_TRACE(c.slot);
    choose(m, c.slot);
    announce(m);
    EXPECT_EQ(shown(m), c.name);
  }
  EXPECT_EQ(bank.info[0].state_word, -1);
}

TEST_F(DisplayTest, AnotherBankOnTheLinkIsFollowedAtItsChangeEvent) {
  OwnBank other;
  listBank(host, other.image);
  bank.setPath(2, "C:\\x\\Kick.wav");
  other.image.setPath(2, "C:\\y\\Bell.wav");
  Instance& m = openDisplay();
  choose(m, 2);
  announce(m);
  EXPECT_EQ(shown(m), "Kick");
  announce(m, other.image.linkBits());
  EXPECT_EQ(shown(m), "Bell");
  announce(m);
  EXPECT_EQ(shown(m), "Kick");
}

TEST_F(DisplayTest, ALinkAddressWhoseBitsAreASignallingNanIsTakenAsItIs) {
  // 0x7FA00000 as a float is a signalling NaN; through a float register it
  // would come out quiet, as 0x7FE00000, an address that holds nothing.
  constexpr uintptr_t kSignallingNan = 0x7FA00000u;
  FixedMemory memory(kSignallingNan, kInfoBlockWords * 4);
  if (!memory.get()) GTEST_SKIP() << "no memory at 0x7FA00000 on this system";
  OwnBank at_nan(memory.get());
  listBank(host, at_nan.image);
  at_nan.image.setPath(9, "C:\\nan\\Quiet.wav");
  ASSERT_EQ(static_cast<uint32_t>(at_nan.image.linkBits()), 0x7FA00000u);

  Instance& m = openDisplay();
  choose(m, 9);
  announce(m, at_nan.image.linkBits());
  EXPECT_EQ(shown(m), "Quiet");
}

}  // namespace
}  // namespace name_display_test
