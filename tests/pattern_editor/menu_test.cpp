// The popup menu as the headless platform records it: the order of the
// main menu, the submenus with their ticks and column breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern_arpeggiator/pattern_commands.h"
#include "platform/headless.h"

namespace pattern_arpeggiator {
namespace {

#ifndef _WIN32
using platform::headless::Menu;
using platform::headless::MenuItem;

constexpr unsigned kChecked = platform::kMenuChecked;
constexpr unsigned kBreak = platform::kMenuBarBreak;
constexpr unsigned kPopup = platform::kMenuPopup;
constexpr unsigned kSeparator = platform::kMenuSeparator;

class PatternMenu : public testing::Test {
 protected:
  // The recorded menus are state shared by the process, so each test starts by resetting it.
  void SetUp() override { platform::headless::reset(); }

  const Menu& build(const MenuSettings& s) {
    platform::MenuHandle m = buildPatternMenu(s);
    return *platform::headless::findMenu(m);
  }
  static const Menu& submenu(const MenuItem& item) {
    // A popup item carries its submenu's handle in the id field, as Win32 menus do, so the id is
    // cast back to a handle before the lookup.
    return *platform::headless::findMenu(reinterpret_cast<platform::MenuHandle>(item.id));
  }
  static std::vector<uintptr_t> checkedIds(const Menu& m) {
    std::vector<uintptr_t> ids;
    for (const MenuItem& i : m.items)
      if (i.flags & kChecked) ids.push_back(i.id);
    return ids;
  }
  // The break flag sits on the item that opens a new column. The first column has none, so a menu
  // of five columns yields four indices.
  static std::vector<size_t> columnStarts(const Menu& m) {
    std::vector<size_t> starts;
    for (size_t k = 0; k < m.items.size(); ++k)
      if (m.items[k].flags & kBreak) starts.push_back(k);
    return starts;
  }

