// The editor's commands without a panel: the generator's exact sequence and
// seeding, the transforms as identities and as moves, the two random rules,
// and the popup menu with its ticks and columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "pattern_arpeggiator/pattern_commands.h"

namespace pattern_arpeggiator {
namespace {

using Cells = std::array<uint8_t, kPatternBytes>;

// Every cell tells where it started: velocity code row + 2, gate code step + 1.
Cells numberedCells() {
  // The offsets make each pair unique and keep the velocity codes at 2 to 13, so no numbered cell
  // reads as an empty one. Row 3, step 5 is cell 3 * 32 + 5 = 101, held in bytes 202 and 203 as 5
  // and 6.
  Cells c{};
  for (int r = 0; r < kRows; ++r)
    for (int s = 0; s < kSteps; ++s) {
      c[2 * (r * kSteps + s)] = static_cast<uint8_t>(r + 2);
      c[2 * (r * kSteps + s) + 1] = static_cast<uint8_t>(s + 1);
    }
  return c;
}

Cells emptyCells() {
  Cells c{};
  for (int k = 0; k < kCellsPerPattern; ++k) {
    c[2 * k] = kVelocityCodeEmpty;
    c[2 * k + 1] = 26;
  }
  return c;
}

int rowOf(const Cells& c, int r, int s) { return c[2 * (r * kSteps + s)] - 2; }
int stepOf(const Cells& c, int r, int s) { return c[2 * (r * kSteps + s) + 1] - 1; }

std::vector<int> noteCells(const Cells& c) {
  std::vector<int> notes;
  // Cells are scanned row by row, so the indices come out ascending and can be compared with a
  // written list. Index 35 means row 35 / 32 = 1, step 35 % 32 = 3.
  for (int k = 0; k < kCellsPerPattern; ++k)
    if (c[2 * k] != kVelocityCodeEmpty) notes.push_back(k);
  return notes;
}

// ---- the generator ----

TEST(RandomGenerator, UnseededSequenceStartsWithTheseFloats) {
  RandomGenerator g;
  // Hex literals give the binary value of each float exactly, which lets EXPECT_EQ compare without
  // a tolerance.
  const float expected[] = {0x1.5de786p-4f, 0x1.241e96p-1f, 0x1.3b9304p-10f, 0x1.dd80c4p-1f,
                            0x1.bdc606p-2f};
  for (float e : expected) EXPECT_EQ(g.next(), e);
}

TEST(RandomGenerator, SeedAddsTheTickCountWithItsLowBytesSwappedIntoTheHighHalf) {
  RandomGenerator g;
  g.seed(0x12345678u);  // folded: 0x12345678 ^ 0x78000000 ^ 0x00560000 = 0x6A625678
  // The sum wraps at 32 bits: the unseeded A, 0xABEFCD89, plus 0x6A625678 is 0x116522401, and the
  // carry is dropped.
  EXPECT_EQ(g.a, 0x16522401u);
  EXPECT_EQ(g.b, 0xAC63BDCBu);
  EXPECT_EQ(g.next(), 0.3145102262496948f);
  EXPECT_EQ(g.next(), 0.7312909364700317f);
  EXPECT_EQ(g.next(), 0.049768902361392975f);
}

TEST(RandomGenerator, SeedThatWouldLeaveAZeroTakesTheReplacement) {
  RandomGenerator g;
  g.seed(0x23223277u);  // folds to 0x54103277, which brings A to 0
  // 0xABEFCD89 + 0x54103277 is exactly 2^32, so A wraps to 0. B does not, and keeps its plain sum:
  // the replacement touches only the word that became zero.
  EXPECT_EQ(g.a, RandomGenerator::kZeroReplacement);
  EXPECT_EQ(g.b, 0x42016753u + 0x54103277u);
}

TEST(RandomGenerator, ResultsStayWithinZeroAndOne) {
  RandomGenerator g;
  g.seed(777);
  for (int i = 0; i < 100000; ++i) {
    const float r = g.next();
    // Both ends are accepted, so a result of exactly 1 is within the contract. ASSERT ends the
    // test at the first bad draw instead of reporting up to 100000 of them.
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
  }
}

// ---- transforms ----

using Transform = void (*)(uint8_t*);

struct IdentityCase {
  const char* name;
  Transform first;
  Transform second;
};

class TransformPair : public testing::TestWithParam<IdentityCase> {};

TEST_P(TransformPair, GivesBackThePatternItStartedFrom) {
  const Cells start = numberedCells();
  Cells c = start;
  GetParam().first(c.data());
  // Without this check a transform that does nothing would pass, because the pattern would still
  // equal its start after the second call.
  EXPECT_NE(c, start);
  GetParam().second(c.data());
  EXPECT_EQ(c, start);
}

// The shifts are paired in both orders because each wraps a different end of the row, and a step
// dropped at either end would not come back. The lambda's result becomes part of the test name, so
// the names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pattern, TransformPair,
    testing::Values(
        IdentityCase{"FlipRowsTwice", flipPatternRows, flipPatternRows},
        IdentityCase{"FlipTableTwice", flipPatternTable, flipPatternTable},
        IdentityCase{"LeftShiftThenRightShift", shiftPatternRowsLeft, shiftPatternRowsRight},
        IdentityCase{"RightShiftThenLeftShift", shiftPatternRowsRight, shiftPatternRowsLeft}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Transforms, MoveCellsWhereTheMenuSays) {
  struct Move {
    const char* name;
    Transform transform;
    int row, step;          // where a cell lands
    int from_row, from_step;  // where it came from
  };
  // Both flips send a step to 31 - step; the table flip also sends a row to 11 - row. Row 3, step
  // 5 therefore lands on row 11 - 3 = 8, step 31 - 5 = 26.
  const Move moves[] = {
      {"left shift: step 0 goes to step 31", shiftPatternRowsLeft, 4, 31, 4, 0},
      {"left shift: step 1 goes to step 0", shiftPatternRowsLeft, 4, 0, 4, 1},
      {"right shift: step 31 goes to step 0", shiftPatternRowsRight, 7, 0, 7, 31},
      {"right shift: step 5 goes to step 6", shiftPatternRowsRight, 7, 6, 7, 5},
      {"flip rows: step 3 swaps with 28", flipPatternRows, 2, 28, 2, 3},
      {"flip rows: row stays", flipPatternRows, 11, 0, 11, 31},
      {"flip rows: step 15 swaps with 16", flipPatternRows, 6, 16, 6, 15},
      {"flip rows: step 16 swaps with 15", flipPatternRows, 6, 15, 6, 16},
      {"flip table: half a turn", flipPatternTable, 11, 31, 0, 0},
      {"flip table: row 3 step 5 to row 8 step 26", flipPatternTable, 8, 26, 3, 5},
  };
  for (const Move& m : moves) {
    Cells c = numberedCells();
    m.transform(c.data());
    EXPECT_EQ(rowOf(c, m.row, m.step), m.from_row) << m.name;
    EXPECT_EQ(stepOf(c, m.row, m.step), m.from_step) << m.name;
  }
}

TEST(Transforms, CopyFillEightRepeatsAStepThreeNoteFourTimes) {
  Cells c = emptyCells();
  // Index 3 is row 0, step 3. The gate code 36 differs from the 26 that emptyCells writes, so a
  // copy that left the gate byte behind would show.
  c[2 * 3] = 50;
  c[2 * 3 + 1] = 36;
  copyFillEight(c.data());
  EXPECT_EQ(noteCells(c), (std::vector<int>{3, 11, 19, 27}));
  for (int k : {3, 11, 19, 27}) EXPECT_EQ(c[2 * k + 1], 36);
}

TEST(Transforms, CopyFillSixteenCopiesTheFirstHalfOfEveryRow) {
  Cells c = numberedCells();
  copyFillSixteen(c.data());
  for (int r = 0; r < kRows; ++r)
    for (int s = 0; s < kSteps; ++s) {
      EXPECT_EQ(rowOf(c, r, s), r);
      // Step 20 must hold what step 4 held, as 20 % 16 = 4, while steps 0 to 15 keep their own
      // cells.
      EXPECT_EQ(stepOf(c, r, s), s % 16);
    }
}

TEST(Transforms, ClearLeavesEveryCellEmptyWithGateCodeOne) {
  Cells c = numberedCells();
  clearPattern(c.data());
  // One comparison covers both bytes of a cell, as the empty velocity code is 1 too. A cleared
  // cell thus differs from one of emptyCells, whose gate code is 26.
  EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](uint8_t b) { return b == 1; }));
}

