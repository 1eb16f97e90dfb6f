// The text redirect through the host: "Text In" reaches the first "Text Out"
// through the GUI side and the second through the audio side.
#include <gtest/gtest.h>

#include "testhost/host.h"

namespace {

using namespace testhost;

enum Pin { kTextIn, kGuiTextOut, kTextOut };

class TextRedirect : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }
  Library library{TEXT_REDIRECT_LIBRARY};
  Host host;
};

TEST_F(TextRedirect, ANewTextReachesBothOutputs) {
  Instance& m = host.addOpen(library, "r");
  // The empty text in the middle shows that clearing is passed on as well, not skipped as nothing
  // to send.
  for (const char* text : {"hello world", "", "C:\\a\\b.wav"}) {
    SCOPED_TRACE(text);
    m.setText(kTextIn, text);
    host.run(host.blockSize());
    EXPECT_EQ(m.guiText(kGuiTextOut), text);
    ASSERT_FALSE(m.textOutputs().empty());
    EXPECT_EQ(m.textOutputs().back().pin, kTextOut);
    EXPECT_EQ(m.textOutputs().back().text, text);
  }
}

TEST_F(TextRedirect, AReportOfTheGuiOutputCopiesTheInputOverIt) {
  Instance& m = host.addOpen(library, "r");
  m.setGuiText(kTextIn, "abc");
  m.setGuiText(kGuiTextOut, "overwritten");
  EXPECT_EQ(m.guiText(kGuiTextOut), "abc");
}

TEST_F(TextRedirect, OpeningTheGuiCopiesOnce) {
  Instance& m = host.add(library, "r");
  m.open();
  // Put there before the GUI opens, so the empty text at the end can only come from the copy of an
  // input that was never set.
  m.setGuiText(kGuiTextOut, "stale");
  // Forgets the writes so far, so that only those openGui causes are counted.
  m.log().clear();
  m.openGui(0);
  EXPECT_EQ(m.log().count(CallKind::Request, Side::Gui, GR_SET_PIN_TEXT), 1);
  EXPECT_EQ(m.guiText(kGuiTextOut), "");
}

TEST_F(TextRedirect, AHostThatReportsUnchangedWritesCausesNoRecursion) {
  Instance& m = host.addOpen(library, "r");
  int reports = 0;
  host.setHandler(Side::Gui, GR_SET_PIN_TEXT, [&](Instance& i, const Request& r) -> std::optional<int> {
    // Each write is reported back from within its own request, which could recurse without end;
    // the cap of 100 lets such a failure reach the count check below instead of filling the stack.
    if (++reports < 100) i.reportGuiPin(r.index);  // reported whether or not it changed
    // An empty answer leaves the request to the host's own handling, so the text is still stored.
    return std::nullopt;
  });
  m.setGuiText(kTextIn, "abc");
  EXPECT_LT(reports, 5);
  EXPECT_EQ(m.guiText(kGuiTextOut), "abc");
}

TEST_F(TextRedirect, TheCaptureQueryOnMouseUpRepaintsOnlyWhenCaptured) {
  Instance& m = host.addOpen(library, "r");
  const int before = m.repaints();
  m.mouseUp(1, 1);
  // No button press came first, so nothing is captured and the release must not repaint.
  EXPECT_EQ(m.repaints(), before);
  EXPECT_EQ(m.areaSize(), std::make_pair(0, 0));
}

TEST_F(TextRedirect, TwoRedirectsChainTheirTexts) {
  Instance& a = host.addOpen(library, "a");
  Instance& b = host.addOpen(library, "b");
  ASSERT_TRUE(host.connect(a, kTextOut, b, kTextIn));
  a.setText(kTextIn, "chained");
  // Two blocks leave room for the text to pass through the first module and then the second.
  host.run(host.blockSize() * 2);
  ASSERT_FALSE(b.textOutputs().empty());
  EXPECT_EQ(b.textOutputs().back().text, "chained");
  EXPECT_EQ(b.guiText(kGuiTextOut), "chained");
}

}  // namespace
