#pragma once
// What the editor's popup menu does to the displayed pattern: the random
// generator every panel of the library draws from, the transforms (flips,
// rotations, jiggle, copy and fill, clear), the two random pattern rules,
// and the menu itself. The transforms work on a pattern's 768 cell bytes
// and know nothing of the panel, so they read as plain array work.

#include <cstdint>

#include "pattern.h"
#include "platform/platform.h"

namespace pattern_arpeggiator {

// ---- the random generator ----

// Two words of an add-xor generator; every panel in the process shares one.
struct RandomGenerator {
  static constexpr uint32_t kInitialA = 0xABEFCD89u;
  static constexpr uint32_t kInitialB = 0x42016753u;
  static constexpr uint32_t kZeroReplacement = 0xAB89EFCDu;  // A may never be 0

  uint32_t a = kInitialA;
  uint32_t b = kInitialB;

  // 0.0 to 1.0 as a 32-bit float; the rounding can give exactly 1.0.
  float next() {
    b ^= a;
    a += b;
    // Exact in double (32 significant bits), then rounded once to float.
    return static_cast<float>(static_cast<double>(static_cast<int32_t>(a)) * 0x1p-32 + 0.5);
  }

  // The low 16 bits of the tick count, bytes swapped, folded into the high
  // half, so that two clocks close together still seed far apart.
  void seed(uint32_t ticks) {
    const uint32_t s = ticks ^ ((ticks & 0xFFu) << 24) ^ (((ticks >> 8) & 0xFFu) << 16);
    a += s;
    b += s;
    if (a == 0) a = kZeroReplacement;
  }
};

// The process-wide generator, and its seeding from the clock on the first
// panel open in the process; later opens leave it running.
RandomGenerator& patternRandom();
void seedPatternRandomOnce();
inline float nextRandom() { return patternRandom().next(); }

// ---- transforms over one pattern's cells ----

// Each takes a pattern's 768 cell bytes (12 rows of 32 cells, row-major).
void clearPattern(uint8_t* cells);
void flipPatternRows(uint8_t* cells);
void flipPatternTable(uint8_t* cells);
void shiftPatternRowsLeft(uint8_t* cells);
void shiftPatternRowsRight(uint8_t* cells);
// Steps 0..7 copied over the rest of each row, four times in all.
void copyFillEight(uint8_t* cells);
// Steps 0..15 copied over steps 16..31 of each row.
void copyFillSixteen(uint8_t* cells);
// Each cell of rows 0..10 swaps with the one below it with chance 0.15.
void jigglePatternRows(uint8_t* cells, RandomGenerator& random);

enum class RandomRule { A, B };
// Every cell drawn anew: a note (the new-note defaults) or empty, the chance
// depending on whether the cell before it, across rows too, is a note.
void fillRandomPattern(uint8_t* cells, RandomRule rule, RandomGenerator& random,
                       uint8_t velocity_code, uint8_t gate_code);

// ---- the popup menu ----

// Command ids of the menu; the ranges start at their first item.
enum MenuCommand : int {
  kMenuClose = -1,
  kMenuNoChoice = 0,
  kMenuCopyFillEight = 180,
  kMenuCopyFillSixteen = 181,
  kMenuJiggle = 192,
  kMenuRandomB = 195,
  kMenuFlipRows = 196,
  kMenuFlipTable = 197,
  kMenuRandomA = 198,
  kMenuClear = 199,
  kMenuEditPattern = 200,     // 200..207
  kMenuDisplayMode = 280,     // 280, 281
  kMenuRepeatsFrom = 300,     // ids from here show the menu again
  kMenuDefaultVelocity = 500, // 500..599: velocity code id - 498
  kMenuDefaultGate = 700,     // 700..811: gate code id - 699
  kMenuCopyFrom = 1000,       // 1000..1007
  // 2000, 2001, 3000, 3001: the file commands (pattern.h)
  kMenuShiftLeft = 4100,
  kMenuShiftRight = 4101,
  kMenuNoteRed = 5000,        // 5000..5020, and green and blue 100 and 200 further
  kMenuNoteGreen = 5100,
  kMenuNoteBlue = 5200,
};
constexpr int kNoteColourSteps = 20;  // menu items 0 % .. 100 % in steps of 5 %

// What the menu shows ticked and in its title.
struct MenuSettings {
  int displayed_pattern;
  int default_velocity_code;
  int default_gate_code;
  int display_mode;
  int note_colour_index[3];  // red, green, blue
};

// The main menu with its submenus attached; destroying it destroys them.
platform::MenuHandle buildPatternMenu(const MenuSettings& settings);

// The note colour menu position of a component: 0..20, nearest 5 %.
int noteColourIndex(int32_t component);

}  // namespace pattern_arpeggiator
