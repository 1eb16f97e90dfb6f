// Popup-menu items built from a comma-separated list.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "common/menu_builder.h"
#include "menu_reader.h"

namespace {

// The Windows reader gives 0 for an item that is neither checked nor a column break, so this has
// to be 0 for the plain rows to match there. Rows with a check or a break leave it out for the
// same reason.
constexpr unsigned kPlain = platform::kMenuString;
constexpr unsigned kChecked = platform::kMenuChecked;
constexpr unsigned kBreak = platform::kMenuBarBreak;

struct MenuCase {
  const char* name;
  const char* list;  // a literal, so in read-only memory: the builder must not write it
  int first_id;
  int checked_id;
  // How many entries go in a column; -1 asks for no breaks.
  int column_length;
  std::vector<MenuEntry> items;
  PRINTS_AS_ITS_NAME(MenuCase)
};

// Ids run on from first_id, and empty entries use one up too: "a,,b" from 1 gives 1, 2 and 3.
// Counting entries from 0, a positive column length breaks at its multiples, but not at entry 0 or
// at the last. Length 2 over seven entries breaks at 2 and 4, and spares 6 because it is the last.
const MenuCase kMenuCases[] = {
    {"OneColumn", "a,b,c", 1000, 1001, -1,
     {{kPlain, 1000, "a"}, {kChecked, 1001, "b"}, {kPlain, 1002, "c"}}},
    {"ColumnsOfOneBreakBeforeEachButTheLast", "a,b,c", 1000, 1001, 1,
     {{kPlain, 1000, "a"}, {kChecked | kBreak, 1001, "b"}, {kPlain, 1002, "c"}}},
    {"ColumnLengthZeroBreaksAtTheFirstEntryOnly", "a,b,c", 1000, 1001, 0,
     {{kBreak, 1000, "a"}, {kChecked, 1001, "b"}, {kPlain, 1002, "c"}}},
    {"ColumnsOfTwoBreakAtEntriesTwoAndFour", "1,2,3,4,5,6,7", 1, -1, 2,
     {{kPlain, 1, "1"}, {kPlain, 2, "2"}, {kBreak, 3, "3"}, {kPlain, 4, "4"}, {kBreak, 5, "5"},
      {kPlain, 6, "6"}, {kPlain, 7, "7"}}},
    {"LastEntryNeverBreaks", "a,b", 10, -1, 1, {{kPlain, 10, "a"}, {kPlain, 11, "b"}}},
    {"TrailingCommaAddsAnEmptyLastItem", "a,b,", 1, -1, -1,
     {{kPlain, 1, "a"}, {kPlain, 2, "b"}, {kPlain, 3, ""}}},
    {"EntryBeforeATrailingCommaMayBreak", "a,b,c,", 1, -1, 2,
     {{kPlain, 1, "a"}, {kPlain, 2, "b"}, {kBreak, 3, "c"}, {kPlain, 4, ""}}},
    {"EmptyEntryInTheMiddleIsKept", "a,,b", 1, 2, -1,
     {{kPlain, 1, "a"}, {kChecked, 2, ""}, {kPlain, 3, "b"}}},
    {"EmptyListGivesOneEmptyItem", "", 7, -1, -1, {{kPlain, 7, ""}}},
    {"LeadingSpacesDroppedInnerAndTrailingKept", "  a b ,\t c  ", 1, -1, -1,
     {{kPlain, 1, "a b "}, {kPlain, 2, "c  "}}},
    {"EveryControlCharacterLeadingAnEntryIsDropped", "\x01\x1f\x0a x,\x7fy", 1, -1, -1,
     {{kPlain, 1, "x"}, {kPlain, 2, "\x7fy"}}},
    {"BytesAbove0x7FAreNotControlCharacters", "\xe9t\xe9,\xa0x", 1, -1, -1,
     {{kPlain, 1, "\xe9t\xe9"}, {kPlain, 2, "\xa0x"}}},
    {"SpacesOnlyEntryIsEmpty", "a,   ", 1, -1, -1, {{kPlain, 1, "a"}, {kPlain, 2, ""}}},
    {"CheckedIdOutsideTheListChecksNothing", "a,b", 1, 5, -1, {{kPlain, 1, "a"}, {kPlain, 2, "b"}}},
    {"CheckedFirstItem", "a,b", 1, 1, -1, {{kChecked, 1, "a"}, {kPlain, 2, "b"}}},
};

class AppendMenuItems : public testing::TestWithParam<MenuCase> {};

TEST_P(AppendMenuItems, Appends) {
  const MenuCase& c = GetParam();
  // Taken before the call, so that a builder which cuts the list up in place is noticed when the
  // two are compared afterwards.
  const std::string before = c.list;
  platform::MenuHandle menu = platform::createPopupMenu();
  ASSERT_NE(menu, nullptr);

  appendMenuItems(menu, c.first_id, c.checked_id, c.list, c.column_length);

  // A mismatch here or below does not end the test, so destroyMenu is still reached and the menu
  // is not leaked.
  EXPECT_EQ(menuEntries(menu), c.items);
  EXPECT_EQ(std::string(c.list), before);
  platform::destroyMenu(menu);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendMenuItems, testing::ValuesIn(kMenuCases), CaseName());

}  // namespace