  // In order: the displayed pattern from 0, the velocity code, the gate code, the display mode,
  // and the positions of red, green and blue in their menus.
  MenuSettings defaults{0, 76, 26, 0, {20, 0, 0}};
};

TEST_F(PatternMenu, MainMenuItemsInOrder) {
  const Menu& m = build({2, 76, 26, 0, {20, 0, 0}});
  struct Expected {
    unsigned flags;
    // Submenu ids are handles that differ from run to run, so a negative value marks them as not
    // compared. The wide type keeps the id of "Close", 0xFFFFFFFF, positive; in a 32-bit signed
    // type it would be -1 and be skipped as well.
    long long id;  // -2: a submenu
    const char* text;
  };
  const Expected expected[] = {
      {kPopup, -2, "Edit Pattern ( 3): "}, {kSeparator, 0, ""},
      {kPopup, -2, "Copy from Pattern"},   {kSeparator, 0, ""},
      {0, 2000, "Load Pattern"},           {0, 2001, "Load Pattern Bank"},
      {kSeparator, 0, ""},                 {0, 3000, "Save Pattern"},
      {0, 3001, "Save Pattern Bank"},      {kSeparator, 0, ""},
      {kPopup, -2, "Default Velocity %"},  {kPopup, -2, "Default Gate %"},
      {kPopup, -2, "Display Mode"},        {kSeparator, 0, ""},
      {0, 180, "Copy+Fill 1-8"},           {0, 181, "Copy+Fill 1-16"},
      {kSeparator, 0, ""},                 {0, 199, "Clear Pattern"},
      {0, 198, "Randomise Pattern A"},     {0, 195, "Randomise Pattern B"},
      {kSeparator, 0, ""},                 {0, 196, "Flip Pattern Rows"},
      {0, 197, "Flip Pattern Table"},      {0, 4100, "Left Shift Pattern Rows"},
      {0, 4101, "Right Shift Pattern Rows"}, {0, 192, "JIGGLE Pattern Rows"},
      {kSeparator, 0, ""},                 {0, 0xFFFFFFFFll, "Close"},
  };
  // The loop indexes the expected table by the menu's own size, so a mismatch has to end the test
  // here, before anything is read past the table.
  ASSERT_EQ(m.items.size(), std::size(expected));
  for (size_t k = 0; k < m.items.size(); ++k) {
    EXPECT_EQ(m.items[k].flags, expected[k].flags) << k;
    EXPECT_EQ(m.items[k].text, expected[k].text) << k;
    if (expected[k].id >= 0 && expected[k].flags != kSeparator) {
      EXPECT_EQ(m.items[k].id, static_cast<uintptr_t>(expected[k].id)) << k;
    }
  }
}

TEST_F(PatternMenu, PatternSubmenusTickTheDisplayedPatternAndCopyTicksNone) {
  const Menu& m = build({5, 76, 26, 0, {0, 0, 0}});
  // Separators count as items, which puts the copy submenu at 2 and the velocity, gate and display
  // submenus at 10, 11 and 12.
  const Menu& patterns = submenu(m.items[0]);
  ASSERT_EQ(patterns.items.size(), 8u);
  EXPECT_EQ(patterns.items[0].id, 200u);
  EXPECT_EQ(patterns.items[7].text, "8");
  EXPECT_EQ(checkedIds(patterns), (std::vector<uintptr_t>{205}));
  const Menu& copy = submenu(m.items[2]);
  ASSERT_EQ(copy.items.size(), 8u);
  EXPECT_EQ(copy.items[0].id, 1000u);
  EXPECT_TRUE(checkedIds(copy).empty());
  EXPECT_TRUE(columnStarts(copy).empty());
}

TEST_F(PatternMenu, VelocitySubmenuHasFiveColumnsOfTwentyAndTicksSeventyFive) {
  const Menu& velocity = submenu(build(defaults).items[10]);
  ASSERT_EQ(velocity.items.size(), 100u);
  EXPECT_EQ(velocity.items[0].text, "1");
  EXPECT_EQ(velocity.items[99].text, "100");
  EXPECT_EQ(velocity.items[99].id, 599u);
  EXPECT_EQ(columnStarts(velocity), (std::vector<size_t>{20, 40, 60, 80}));
  // Item k has id 500 + k and shows k + 1 percent. Velocity code 76 stands for 75 %, which is item
  // 74 and id 574.
  EXPECT_EQ(checkedIds(velocity), (std::vector<uintptr_t>{574}));
  EXPECT_EQ(velocity.items[74].text, "75");
}

TEST_F(PatternMenu, GateSubmenuListsTheGateTableInSixColumnsAndTicksFifty) {
  const Menu& gate = submenu(build(defaults).items[11]);
  ASSERT_EQ(gate.items.size(), 112u);
  EXPECT_EQ(columnStarts(gate), (std::vector<size_t>{19, 38, 57, 76, 95}));  // the last has 17
  // Gate code 26 is item 25, as codes start at 1 and items at 0, so the id is 700 + 25 = 725.
  EXPECT_EQ(checkedIds(gate), (std::vector<uintptr_t>{725}));
  // The samples sit on both sides of each change of spacing: 20 to 25 at items 19 and 20, and 200
  // to 225 at items 55 and 56. An entry missing or added before a sample would shift its text.
  const std::pair<size_t, const char*> texts[] = {{0, "1"},    {19, "20"},   {20, "25"},
                                                  {25, "50"},  {35, "100"},  {55, "200"},
                                                  {56, "225"}, {111, "1600"}};
  for (const auto& [k, text] : texts) EXPECT_EQ(gate.items[k].text, text) << k;
  EXPECT_EQ(gate.items[111].id, 811u);
}

TEST_F(PatternMenu, DisplaySubmenuTicksTheModeAndEachColourItsIndex) {
  const Menu& display = submenu(build({0, 76, 26, 1, {20, 10, 0}}).items[12]);
  ASSERT_EQ(display.items.size(), 6u);
  EXPECT_EQ(display.items[0].text, "Gate/Velocity");
  EXPECT_EQ(display.items[1].text, "Box");
  // Mode ids start at 280, so mode 1 ticks 281.
  EXPECT_EQ(checkedIds(display), (std::vector<uintptr_t>{281}));
  EXPECT_EQ(display.items[2].flags, kSeparator);
  const char* names[] = {"Note Red", "Note Green", "Note Blue"};
  // A colour id is 5000 + 100 * component + position. Green at position 10 gives 5000 + 100 + 10 =
  // 5110, the item for 50 %.
  const uintptr_t ticked[] = {5020, 5110, 5200};
  for (int c = 0; c < 3; ++c) {
    // The two modes and the separator take items 0 to 2, so the colours start at 3.
    const MenuItem& item = display.items[3 + c];
    EXPECT_EQ(item.flags, kPopup);
    EXPECT_EQ(item.text, names[c]);
    const Menu& colour = submenu(item);
    ASSERT_EQ(colour.items.size(), 21u);
    EXPECT_EQ(colour.items[0].id, 5000u + 100u * c);
    EXPECT_EQ(colour.items[20].text, "100");
    EXPECT_EQ(checkedIds(colour), (std::vector<uintptr_t>{ticked[c]}));
    EXPECT_TRUE(columnStarts(colour).empty());
  }
}
#endif

}  // namespace
}  // namespace pattern_arpeggiator
