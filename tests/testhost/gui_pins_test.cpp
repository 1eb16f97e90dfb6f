// GUI pins: a panel's own write is reported back to it before the write
// returns, and only when it changed the value; pins on both sides share it.
#include <cstring>

#include "text_modules.h"

namespace testhost_tests {
namespace {

using GuiPins = TextModules;

// The position of the first call after `from` that matches.
size_t findCall(const CallLog& log, size_t from, CallKind kind, int opcode, int index) {
  const auto& calls = log.calls();
  for (size_t k = from; k < calls.size(); ++k)
    if (calls[k].kind == kind && calls[k].opcode == opcode && calls[k].index == index) return k;
  return calls.size();
}

TEST_F(GuiPins, WritesBeforeThePinsAreReadReachThemOnceTheyAre) {
  // A GUI constructor runs before the host reads the descriptions.
  Instance& a = host.add(redirect);
  char text[] = "early";
  a.handleRequest(Side::Gui, a.guiRecord(), GR_SET_PIN_TEXT, kGuiTextOut, 0, text, 0.0f);
  a.handleRequest(Side::Gui, a.guiRecord(), GR_SET_PIN_CHOICES, kTextIn, 0, text, 0.0f);
  std::strcpy(text, "later");  // the module's buffer may change after the request
  a.open();
  EXPECT_EQ(a.guiText(kGuiTextOut), "early");
  EXPECT_EQ(a.guiPin(kTextIn)->choices, "early");
  EXPECT_TRUE(a.faults().empty()) << a.faults().front();

  // Once the pins are known, a write to a pin that does not exist is a fault.
  a.handleRequest(Side::Gui, a.guiRecord(), GR_SET_PIN_TEXT, 99, 0, text, 0.0f);
  EXPECT_EQ(a.faults().size(), 1u);
}

TEST_F(GuiPins, APanelsWriteIsReportedBeforeItReturnsWhenItChangedTheValue) {
  Instance& a = openRedirect();
  a.log().clear();

  // Our write of "Text In" makes the panel copy it to "Text Out".
  a.setGuiText(kTextIn, "abc");
  const CallLog& log = a.log();
  const size_t write = findCall(log, 0, CallKind::Request, GR_SET_PIN_TEXT, kGuiTextOut);
  ASSERT_LT(write, log.calls().size());
  const size_t report = findCall(log, write, CallKind::Command, GC_PIN_CHANGED, kGuiTextOut);
  ASSERT_EQ(report, write + 1);
  EXPECT_EQ(log.calls()[report].depth, log.calls()[write].depth + 1);
  EXPECT_EQ(a.guiText(kGuiTextOut), "abc");

  // A second copy writes the same text: no report.
  a.log().clear();
  a.reportGuiPin(kTextIn);
  EXPECT_EQ(a.log().count(CallKind::Request, Side::Gui, GR_SET_PIN_TEXT), 1);
  EXPECT_EQ(a.log().count(CallKind::Command, Side::Gui, GC_PIN_CHANGED), 1);  // ours only
  EXPECT_TRUE(a.faults().empty());
}

TEST_F(GuiPins, AGuiWriteOfASharedPinReachesTheAudioSideAtTheClock) {
  Instance& a = openRedirect();
  host.run(64);
  a.log().clear();
  a.setGuiText(kTextIn, "abc");
  host.run(64);

  std::vector<std::pair<int, int>> status_events;  // (DSP pin, clock)
  for (const Call& e : a.log().events()) {
    EXPECT_EQ(e.event.kind, EV_PIN_STATUS);
    EXPECT_EQ(e.event.value1, PS_ONE_CHANGE);
    status_events.push_back({e.event.value3, e.clock});
  }
  EXPECT_EQ(status_events, (std::vector<std::pair<int, int>>{{kTextIn, 64}, {kGuiTextOut, 64}}));
  const char* bound;
  std::memcpy(&bound, a.descriptions()[kTextIn].bound_variable, sizeof bound);
  EXPECT_STREQ(bound, "abc");
  ASSERT_FALSE(a.textOutputs().empty());
  EXPECT_EQ(a.textOutputs().back().text, "abc");
}

TEST_F(GuiPins, ARequestHandlerAnswersInsteadOfTheHost) {
  Instance& a = openRedirect();
  host.setHandler(Side::Gui, GR_GET_PIN_TEXT,
                  [](Instance&, const Request&) -> std::optional<int> { return 0; });
  a.setGuiText(kTextIn, "abc");
  // The panel read a null text, so it copied an empty one.
  EXPECT_EQ(a.guiText(kGuiTextOut), "");
}

TEST_F(GuiPins, WideTextAnswersItsLengthThenFillsTheGivenUnits) {
  Instance& a = openRedirect();
  a.setGuiText(kTextIn, "abc\xE9");
  GuiRecord* gui = a.guiRecord();
  EXPECT_EQ(hostCallback(gui, GR_GET_PIN_WIDE_TEXT, kTextIn, 0, nullptr, 0.0f), 4);

  char16_t units[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
  hostCallback(gui, GR_GET_PIN_WIDE_TEXT, kTextIn, 3, units, 0.0f);
  EXPECT_EQ(std::u16string(units, 6), u"abc###");  // three units, no room for more
  hostCallback(gui, GR_GET_PIN_WIDE_TEXT, kTextIn, 5, units, 0.0f);
  EXPECT_EQ(std::u16string(units, 6), std::u16string(u"abc\u00E9\0#", 6));
}

TEST_F(GuiPins, TheCaptureFollowsThePanelThatTookIt) {
  Instance& a = openRedirect("a");
  Instance& b = openRedirect("b");
  hostCallback(a.guiRecord(), GR_CAPTURE_MOUSE, 0, 0, &a.window(), 0.0f);
  EXPECT_EQ(host.mouseCapture(), &a);

  // text_redirect repaints on a mouse-up while it holds the capture; b's
  // mouse-up goes to a, which holds it.
  b.mouseUp(3, 4);
  EXPECT_EQ(a.repaints(), 1);
  EXPECT_EQ(b.repaints(), 0);
  const auto ups = a.log().commands(Side::Gui, GC_MOUSE_UP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(std::make_pair(ups[0].index, ups[0].value), std::make_pair(3, 4));

  hostCallback(a.guiRecord(), GR_RELEASE_MOUSE, 0, 0, &a.window(), 0.0f);
  a.mouseUp(3, 4);
  EXPECT_EQ(a.repaints(), 1);
}

TEST_F(GuiPins, RegisteredPinsAreNumberedInRegistrationOrder) {
  Instance& f = host.addOpen(extractor, "f", 0);
  const char* names[] = {"File", "File", "Path", "Name", "Ext", "Path", "Name", "Ext",
                         "Extract Ext"};
  ASSERT_EQ(f.guiPinCount(), 9);
  for (int n = 0; n < 9; ++n) EXPECT_EQ(f.guiPin(n)->name, names[n]) << n;
  EXPECT_EQ(f.guiPin(8)->datatype, DT_SWITCH);
  EXPECT_EQ(f.guiInt(8), 1);

  f.setGuiText(0, "C:\\dir\\song.wav");
  EXPECT_EQ(f.guiText(5), "C:\\dir\\");
  EXPECT_EQ(f.guiText(6), "song");
  EXPECT_EQ(f.guiText(7), "wav");

  // A second open with index 1 registers nothing and keeps the values.
  f.openGui(1);
  EXPECT_EQ(f.guiPinCount(), 9);
  EXPECT_EQ(f.guiText(6), "song");
  EXPECT_TRUE(f.faults().empty());
}

}  // namespace
}  // namespace testhost_tests
