// The four file commands of the panel's menu with the headless dialogs:
// what each dialog is asked with, the extension rule, and what changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "pattern_fixture.h"
#include "platform/headless.h"
#include "test_folder.h"

namespace pattern_test {
namespace {

namespace headless = platform::headless;
constexpr platform::WindowHandle kOwner = 0x4321;

class FileCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    setPatternPath("");
    for (int i = 0; i < kPatternCount; ++i) fillDistinct(set.pattern(i), 7 * i);
  }
  std::string at(const std::string& name) const { return (folder.path() / name).string(); }
  unsigned run(int command, int displayed = 0) {
    return patternFileCommand(command, kOwner, set, displayed);
  }
  const headless::DialogRequest& lastDialog() { return headless::dialogRequests().back(); }

  TestFolder folder{"pattern_command_"};
  PatternSet set;
};

TEST_F(FileCommand, EachCommandAsksItsOwnDialogWithItsFilter) {
  const struct {
    int command;
    const char* function;
    const char* label;
    const char* pattern;
  } cases[] = {
      {kLoadPattern, "GetOpenFileNameA", "Pattern (*.Apt)", "*.Apt"},
      {kLoadPatternBank, "GetOpenFileNameA", "Pattern Bank (*.Apb)", "*.Apb"},
      {kSavePattern, "GetSaveFileNameA", "Pattern (*.Apt)", "*.Apt"},
      {kSavePatternBank, "GetSaveFileNameA", "Pattern Bank (*.Apb)", "*.Apb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    headless::scriptCancel();
    const PatternSet before = set;
    EXPECT_EQ(run(c.command), 0u);
    EXPECT_EQ(0, std::memcmp(set.bytes, before.bytes, sizeof set.bytes));
    const auto& d = lastDialog();
    EXPECT_EQ(d.function, c.function);
    EXPECT_EQ(d.owner, kOwner);
    ASSERT_EQ(d.filters.size(), 2u);
    EXPECT_EQ(d.filters[0].first, c.label);
    EXPECT_EQ(d.filters[0].second, c.pattern);
    EXPECT_EQ(d.filters[1].first, "All (*.*)");
    EXPECT_EQ(d.filters[1].second, "*.*");
    EXPECT_EQ(d.filter_index, 1);
    EXPECT_EQ(d.file_size, 511u);
    EXPECT_EQ(d.flags, 0u);
    EXPECT_EQ(d.default_ext, "");
  }
  EXPECT_EQ(run(2002), 0u);
  EXPECT_EQ(run(199), 0u);
  EXPECT_EQ(headless::dialogRequests().size(), 4u) << "other ids ask nothing";
}

TEST_F(FileCommand, ANameWithoutADotGetsTheExtensionAndAnyDotKeepsTheNameAsChosen) {
  std::filesystem::create_directories(folder.path() / "dir.v2");
  const struct {
    int command;
    std::string chosen, written;
  } cases[] = {
      {kSavePattern, at("plain"), at("plain.Apt")},
      {kSavePatternBank, at("plain"), at("plain.Apb")},
      {kSavePattern, at("named.txt"), at("named.txt")},
      {kSavePatternBank, at("dir.v2/inner"), at("dir.v2/inner")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    headless::scriptFileAnswer(c.chosen);
    run(c.command);
    EXPECT_TRUE(std::filesystem::exists(c.written));
    EXPECT_EQ(readBytes(c.written).size(), c.command == kSavePattern ? 772u : 6156u);
    EXPECT_STREQ(patternPath(), c.written.c_str());
  }
}

TEST_F(FileCommand, TheNextDialogStartsFromTheLastPathCutAtItsFirstDot) {
  std::filesystem::create_directories(folder.path() / "dir.v2");
  const struct {
    int save, load;
    std::string chosen, next_starts_at;
  } cases[] = {
      {kSavePattern, kLoadPattern, at("first"), at("first")},  // saved as first.Apt
      {kSavePatternBank, kLoadPatternBank, at("dir.v2/second"), at("dir")},
      {kSavePattern, kLoadPattern, at("dir.v2/third.Apt"), at("dir")},
      {kSavePatternBank, kLoadPattern, at("two.dots.Apb"), at("two")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    headless::scriptFileAnswer(c.chosen);
    run(c.save);
    headless::scriptCancel();
    run(c.load);
    EXPECT_EQ(lastDialog().initial_file, c.next_starts_at);
  }
}

TEST_F(FileCommand, SaveAndLoadCarryTheDisplayedPatternAndLoadsAnswerWhatChanged) {
  headless::scriptFileAnswer(at("p"));
  EXPECT_EQ(run(kSavePattern, 3), 0u);
  headless::scriptFileAnswer(at("b"));
  EXPECT_EQ(run(kSavePatternBank, 3), 0u);
  EXPECT_EQ(readBytes(at("p.Apt")), withMagic("ZQap", patternBytes(set.pattern(3))));

  const PatternSet saved = set;
  fillDefaultPatterns(set);
  headless::scriptFileAnswer(at("p.Apt"));
  EXPECT_EQ(run(kLoadPattern, 6), 1u << 6);
  EXPECT_EQ(patternBytes(set.pattern(6)), patternBytes(saved.pattern(3)));
  EXPECT_EQ(set.pattern(5)[0], 1) << "only the displayed pattern loads";

  headless::scriptFileAnswer(at("b.Apb"));
  EXPECT_EQ(run(kLoadPatternBank), 0xFFu);
  EXPECT_EQ(0, std::memcmp(set.bytes, saved.bytes, sizeof set.bytes));

  headless::scriptFileAnswer(at("missing.Apb"));
  EXPECT_EQ(run(kLoadPatternBank), 0u);
  headless::scriptFileAnswer(at("p.Apt"));
  EXPECT_EQ(run(kLoadPatternBank), 0u) << "a pattern file is no bank";
  EXPECT_EQ(0, std::memcmp(set.bytes, saved.bytes, sizeof set.bytes));
}

TEST_F(FileCommand, APathWithNoRoomLeftForTheExtensionDoesNothing) {
  const std::string dir = folder.path().string() + "/";
  for (const size_t length : {507u, 508u, 510u}) {
    SCOPED_TRACE(length);
    headless::scriptFileAnswer(dir + std::string(length - dir.size(), 'x'));
    const PatternSet before = set;
    EXPECT_EQ(run(kLoadPattern), 0u);
    EXPECT_EQ(0, std::memcmp(set.bytes, before.bytes, sizeof set.bytes));
    const size_t now = std::strlen(patternPath());
    EXPECT_EQ(now, length == 507 ? 511u : length) << "never past the buffer";
  }
}

}  // namespace
}  // namespace pattern_test