TEST(Transforms, JiggleSwapsCellsWithTheRowBelowOnLowDraws) {
  Cells c = numberedCells();
  RandomGenerator g;
  jigglePatternRows(c.data(), g);
  // The first draw, 0.085, swaps row 0 and row 1 of step 0.
  std::vector<int> step0, step1;
  for (int r = 0; r < kRows; ++r) {
    step0.push_back(rowOf(c, r, 0));
    step1.push_back(rowOf(c, r, 1));
  }
  // Two swaps hit step 0: rows 0 and 1, then rows 8 and 9.
  EXPECT_EQ(step0, (std::vector<int>{1, 0, 2, 3, 4, 5, 6, 7, 9, 8, 10, 11}));
  EXPECT_EQ(step1, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Cells only ever move within their step.
  int unmoved = 0;
  for (int r = 0; r < kRows; ++r)
    for (int s = 0; s < kSteps; ++s) {
      EXPECT_EQ(stepOf(c, r, s), s);
      unmoved += rowOf(c, r, s) == r;
    }
  EXPECT_EQ(unmoved, 267);
}

TEST(Transforms, JiggleSwapsTheCellsOfEveryLowDrawForOneSeed) {
  // Seeded with 38, the draws below 0.15 fall at these cells, among them
  // the first and the last that can move (cell 351: row 10, step 31).
  const int swapped[] = {0,   13,  17,  18,  20,  21,  31,  40,  43,  49,  58,
                         60,  61,  70,  71,  75,  79,  97,  132, 138, 140, 167,
                         174, 176, 182, 184, 193, 195, 211, 215, 227, 245, 247,
                         262, 273, 281, 282, 288, 299, 302, 310, 312, 351};
  Cells expected = numberedCells();
  // The swaps must run in ascending order because some cells are touched twice. 17 and 49 are both
  // listed: the first swap takes the cell of row 0, step 17 to row 1, the second takes it on to
  // row 2. In reverse order it would stop at row 1.
  for (int k : swapped) {
    std::swap(expected[2 * k], expected[2 * (k + kSteps)]);
    std::swap(expected[2 * k + 1], expected[2 * (k + kSteps) + 1]);
  }
  Cells c = numberedCells();
  RandomGenerator g;
  g.seed(38);
  jigglePatternRows(c.data(), g);
  EXPECT_EQ(c, expected);
  // One draw for each of the 352 cells of rows 0..10.
  RandomGenerator after;
  after.seed(38);
  // Row 11 has no row below it and uses no draw, which leaves 384 - 32 = 352. Equal states
  // afterwards show that a draw is also spent on cells that stay where they are.
  for (int k = 0; k < kCellsPerPattern - kSteps; ++k) after.next();
  EXPECT_EQ(g.a, after.a);
  EXPECT_EQ(g.b, after.b);
}

// ---- random rules ----

TEST(RandomRules, FromTheUnseededGeneratorRuleAThenRuleBPlaceTheseNotes) {
  RandomGenerator g;
  Cells a = emptyCells();
  fillRandomPattern(a.data(), RandomRule::A, g, 76, 26);
  const std::vector<int> notes_a = noteCells(a);
  EXPECT_EQ(notes_a.size(), 45u);
  EXPECT_EQ(std::vector<int>(notes_a.begin(), notes_a.begin() + 6),
            (std::vector<int>{3, 11, 13, 22, 26, 35}));

  // The generator is deliberately not renewed: rule B goes on from the state rule A left, so its
  // expected notes hold only after that exact fill.
  Cells b = emptyCells();
  fillRandomPattern(b.data(), RandomRule::B, g, 76, 26);
  const std::vector<int> notes_b = noteCells(b);
  EXPECT_EQ(notes_b.size(), 74u);
  EXPECT_EQ(std::vector<int>(notes_b.begin(), notes_b.begin() + 6),
            (std::vector<int>{2, 5, 6, 8, 13, 17}));
}

TEST(RandomRules, NotesTakeTheDefaultsAndEmptyCellsKeepTheirGateCode) {
  RandomGenerator g;
  Cells c = numberedCells();
  // The defaults 90 and 40 lie outside the numbered codes (velocity 2 to 13, gate 1 to 32), so a
  // written note cannot be mistaken for a leftover cell.
  fillRandomPattern(c.data(), RandomRule::B, g, 90, 40);
  for (int k = 0; k < kCellsPerPattern; ++k) {
    if (c[2 * k] == kVelocityCodeEmpty) {
      EXPECT_EQ(c[2 * k + 1], k % kSteps + 1) << k;
    } else {
      EXPECT_EQ(c[2 * k], 90) << k;
      EXPECT_EQ(c[2 * k + 1], 40) << k;
    }
  }
}

// ---- note colour menu positions ----

TEST(NoteColourIndex, RoundsToTheNearestFivePercent) {
  // One index spans 255 / 20 = 12.75. 6 / 12.75 is 0.47 and gives 0, while 7 / 12.75 is 0.55 and
  // gives 1. -7 would round to -1 but is held at 0.
  const std::pair<int, int> cases[] = {{0, 0}, {6, 0}, {7, 1}, {12, 1}, {128, 10},
                                       {249, 20}, {255, 20}, {-1, 0}, {-7, 0}};
  for (const auto& [component, index] : cases)
    EXPECT_EQ(noteColourIndex(component), index) << component;
  // The cast drops the fraction, as with 12.75 becoming 12. The loss is below 1, far less than
  // half an index, so each position must still come back unchanged.
  for (int k = 0; k <= kNoteColourSteps; ++k)
    EXPECT_EQ(noteColourIndex(static_cast<int>(k * 12.75)), k) << k;
}

}  // namespace
}  // namespace pattern_arpeggiator
