// The headless file dialogs: scripted answers, what each dialog was asked
// with, and the buffer a too-long answer must not overrun.
#include <gtest/gtest.h>

#include <cstring>

#include "../kit/case_name.h"
#include "platform/headless.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

// As the panels write them: the literal's own zero closes the list.
constexpr char kSampleFilter[] = "Sample Files (*.wav)\0*.wav\0";
// Two label and pattern pairs, so the list can be checked past its first pair and index 2 has an
// entry to name.
constexpr char kPatternFilter[] = "Pattern (*.Apt)\0*.Apt\0All (*.*)\0*.*\0";

// Scripted answers and recorded requests live in the headless layer, outside any fixture object,
// so they are cleared on both sides of each test to keep one test's leftovers from reaching
// another.
class Dialogs : public testing::Test {
 protected:
  void SetUp() override { hl::reset(); }
  void TearDown() override { hl::reset(); }

  // The request keeps a pointer to the caller's buffer, which must outlive each dialog call made
  // with it.
  FileDialogRequest request(char* buffer, unsigned size) {
    FileDialogRequest r;
    r.owner = 0x4242;
    r.filter = kSampleFilter;
    r.filter_index = 1;
    r.file = buffer;
    r.file_size = size;
    return r;
  }
};

TEST_F(Dialogs, AnswersComeInScriptedOrderAndThenCancel) {
  hl::scriptFileAnswer("C:\\Samples\\kick.wav");
  hl::scriptCancel();
  hl::scriptFileAnswer("C:\\bank.Apb");
  char buffer[512] = {};
  auto r = request(buffer, 511);

  struct Step {
    bool (*dialog)(FileDialogRequest&);
    bool confirmed;
    const char* buffer_after;
  };
  // All steps share one request and one buffer, so the text left by one step is what the next
  // dialog starts with.
  const Step steps[] = {
      {getOpenFileName, true, "C:\\Samples\\kick.wav"},
      {getSaveFileName, false, "C:\\Samples\\kick.wav"},  // a cancel leaves the buffer alone
      {getSaveFileName, true, "C:\\bank.Apb"},
      {getOpenFileName, false, "C:\\bank.Apb"},  // nothing scripted is a cancel
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.dialog(r), step.confirmed);
    EXPECT_STREQ(buffer, step.buffer_after);
    // Zero after a false return marks a cancel, as opposed to a failure such as a buffer that is
    // too small.
    EXPECT_EQ(commDlgExtendedError(), 0u);
  }
  const auto& seen = hl::dialogRequests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].function, "GetSaveFileNameA");
  // The record holds the buffer's text from before the dialog ran, here the first step's answer.
  EXPECT_EQ(seen[1].initial_file, "C:\\Samples\\kick.wav");
  EXPECT_FALSE(seen[1].confirmed);
}

TEST_F(Dialogs, RequestRecordsWhatTheDialogWasAskedWith) {
  hl::scriptCancel();
  hl::scriptCancel();
  char buffer[512] = "C:\\Loops\\old";
  auto open = request(buffer, 511);
  getOpenFileName(open);
  FileDialogRequest save = request(buffer, 511);
  save.filter = kPatternFilter;
  save.filter_index = 2;
  save.initial_dir = "C:\\Patterns";
  save.title = "Save Pattern";
  save.flags = kOfnOverwritePrompt | kOfnHideReadOnly;
  save.default_ext = "Apt";
  getSaveFileName(save);

  const auto& seen = hl::dialogRequests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].function, "GetOpenFileNameA");
  EXPECT_EQ(seen[0].owner, 0x4242);
  // The length is given because a plain C string would end at the first zero: 20 characters and a
  // zero, 5 and a zero, then the closing zero make 28.
  EXPECT_EQ(seen[0].filter, std::string("Sample Files (*.wav)\0*.wav\0\0", 28));
  // The outer parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(seen[0].filters, (decltype(seen[0].filters){{"Sample Files (*.wav)", "*.wav"}}));
  EXPECT_EQ(seen[0].filter_index, 1);
  EXPECT_EQ(seen[0].file_size, 511u);
  EXPECT_EQ(seen[0].initial_file, "C:\\Loops\\old");
  EXPECT_EQ(seen[0].initial_dir, "");
  EXPECT_EQ(seen[0].title, "");
  EXPECT_EQ(seen[0].flags, 0u);
  EXPECT_EQ(seen[0].default_ext, "");

  EXPECT_EQ(seen[1].function, "GetSaveFileNameA");
  EXPECT_EQ(seen[1].filters,
            (decltype(seen[1].filters){{"Pattern (*.Apt)", "*.Apt"}, {"All (*.*)", "*.*"}}));
  // sizeof counts the literal's own zero, so the closing zero of the list is compared too.
  EXPECT_EQ(seen[1].filter, std::string(kPatternFilter, sizeof(kPatternFilter)));
  EXPECT_EQ(seen[1].filter_index, 2);
  EXPECT_EQ(seen[1].initial_dir, "C:\\Patterns");
  EXPECT_EQ(seen[1].title, "Save Pattern");
  EXPECT_EQ(seen[1].flags, 0x6u);
  EXPECT_EQ(seen[1].default_ext, "Apt");
}

