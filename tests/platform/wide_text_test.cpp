// The multibyte-to-wide conversion of the panels' texts; both backends keep
// Windows' rules for the terminator and the buffer.
#include <gtest/gtest.h>

#include <string>

#include "../kit/case_name.h"
#include "platform/wide_text.h"

namespace {

using platform::multiByteToWide;

struct WideCase {
  std::string name;
  const char* text;
  int length;
  int capacity;
  int result;
  std::u16string written;
  PRINTS_AS_ITS_NAME(WideCase)
};

class WideText : public testing::TestWithParam<WideCase> {};

TEST_P(WideText, ConvertsAsMultiByteToWideChar) {
  const WideCase& c = GetParam();
  char16_t out[32];
  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(multiByteToWide(c.text, c.length, c.capacity ? out : nullptr, c.capacity), c.result);
  if (!c.written.empty()) {
    EXPECT_EQ(std::u16string(out, c.written.size()), c.written);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideText,
    testing::Values(WideCase{"MinusOneCountsTheTerminator", "  1: kick", -1, 32, 10,
                             std::u16string(u"  1: kick\0", 10)},
                    WideCase{"LengthConvertsThatManyBytes", "Sample Filename", 6, 32, 6, u"Sample#"},
                    WideCase{"CapacityZeroAnswersTheUnitsNeeded", "abc", -1, 0, 4, u""},
                    WideCase{"TooSmallABufferAnswersZero", "abcdef", -1, 4, 0, u""},
                    WideCase{"ExactFitIsEnough", "abc", 3, 3, 3, u"abc#"}),
    CaseName());

#if !defined(_WIN32)
// Windows' Western code page; what Wine's code page is depends on its locale.
TEST(WideTextHeadless, HighBytesFollowCodePage1252) {
  const char text[] = "\x80\x93\xe9\xff";
  char16_t out[5];
  ASSERT_EQ(multiByteToWide(text, -1, out, 5), 5);
  EXPECT_EQ(std::u16string(out, 4), u"\u20ac\u201c\u00e9\u00ff");
}
#endif

}  // namespace
