#pragma once
// What both sides of the pattern arpeggiator share about patterns: cells,
// the gate table, patterns in memory and as pin texts, the position message
// from the audio side to the panel, and the pattern and bank files.

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace pattern_arpeggiator {

constexpr int kRows = 12;
constexpr int kSteps = 32;
constexpr int kPatternCount = 8;
constexpr int kCellsPerPattern = kRows * kSteps;             // 384
constexpr size_t kPatternBytes = 2 * kCellsPerPattern;        // 768: the text's length
constexpr size_t kPatternStride = kPatternBytes + 1;          // and the terminator 0
constexpr size_t kPatternSetBytes = kPatternStride * kPatternCount;  // 6152

// A cell's two codes. No code is ever 0, so a pattern travels as a text.
constexpr uint8_t kVelocityCodeEmpty = 1;  // nothing plays
constexpr uint8_t kVelocityCodeMax = 101;  // velocity 100 %
constexpr uint8_t kGateCodeMin = 1;
constexpr uint8_t kGateCodeCount = 112;
constexpr uint8_t kDefaultGateCode = 26;  // 50 % of a beat

struct Cell {
  uint8_t velocity_code;  // 1 empty, 2..101 = velocity 1..100 %
  uint8_t gate_code;      // 1..112, the gate table entry plus one
};
static_assert(sizeof(Cell) == 2);
static_assert(offsetof(Cell, gate_code) == 1);

constexpr Cell kDefaultCell = {kVelocityCodeEmpty, kDefaultGateCode};

// Note lengths in percent of a beat: 1..20 by 1, 25..200 by 5, 225..1600 by 25.
struct GateTable {
  int32_t percent[kGateCodeCount];
};
constexpr GateTable makeGateTable() {
  GateTable t{};
  int i = 0;
  for (int p = 1; p <= 20; ++p) t.percent[i++] = p;
  for (int p = 25; p <= 200; p += 5) t.percent[i++] = p;
  for (int p = 225; p <= 1600; p += 25) t.percent[i++] = p;
  return t;
}
inline constexpr GateTable kGateTable = makeGateTable();
static_assert(kGateTable.percent[25] == 50 && kGateTable.percent[35] == 100);
static_assert(kGateTable.percent[55] == 200 && kGateTable.percent[111] == 1600);

// A gate code's length in percent; codes outside 1..112 take the nearest end.
constexpr int32_t gatePercent(int gate_code) {
  return kGateTable.percent[gate_code < 1 ? 0 : gate_code > kGateCodeCount ? kGateCodeCount - 1
                                                                           : gate_code - 1];
}

// The eight patterns as each side keeps them: pattern i at 769 × i, 768 cell
// bytes row-major (row r, step s at (r × 32 + s) × 2) and a terminator 0.
struct PatternSet {
  uint8_t bytes[kPatternSetBytes];

  uint8_t* pattern(int i) { return bytes + kPatternStride * i; }
  const uint8_t* pattern(int i) const { return bytes + kPatternStride * i; }
  // The pattern as a text of exactly 768 characters.
  const char* text(int i) const { return reinterpret_cast<const char*>(pattern(i)); }
  Cell cell(int i, int row, int step) const {
    const uint8_t* c = pattern(i) + cellOffset(row, step);
    return {c[0], c[1]};
  }
  static constexpr size_t cellOffset(int row, int step) { return size_t(row * kSteps + step) * 2; }
};
static_assert(sizeof(PatternSet) == kPatternSetBytes);

// 384 default cells and the terminator.
void fillDefaultPattern(uint8_t* pattern);
void fillDefaultPatterns(PatternSet& set);
// Brings every cell into range: velocity codes to 1..101, gate codes to
// 1..112 (a 0 byte becomes 1), and the terminator back to 0.
void clampPattern(uint8_t* pattern);
// A pin's text into a pattern. The text's own bytes count as far as it goes
// (768 at most); the cells it does not reach, all of them for an empty or
// missing text, are default cells; then the codes are clamped.
void decodePatternText(uint8_t* pattern, const char* text);
bool isEmptyText(const char* text);

// ---- position message: audio side to panel, the value of HR_TO_GUI ----
constexpr int32_t kOpenedMessage = -1;
constexpr int kHighlightOff = -1;
constexpr int kHighlightBar = 0;
constexpr int kHighlightNote = 128;
constexpr int kNoStepByte = 0xFF;

// (pattern << 24) + 0xFFFFFF: the pattern, no step to show.
int32_t noStepMessage(int pattern);
// ((step + highlight) << 16) + (pattern << 24) + 0xFFFF.
int32_t stepMessage(int pattern, int step, int highlight);

struct Position {
  enum Kind { kIgnored, kOpened, kPlaying } kind;
  int pattern;      // 0..255 as sent; the audio side sends 0..7
  int step;         // 0..127, -1 when there is none to show
  bool by_note;     // Note highlighting
};
Position decodePosition(int32_t value);

// ---- files ----
constexpr char kPatternMagic[4] = {'Z', 'Q', 'a', 'p'};
constexpr char kBankMagic[4] = {'Z', 'Q', 'a', 'b'};
constexpr size_t kMagicBytes = 4;
constexpr size_t kPatternFileBytes = kMagicBytes + kPatternBytes;   // 772
constexpr size_t kBankFileBytes = kMagicBytes + kPatternSetBytes;   // 6156

// Reads one pattern from a file into pattern. A ".Apt" and a ".Apb" (whose
// first pattern follows the magic the same way) both load; a file shorter
// than its data loads what is there and the rest keeps its cells. False,
// with the pattern unchanged, when the file cannot be opened, is shorter
// than its magic or has another magic.
bool loadPatternFile(const char* path, uint8_t* pattern);
// Reads all eight patterns from a ".Apb"; the same rules.
bool loadBankFile(const char* path, PatternSet& set);
// Writes a ".Apt" or a ".Apb". False when the file cannot be created; write
// errors past that go unnoticed.
bool savePatternFile(const char* path, const uint8_t* pattern);
bool saveBankFile(const char* path, const PatternSet& set);

// ---- the four file commands of the panel's menu ----
enum FileCommand : int {
  kLoadPattern = 2000,
  kLoadPatternBank = 2001,
  kSavePattern = 3000,
  kSavePatternBank = 3001,
};
constexpr size_t kPathBufferBytes = 512;

// Asks for a file and runs the command on the displayed pattern or on all
// eight. Answers the patterns that changed, one bit each (bit i: pattern i);
// after a bank load the panel sends all eight texts, after a pattern load
// the displayed one.
unsigned patternFileCommand(int command, platform::WindowHandle owner, PatternSet& set,
                            int displayed);
// The path the dialogs start from, shared by every panel in the process.
const char* patternPath();
void setPatternPath(const char* path);

}  // namespace pattern_arpeggiator
