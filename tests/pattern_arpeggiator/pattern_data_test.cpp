// Cells, the gate table, pattern texts, the position message and the two
// file formats.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pattern_fixture.h"
#include "test_folder.h"

namespace pattern_test {
namespace {

TEST(GateTable, CodesStandForTheirPercentagesAndStrayCodesTakeTheNearestEnd) {
  const struct {
    int code, percent;
  } cases[] = {{1, 1},     {20, 20},    {21, 25},   {26, 50},    {36, 100}, {56, 200},
               {57, 225},  {112, 1600}, {0, 1},     {-5, 1},     {113, 1600}, {255, 1600}};
  for (const auto& c : cases) EXPECT_EQ(gatePercent(c.code), c.percent) << "code " << c.code;
}

TEST(PatternText, ANewPatternIsDefaultCellsBehindWhichATerminatorFollows) {
  PatternSet set;
  std::memset(set.bytes, 0xEE, sizeof set.bytes);
  fillDefaultPatterns(set);
  for (int i = 0; i < kPatternCount; ++i) {
    ASSERT_EQ(std::strlen(set.text(i)), kPatternBytes);
    for (size_t b = 0; b < kPatternBytes; ++b) ASSERT_EQ(set.pattern(i)[b], b % 2 ? 26 : 1);
  }
}

TEST(PatternText, TheBytesATextReachesCountAndTheRestAreDefaultCellsAllClamped) {
  std::string full(kPatternBytes, '\0');
  for (size_t b = 0; b < kPatternBytes; ++b) full[b] = char(b % 2 ? 1 + b % 112 : 2 + b % 100);
  const struct {
    const char* what;
    std::string text;
    bool null;
    // Expected: the first bytes, then default cells.
    std::string head;
  } cases[] = {
      {"no text yet", "", true, ""},
      {"an empty text", "", false, ""},
      {"a whole text", full, false, full},
      {"one byte: a velocity code", "\x05", false, "\x05\x1A"},
      {"three bytes", "\x05\x07\x09", false, "\x05\x07\x09\x1A"},
      {"codes past their ranges", "\x66\x71\xFF\xFF\x65\x70", false, "\x65\x70\x65\x70\x65\x70"},
      {"longer than a pattern", full + "\x30\x30", false, full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t pattern[kPatternStride];
    std::memset(pattern, 0x33, sizeof pattern);
    decodePatternText(pattern, c.null ? nullptr : c.text.c_str());
    for (size_t b = 0; b < kPatternBytes; ++b) {
      const uint8_t expected = b < c.head.size() ? uint8_t(c.head[b]) : b % 2 ? 26 : 1;
      ASSERT_EQ(pattern[b], expected) << "byte " << b;
    }
    EXPECT_EQ(pattern[kPatternBytes], 0);
  }
}

TEST(PatternText, CellsAreAddressedRowMajor) {
  PatternSet set;
  fillDefaultPatterns(set);
  set.pattern(3)[(5 * 32 + 17) * 2] = 44;
  set.pattern(3)[(5 * 32 + 17) * 2 + 1] = 36;
  const Cell c = set.cell(3, 5, 17);
  EXPECT_EQ(c.velocity_code, 44);
  EXPECT_EQ(c.gate_code, 36);
  EXPECT_EQ(set.pattern(3) - set.bytes, 3 * 769);
}

TEST(PositionMessage, EncodingsAndWhatThePanelReadsFromThem) {
  const struct {
    const char* what;
    int32_t value;
    Position::Kind kind;
    int pattern, step;
    bool by_note;
  } cases[] = {
      {"opened", -1, Position::kOpened, 0, -1, false},
      {"no step, pattern 0", noStepMessage(0), Position::kPlaying, 0, -1, false},
      {"no step, pattern 7", noStepMessage(7), Position::kPlaying, 7, -1, false},
      {"bar, pattern 0 step 0", stepMessage(0, 0, kHighlightBar), Position::kPlaying, 0, 0, false},
      {"bar, pattern 2 step 31", stepMessage(2, 31, kHighlightBar), Position::kPlaying, 2, 31,
       false},
      {"note, pattern 7 step 5", stepMessage(7, 5, kHighlightNote), Position::kPlaying, 7, 5,
       true},
      {"low bits not 0xFFFF", 0x0305FFFE, Position::kIgnored, 0, -1, false},
      {"zero", 0, Position::kIgnored, 0, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Position p = decodePosition(c.value);
    EXPECT_EQ(p.kind, c.kind);
    if (c.kind != Position::kPlaying) continue;
    EXPECT_EQ(p.pattern, c.pattern);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.by_note, c.by_note);
  }
  EXPECT_EQ(noStepMessage(3), 0x03FFFFFF);
  EXPECT_EQ(stepMessage(0, 5, kHighlightBar), 0x0005FFFF);
  EXPECT_EQ(stepMessage(7, 31, kHighlightNote), int32_t(0x079FFFFF));
}

// ---- files ----

class PatternFiles : public ::testing::Test {
 protected:
  std::string at(const char* name) const { return (folder.path() / name).string(); }
  TestFolder folder{"pattern_files_"};
};

TEST_F(PatternFiles, SavedFilesHaveTheirMagicAndSizeAndLoadBackByteForByte) {
  PatternSet set;
  for (int i = 0; i < kPatternCount; ++i) fillDistinct(set.pattern(i), i * 13);
  ASSERT_TRUE(savePatternFile(at("one.Apt").c_str(), set.pattern(2)));
  ASSERT_TRUE(saveBankFile(at("all.Apb").c_str(), set));

  const Bytes one = readBytes(at("one.Apt"));
  ASSERT_EQ(one.size(), 772u);
  EXPECT_EQ(std::string(one.begin(), one.begin() + 4), "ZQap");
  const Bytes all = readBytes(at("all.Apb"));
  ASSERT_EQ(all.size(), 6156u);
  EXPECT_EQ(std::string(all.begin(), all.begin() + 4), "ZQab");
  for (int i = 0; i < kPatternCount; ++i) EXPECT_EQ(all[4 + 769 * i + 768], 0) << i;

  uint8_t loaded[kPatternStride];
  fillDefaultPattern(loaded);
  ASSERT_TRUE(loadPatternFile(at("one.Apt").c_str(), loaded));
  EXPECT_EQ(patternBytes(loaded), patternBytes(set.pattern(2)));

  PatternSet bank;
  fillDefaultPatterns(bank);
  ASSERT_TRUE(loadBankFile(at("all.Apb").c_str(), bank));
  EXPECT_EQ(0, std::memcmp(bank.bytes, set.bytes, sizeof set.bytes));
}

TEST_F(PatternFiles, APatternLoadTakesABanksFirstPatternButABankLoadRefusesAPatternFile) {
  PatternSet set;
  for (int i = 0; i < kPatternCount; ++i) fillDistinct(set.pattern(i), 40 + i);
  ASSERT_TRUE(saveBankFile(at("all.Apb").c_str(), set));
  ASSERT_TRUE(savePatternFile(at("one.Apt").c_str(), set.pattern(5)));

  uint8_t loaded[kPatternStride];
  fillDefaultPattern(loaded);
  ASSERT_TRUE(loadPatternFile(at("all.Apb").c_str(), loaded));
  EXPECT_EQ(patternBytes(loaded), patternBytes(set.pattern(0)));

  PatternSet bank;
  fillDefaultPatterns(bank);
  const PatternSet before = bank;
  EXPECT_FALSE(loadBankFile(at("one.Apt").c_str(), bank));
  EXPECT_EQ(0, std::memcmp(bank.bytes, before.bytes, sizeof bank.bytes));
}

TEST_F(PatternFiles, BrokenFilesLeaveWhatTheyDoNotReachAndNeverLoadAZeroOrAStrayCode) {
  Bytes data(kPatternBytes);
  for (size_t b = 0; b < data.size(); ++b) data[b] = uint8_t(b % 2 ? 36 : 50);
  Bytes invalid = data;
  invalid[0] = 0;      // would cut the text short
  invalid[1] = 0;
  invalid[2] = 200;    // velocity past 101
  invalid[3] = 113;    // gate past the table
  const struct {
    const char* what;
    Bytes file;
    bool loads;
    size_t reached;  // data bytes taken from the file
    Bytes head;      // what they become, when not the file's own
  } cases[] = {
      {"missing", {}, false, 0, {}},
      {"shorter than its magic", Bytes{'Z', 'Q', 'a'}, false, 0, {}},
      {"a wrong magic", withMagic("ZQxp", data), false, 0, {}},
      {"magic only", withMagic("ZQap", {}), true, 0, {}},
      {"cut after 101 bytes", withMagic("ZQap", Bytes(data.begin(), data.begin() + 101)), true,
       101, {}},
      {"zero and stray codes", withMagic("ZQap", invalid), true, kPatternBytes, {1, 1, 101, 112}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = at("case.Apt");
    std::remove(path.c_str());
    if (std::string(c.what) != "missing") writeBytes(path, c.file);
    uint8_t pattern[kPatternStride];
    fillDistinct(pattern, 3);
    const Bytes before = patternBytes(pattern);
    EXPECT_EQ(loadPatternFile(path.c_str(), pattern), c.loads);
    for (size_t b = 0; b < kPatternBytes; ++b) {
      uint8_t expected = b < c.reached ? data[b] : before[b];
      if (b < c.head.size()) expected = c.head[b];
      ASSERT_EQ(pattern[b], expected) << "byte " << b;
    }
    EXPECT_EQ(pattern[kPatternBytes], 0);
  }
}

TEST_F(PatternFiles, ABankFileCutShortLoadsItsWholePatternsAndPartOfTheNext) {
  PatternSet saved;
  for (int i = 0; i < kPatternCount; ++i) fillDistinct(saved.pattern(i), 90 + i);
  saved.pattern(0)[kPatternBytes] = 0x55;  // a terminator a file may hold
  Bytes file(saved.bytes, saved.bytes + 769 + 100);
  writeBytes(at("cut.Apb"), withMagic("ZQab", file));

  PatternSet set;
  for (int i = 0; i < kPatternCount; ++i) fillDistinct(set.pattern(i), i);
  const PatternSet before = set;
  ASSERT_TRUE(loadBankFile(at("cut.Apb").c_str(), set));
  EXPECT_EQ(patternBytes(set.pattern(0)), patternBytes(saved.pattern(0)));
  EXPECT_EQ(set.pattern(0)[kPatternBytes], 0);
  EXPECT_EQ(0, std::memcmp(set.pattern(1), saved.pattern(1), 100));
  EXPECT_EQ(0, std::memcmp(set.pattern(1) + 100, before.pattern(1) + 100, kPatternBytes - 100));
  for (int i = 2; i < kPatternCount; ++i)
    EXPECT_EQ(patternBytes(set.pattern(i)), patternBytes(before.pattern(i))) << i;
}

}  // namespace
}  // namespace pattern_test
