/*
 * Edits one pattern's cells in place and builds the popup menu that offers those edits. The
 * transforms work on 768 bytes, two per cell, row after row, and leave the terminator behind them
 * alone. They move whole cells or write codes that are not 0, so the pattern can still travel as a
 * text. The two random transforms draw from the generator passed to them; patternRandom hands out
 * the shared one, which seedPatternRandomOnce has to seed before the first draw if the clock is to
 * decide the sequence. The menu is assembled from a table, with its submenus made first and ticked
 * from the settings.
 */
#include "pattern_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/menu_builder.h"

namespace pattern_arpeggiator {
namespace {

// Shared by every panel of the library; only the GUI thread draws from it.
RandomGenerator g_random;
bool g_random_seeded = false;

constexpr float kJiggleChance = 0.15f;

// Indexes count cells from the pointer given, so the same code serves a single row (0..31) and a
// whole pattern (0..383). Both bytes move, which keeps a note's gate code with its velocity code.
void swapCells(uint8_t* cells, int j, int k) {
  std::swap(cells[2 * j], cells[2 * k]);
  std::swap(cells[2 * j + 1], cells[2 * k + 1]);
}

uint8_t* rowAt(uint8_t* cells, int row) { return cells + row * kSteps * 2; }

// Neighbour swaps carry the end cell across the row while the others move one place: leftward, A B
// C becomes B A C, then B C A. Nothing is lost, as the cell pushed out comes back at the other
// end.
void rotateRow(uint8_t* row, bool left) {
  const int last = kSteps - 1;
  if (left) {
    for (int s = 0; s < last; ++s) swapCells(row, s, s + 1);
  } else {
    for (int s = last; s > 0; --s) swapCells(row, s, s - 1);
  }
}

// Copies steps [0, count) of a row to [count, 2 count).
void doubleRow(uint8_t* row, int count) {
  // count may be at most 16; more would write past the row's 32 steps into the next row.
  for (int s = 0; s < count; ++s) {
    row[2 * (s + count)] = row[2 * s];
    row[2 * (s + count) + 1] = row[2 * s + 1];
  }
}

// The chance depends on the cell before. With r = 0.93, rule A starts a note after an empty cell
// but gives none after a note; with r = 0.97, rule B continues a note but starts none.
bool drawsNote(RandomRule rule, bool after_note, float r) {
  if (rule == RandomRule::A) return after_note ? r < 0.05f : r > 0.9f;
  return after_note ? r > 0.95f : r < 0.2f;
}

// ---- the menu's item lists ----

std::string numberList(int first, int last, int step) {
  std::string list;
  for (int v = first; v <= last; v += step) {
    char number[12];
    std::snprintf(number, sizeof number, list.empty() ? "%d" : ",%d", v);
    list += number;
  }
  return list;
}

// The gate lengths in percent of a beat, as the gate codes 1..112 give them.
std::string gateList() {
  // These ranges must match makeGateTable, because an item's place in the list stands for its gate
  // code. They give 20 + 36 + 56 = 112 items, and the 26th is 50, as code 26 is.
  return numberList(1, 20, 1) + ',' + numberList(25, 200, 5) + ',' + numberList(225, 1600, 25);
}

// For a popup entry the id argument carries the submenu's handle, hence the cast.
void appendSubmenu(platform::MenuHandle menu, platform::MenuHandle sub, const char* text) {
  platform::appendMenu(menu, platform::kMenuPopup, reinterpret_cast<uintptr_t>(sub), text);
}

void appendItem(platform::MenuHandle menu, int id, const char* text) {
  platform::appendMenu(menu, platform::kMenuString, static_cast<uintptr_t>(id), text);
}

void appendSeparator(platform::MenuHandle menu) {
  platform::appendMenu(menu, platform::kMenuSeparator, 0, nullptr);
}

}  // namespace

RandomGenerator& patternRandom() { return g_random; }

// Later calls return at once, so another panel opening continues the sequence instead of
// restarting it.
void seedPatternRandomOnce() {
  if (g_random_seeded) return;
  g_random_seeded = true;
  g_random.seed(platform::tickCount());
}

// ---- transforms ----

void clearPattern(uint8_t* cells) {
  // Fills both bytes of each cell with 1, so the gate codes drop to the lowest one too, unlike the
  // default cell's 26.
  std::memset(cells, kVelocityCodeEmpty, kPatternBytes);
}

void flipPatternRows(uint8_t* cells) {
  for (int r = 0; r < kRows; ++r)
    for (int s = 0; s < kSteps / 2; ++s) swapCells(rowAt(cells, r), s, kSteps - 1 - s);
}

void flipPatternTable(uint8_t* cells) {
  // Reverses rows and steps together: row 0 step 0 trades places with row 11 step 31. Stopping at
  // half the cells matters, since going on would swap them all back.
  for (int k = 0; k < kCellsPerPattern / 2; ++k) swapCells(cells, k, kCellsPerPattern - 1 - k);
}

void shiftPatternRowsLeft(uint8_t* cells) {
  for (int r = 0; r < kRows; ++r) rotateRow(rowAt(cells, r), true);
}

void shiftPatternRowsRight(uint8_t* cells) {
  for (int r = 0; r < kRows; ++r) rotateRow(rowAt(cells, r), false);
}

void copyFillEight(uint8_t* cells) {
  for (int r = 0; r < kRows; ++r) {
    // Order matters: steps 0..7 fill 8..15 first, then 0..15 fill 16..31. The other way round,
    // 24..31 would keep a copy of the old 8..15.
    doubleRow(rowAt(cells, r), 8);
    doubleRow(rowAt(cells, r), 16);
  }
}

void copyFillSixteen(uint8_t* cells) {
  for (int r = 0; r < kRows; ++r) doubleRow(rowAt(cells, r), 16);
}

// A chosen cell trades places with the one below it, k with k + 32. The last row has none below,
// so the loop ends at cell 351.
void jigglePatternRows(uint8_t* cells, RandomGenerator& random) {
  // In order, so a cell moved down can move again when its new row comes up.
  for (int k = 0; k < kCellsPerPattern - kSteps; ++k)
    if (random.next() < kJiggleChance) swapCells(cells, k, k + kSteps);
}

// The codes are stored as given, without clamping, so the caller must pass them in range.
void fillRandomPattern(uint8_t* cells, RandomRule rule, RandomGenerator& random,
                       uint8_t velocity_code, uint8_t gate_code) {
  // Carries over row ends: the first step of a row depends on the last step of the row above.
  bool after_note = false;
  for (int k = 0; k < kCellsPerPattern; ++k) {
    after_note = drawsNote(rule, after_note, random.next());
    if (after_note) {
      cells[2 * k] = velocity_code;
      cells[2 * k + 1] = gate_code;
    } else {
      cells[2 * k] = kVelocityCodeEmpty;  // the gate code stays
    }
  }
}

// ---- the menu ----

int noteColourIndex(int32_t component) {
  // Scales 0..255 to 0..20 and rounds to the nearest: 6 gives 0, 7 gives 1, 255 gives 20. The
  // result is the item's place in the 0..100 by 5 colour list.
  return static_cast<int>(static_cast<long double>(component) * (20.0L / 255.0L) + 0.5L);
}

namespace {

// The main menu as data: a command, a separator, or one of the submenus.
enum class EntryKind { kCommand, kSeparator, kSubmenu };
// These values index the submenus array in buildPatternMenu, so its initialisers must stay in this
// order.
enum Submenu { kPatternsMenu, kCopyMenu, kVelocityMenu, kGateMenu, kDisplayMenu, kSubmenuCount };
struct MenuEntry {
  EntryKind kind;
  int id;  // the command, or the Submenu
  const char* text;
};

constexpr MenuEntry kMainMenu[] = {
    {EntryKind::kSubmenu, kPatternsMenu, nullptr},  // titled with the pattern shown
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kSubmenu, kCopyMenu, "Copy from Pattern"},
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kCommand, kLoadPattern, "Load Pattern"},
    {EntryKind::kCommand, kLoadPatternBank, "Load Pattern Bank"},
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kCommand, kSavePattern, "Save Pattern"},
    {EntryKind::kCommand, kSavePatternBank, "Save Pattern Bank"},
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kSubmenu, kVelocityMenu, "Default Velocity %"},
    {EntryKind::kSubmenu, kGateMenu, "Default Gate %"},
    {EntryKind::kSubmenu, kDisplayMenu, "Display Mode"},
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kCommand, kMenuCopyFillEight, "Copy+Fill 1-8"},
    {EntryKind::kCommand, kMenuCopyFillSixteen, "Copy+Fill 1-16"},
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kCommand, kMenuClear, "Clear Pattern"},
    {EntryKind::kCommand, kMenuRandomA, "Randomise Pattern A"},
    {EntryKind::kCommand, kMenuRandomB, "Randomise Pattern B"},
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kCommand, kMenuFlipRows, "Flip Pattern Rows"},
    {EntryKind::kCommand, kMenuFlipTable, "Flip Pattern Table"},
    {EntryKind::kCommand, kMenuShiftLeft, "Left Shift Pattern Rows"},
    {EntryKind::kCommand, kMenuShiftRight, "Right Shift Pattern Rows"},
    {EntryKind::kCommand, kMenuJiggle, "JIGGLE Pattern Rows"},
    {EntryKind::kSeparator, 0, nullptr},
    {EntryKind::kCommand, kMenuClose, "Close"},
};

