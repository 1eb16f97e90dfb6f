// The name a slot's FILE entry gives: no folder, no extension, optionally
// led by the slot number, never longer than 135 characters and never read
// from past the entry's 512 bytes.
#include "display_fixture.h"

namespace name_display_test {
namespace {

struct NameCase {
  const char* what;
  std::string path;
  int slot;
  bool show_number;
  std::string name;
};

const std::string kLong(200, 'n');

const NameCase kNameCases[] = {
    {"folder and extension dropped", "C:\\Samples\\Kick.wav", 0, false, "Kick"},
    {"the first dot after the last backslash ends it", "D:\\a.b\\my.loop.wav", 0, false, "my"},
    {"a dot in a folder only", "D:\\a.b\\Snare", 0, false, "Snare"},
    {"no backslash", "Snare.wav", 0, false, "Snare"},
    {"no backslash, no dot", "Snare", 0, false, "Snare"},
    {"empty entry", "", 0, false, ""},
    {"the empty-slot path", kEmptySlotPath, 0, false, "<empty>"},
    {"ends in a backslash", "C:\\dir\\", 0, false, ""},
    {"only an extension", "C:\\dir\\.wav", 0, false, ""},
    {"backslash at the very start", "\\Kick.wav", 0, false, "Kick"},
    {"dot at the very start", ".wav", 0, false, ""},
    {"a comma and an equals sign stay", "C:\\x\\a,b=c.wav", 0, false, "a,b=c"},
    {"slot 1 numbered", "C:\\x\\Kick.wav", 0, true, "  1: Kick"},
    {"slot 10 numbered", "C:\\x\\Hat.wav", 9, true, " 10: Hat"},
    {"slot 100 numbered", "C:\\x\\Tom.wav", 99, true, "100: Tom"},
    {"last slot numbered", "C:\\x\\Ride.wav", 254, true, "255: Ride"},
    {"an empty name keeps its number", "", 3, true, "  4: "},
    {"long names are cut at 135", "C:\\x\\" + kLong + ".wav", 5, false, kLong.substr(0, 135)},
    {"the number counts in the 135", "C:\\x\\" + kLong + ".wav", 5, true,
     "  6: " + kLong.substr(0, 130)},
};

TEST_F(DisplayTest, NamesFollowTheRuleForEveryKindOfPath) {
  Instance& m = openDisplay();
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    bank.setPath(c.slot, c.path);
    choose(m, c.slot, c.show_number);
    announce(m);
    EXPECT_EQ(shown(m), c.name);
  }
}

TEST_F(DisplayTest, AnEntryWithoutANulIsReadOnlyWithinItsBytes) {
  // 512 bytes with no NUL; a scan past the entry would go on into the next
  // one, or past the FILE block after the last slot.
  std::string full(kPathBytes - 12, 'A');
  full += "\\abcdefghijk";
  ASSERT_EQ(full.size(), static_cast<size_t>(kPathBytes));
  Instance& m = openDisplay();
  for (const int slot : {7, kSlotCount - 1}) {
    SCOPED_TRACE(slot);
    std::memcpy(bank.entry(slot), full.data(), kPathBytes);
    if (slot + 1 < kSlotCount) bank.setPath(slot + 1, "mno.wav");
    choose(m, slot);
    announce(m);
    EXPECT_EQ(shown(m), "abcdefghijk");
  }
}

TEST_F(DisplayTest, ALongEntryWithoutABackslashOrNulGivesItsFirst135Characters) {
  Instance& m = openDisplay();
  std::memset(bank.entry(kSlotCount - 1), 'q', kPathBytes);
  choose(m, kSlotCount - 1, true);
  announce(m);
  EXPECT_EQ(shown(m), "255: " + std::string(130, 'q'));
}

}  // namespace
}  // namespace name_display_test