// path_length leaves out the terminator, while file_size has to hold it as well.
struct BufferCase {
  std::string name;
  size_t path_length;
  unsigned file_size;
  bool confirmed;
  PRINTS_AS_ITS_NAME(BufferCase)
};

class DialogBuffer : public Dialogs, public testing::WithParamInterface<BufferCase> {};

// The buffer sits in a larger block filled with a guard byte, so a write
// past file_size shows.
TEST_P(DialogBuffer, AnswerIsWrittenOnlyWhenItFitsTheBuffer) {
  const BufferCase& c = GetParam();
  // The drive prefix takes three characters, so path_length must be at least 3 or the unsigned
  // subtraction wraps.
  const std::string path = "C:\\" + std::string(c.path_length - 3, 'a');
  hl::scriptFileAnswer(path);
  std::vector<char> block(c.file_size + 64, '#');
  // Five bytes include the terminator, which lets the failure branch read the untouched tail as a
  // string.
  std::memcpy(block.data(), "init", 5);
  auto r = request(block.data(), c.file_size);

  EXPECT_EQ(getOpenFileName(r), c.confirmed);
  for (size_t i = c.file_size; i < block.size(); ++i) ASSERT_EQ(block[i], '#') << "written past at " << i;
  if (c.confirmed) {
    EXPECT_EQ(std::string(block.data()), path);
    EXPECT_EQ(commDlgExtendedError(), 0u);
  } else {
    // Windows leaves the size it needs in the first two bytes.
    EXPECT_EQ(commDlgExtendedError(), kDialogBufferTooSmall);
    // Low byte first: a path of 300 needs 301 bytes, stored as 45 and 1, and 45 + 256 = 301. The
    // uint8_t casts stop a byte above 127 from turning negative where char is signed.
    const unsigned needed = unsigned(uint8_t(block[0])) | unsigned(uint8_t(block[1])) << 8;
    EXPECT_EQ(needed, path.size() + 1);
    EXPECT_STREQ(block.data() + 2, "it");  // the rest is untouched
  }
  EXPECT_EQ(hl::dialogRequests().back().confirmed, c.confirmed);
}

// The first two cases sit on either side of the limit: 510 + 1 fills 511 exactly, 511 + 1 is one
// too many.
INSTANTIATE_TEST_SUITE_P(Sizes, DialogBuffer,
                         testing::Values(BufferCase{"PathAndTerminatorFillTheBuffer", 510, 511, true},
                                         BufferCase{"NoRoomForTheTerminator", 511, 511, false},
                                         BufferCase{"LongerThanTheBuffer", 600, 511, false},
                                         BufferCase{"LongPathNeedsBothSizeBytes", 300, 40, false}),
                         CaseName());

TEST_F(Dialogs, ResetForgetsScriptsAndRequests) {
  hl::scriptFileAnswer("C:\\a.wav");
  char buffer[16] = {};
  auto r = request(buffer, 16);
  getOpenFileName(r);
  // This answer is still waiting when reset runs, so the open below would confirm if scripts
  // survived it.
  hl::scriptFileAnswer("C:\\b.wav");
  hl::reset();
  EXPECT_TRUE(hl::dialogRequests().empty());
  EXPECT_FALSE(getOpenFileName(r));
}

}  // namespace