// A submenu of one list's items, ids from first_id, checked_id ticked.
platform::MenuHandle listMenu(int first_id, int checked_id, const char* list, int column_length) {
  platform::MenuHandle menu = platform::createPopupMenu();
  appendMenuItems(menu, first_id, checked_id, list, column_length);
  return menu;
}

// The display modes, then a submenu per note colour component.
platform::MenuHandle displayMenu(const MenuSettings& settings) {
  static const std::string kColourSteps = numberList(0, 100, 5);
  static const char* const kComponentNames[] = {"Note Red", "Note Green", "Note Blue"};
  platform::MenuHandle display = listMenu(
      kMenuDisplayMode, kMenuDisplayMode + settings.display_mode, "Gate/Velocity,Box", 99);
  appendSeparator(display);
  for (int c = 0; c < 3; ++c) {
    // Each component has its own block of 100 ids, of which the 21 colour steps use the first
    // ones; blue at 100 % is kMenuNoteRed + 220.
    const int first = kMenuNoteRed + 100 * c;
    appendSubmenu(display,
                  listMenu(first, first + settings.note_colour_index[c], kColourSteps.c_str(), 99),
                  kComponentNames[c]);
  }
  return display;
}

}  // namespace

// The ticked velocity and gate ids come straight from the codes. Velocity code 2 is 1 %, the
// list's first item, so 498 + 2 = 500 must be that menu's first id; code 76 gives 574, the item
// 75. Gate codes start at 1, so 699 + 1 = 700 must be the first gate id, and code 26 gives 725,
// the item 50.
platform::MenuHandle buildPatternMenu(const MenuSettings& settings) {
  static const std::string kVelocities = numberList(1, 100, 1);
  static const std::string kGates = gateList();
  static const char* const kEightPatterns = "1,2,3,4,5,6,7,8";
  // In this order, as the menus were always made.
  const platform::MenuHandle submenus[kSubmenuCount] = {
      listMenu(kMenuEditPattern, kMenuEditPattern + settings.displayed_pattern, kEightPatterns,
               16),
      listMenu(kMenuCopyFrom, -1, kEightPatterns, 16),
      listMenu(kMenuDefaultVelocity, 498 + settings.default_velocity_code, kVelocities.c_str(),
               20),
      listMenu(kMenuDefaultGate, 699 + settings.default_gate_code, kGates.c_str(), 19),
      displayMenu(settings),
  };
  char title[48];
  // The stored index counts from 0 and the title from 1, padded to two characters: index 0 shows
  // as "( 1)".
  std::snprintf(title, sizeof title, "Edit Pattern (%2.0f): ",
                static_cast<double>(settings.displayed_pattern + 1));

  platform::MenuHandle menu = platform::createPopupMenu();
  for (const MenuEntry& e : kMainMenu) {
    switch (e.kind) {
      case EntryKind::kSubmenu:
        // A null text in the table selects the title built above, which changes with the displayed
        // pattern and so cannot be a constant.
        appendSubmenu(menu, submenus[e.id], e.text ? e.text : title);
        break;
      case EntryKind::kSeparator:
        appendSeparator(menu);
        break;
      case EntryKind::kCommand:
        appendItem(menu, e.id, e.text);
        break;
    }
  }
  return menu;
}

}  // namespace pattern_arpeggiator
