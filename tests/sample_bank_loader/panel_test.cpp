// The slot list panel: first-use colours, the recorded paint of a known
// bank, scrolling, the heading menu, a row's file dialog, and on Windows a
// real GDI+ picture.
#include <fstream>

#include "loader_fixture.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "testhost/paint.h"

namespace loader_test {
namespace {

using platform::headless::DrawOp;

// Only the first value is given, so the order fixes the pin numbers: 264 follows kLoFi, which
// counts up to 263 from kLinkOut = 255. The alphas come last, 275 to 277, apart from their
// colours; a name inserted in between would shift every pin after it.
enum GuiPin {
  kBackgroundRed = 264, kBackgroundGreen, kBackgroundBlue, kTextRed, kTextGreen, kTextBlue,
  kGridRed, kGridGreen, kGridBlue, kGridMode, kMaxSamples, kBackgroundAlpha, kTextAlpha,
  kGridAlpha
};

class Panel : public LoaderTest {
 protected:
  // The size is set after both sides have opened and one block has run, so it governs the paints
  // and clicks that follow, not the opening itself.
  Instance& openPanel(int width = 200, int height = 120) {
    Instance& m = openLoader();
    m.window().width = width;
    m.window().height = height;
    return m;
  }
};

// A new panel has its colours at 0, which counts as never set up, so opening the GUI side fills in
// the defaults. The background components stay 0, and alpha 255 makes that an opaque black.
TEST_F(Panel, FirstUseWritesWhiteTextGreyGridAndOpaqueAlphas) {
  Instance& m = openPanel();
  const std::pair<int, int> expected[] = {
      {kTextRed, 255},  {kTextGreen, 255},  {kTextBlue, 255},  {kTextAlpha, 255},
      {kGridRed, 128},  {kGridGreen, 128},  {kGridBlue, 128},  {kGridAlpha, 255},
      {kBackgroundAlpha, 255}, {kGridMode, 3}, {kBackgroundRed, 0}, {kBackgroundBlue, 0}};
  for (const auto& [pin, value] : expected) EXPECT_EQ(m.guiInt(pin), value) << pin;
  EXPECT_EQ(m.areaSize(), std::make_pair(200, 120));
  EXPECT_EQ(m.areaMode(), 1);
}

TEST_F(Panel, ColoursThatSumToZeroAreTakenForAPanelNeverSetUp) {
  // Text colour 1 and a background of none (-1) add up to 0 in 32 bits.
  Instance& m = host.add(library, "loader");
  // The two sides open separately here because the GUI side looks at the colours as it opens;
  // openPanel would open it before the test could set them.
  m.open();
  m.setGuiInt(kTextRed, 1);
  m.setGuiInt(kBackgroundRed, -1);
  m.openGui(0);
  EXPECT_EQ(m.guiInt(kTextRed), 255);
  EXPECT_EQ(m.guiInt(kGridGreen), 128);
  EXPECT_EQ(m.guiInt(kGridMode), 3);
  EXPECT_EQ(m.guiInt(kBackgroundRed), -1);  // the background is left as it is
}

// Text red 10 brings the colour sum to 10 rather than 0, so the panel counts as set up and its
// grid mode stays 0 instead of becoming 3.
TEST_F(Panel, ColoursAlreadySetAreKept) {
  Instance& m = host.add(library, "loader");
  m.open();
  m.setGuiInt(kTextRed, 10);
  m.openGui(0);
  EXPECT_EQ(m.guiInt(kTextRed), 10);
  EXPECT_EQ(m.guiInt(kGridMode), 0);
}

#ifndef _WIN32
// The drawing, menus and dialogs as the headless platform records them.
class RecordedPanel : public Panel {
 protected:
  // The recordings belong to the headless platform, not to the fixture, so they are reset for each
  // test; checks for exactly one menu or one dialog depend on that.
  void SetUp() override {
    Panel::SetUp();
    platform::headless::reset();
  }

  // Clears the earlier drawing first, so both the returned list and later drawOpsNamed calls see
  // this paint alone.
  std::vector<DrawOp> paint(Instance& m) {
    platform::headless::clearDrawOps();
    std::string error;
    testhost::paintPanel(m, "", &error);
    return platform::headless::drawOps();
  }

  // Keeps the drawing order: the heading is entry 0 and the k-th listed row is entry k, which the
  // tests below rely on when they index the result.
  static std::vector<std::string> strings(const std::vector<DrawOp>& ops) {
    std::vector<std::string> texts;
    for (const DrawOp& op : ops)
      if (op.name == "GdipDrawString") texts.push_back(op.text);
    return texts;
  }
};

TEST_F(RecordedPanel, PaintsHeadingRowsArrowsAndGrid) {
  Instance& m = openPanel(200, 60);
  // The value is the last slot's index, so 7 lists eight slots. At height 60 only (60 - 12) / 12 =
  // 4 rows fit below the heading, and slots 4 to 7 are not drawn.
  m.setGuiInt(kMaxSamples, 7);
  // A row shows the name without its folder and cut at its first dot, so this one reads "kick",
  // not "kick.01". A text with neither, as in slot 1, is shown whole.
  m.setText(0, "C:\\Loops\\kick.01.wav");
  m.setText(1, "snare");
  host.run(host.blockSize());
  const std::vector<DrawOp> ops = paint(m);

  // Black background over the whole panel.
  const auto fills = platform::headless::drawOpsNamed("GdipFillRectangleI");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].numbers, (std::vector<double>{0, 0, 200, 60}));
  EXPECT_EQ(fills[0].colours, (std::vector<uint32_t>{0xFF000000u}));

  // Rows from y = 12 while they fit: 12, 24, 36, 48.
  EXPECT_EQ(strings(ops), (std::vector<std::string>{"Sample Filename", "  1: kick", "  2: snare",
                                                     "  3: ", "  4: "}));
  const auto texts = platform::headless::drawOpsNamed("GdipDrawString");
  for (size_t k = 0; k < texts.size(); ++k) {
    EXPECT_EQ(texts[k].numbers[1], 0.0);        // x
    EXPECT_EQ(texts[k].numbers[2], 12.0 * k);   // y
    EXPECT_EQ(texts[k].colours, (std::vector<uint32_t>{0xFFFFFFFFu}));
  }

  // Each arrow is a closed triangle, its first point repeated as the last. Both lie in the last
  // ten pixels of the width, the up arrow at y 2 to 10 and the down arrow at y 14 to 22.
  const auto curves = platform::headless::drawOpsNamed("GdipDrawCurve2I");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].points, (std::vector<platform::Point>{{190, 10}, {193, 2}, {197, 10}, {190, 10}}));
  EXPECT_EQ(curves[1].points, (std::vector<platform::Point>{{190, 14}, {197, 14}, {193, 22}, {190, 14}}));

  // Grid mode 3: lines at y = 0, 12, ..., 60, and both side lines.
  const auto lines = platform::headless::drawOpsNamed("GdipDrawLineI");
  std::vector<std::vector<double>> expected_lines;
  for (int y = 0; y <= 60; y += 12) expected_lines.push_back({0, double(y), 200, double(y)});
  expected_lines.push_back({0, 0, 0, 60});
  // The right side line is at width - 1 = 199, the last column inside the panel. With six
  // horizontal lines and the left side that makes eight.
  expected_lines.push_back({199, 0, 199, 60});
  ASSERT_EQ(lines.size(), expected_lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].numbers, expected_lines[k]);
    EXPECT_EQ(lines[k].colours, (std::vector<uint32_t>{0xFF808080u}));
  }
  EXPECT_TRUE(platform::headless::liveDrawObjects().size() <= 2u);  // the start-up token and the surface
}

// One component at -1 is enough, whichever it is: green for the background, blue for the grid.
// Both are set after opening, so the other components already hold usable values and the text is
// still drawn.
TEST_F(RecordedPanel, AColourComponentOfMinusOneSuppressesBackgroundOrGrid) {
  Instance& m = openPanel();
  m.setGuiInt(kBackgroundGreen, -1);
  m.setGuiInt(kGridBlue, -1);
  paint(m);
  EXPECT_TRUE(platform::headless::drawOpsNamed("GdipFillRectangleI").empty());
  EXPECT_TRUE(platform::headless::drawOpsNamed("GdipDrawLineI").empty());
  EXPECT_FALSE(platform::headless::drawOpsNamed("GdipDrawString").empty());
}

TEST_F(RecordedPanel, RepaintRequestsAreCoalescedUntilThePaint) {
  Instance& m = openPanel();
  // Leaves no repaint request outstanding when the count is taken. With one pending, the first
  // colour change would add nothing and before + 1 would not be reached.
  paint(m);
  const int before = m.repaints();
  m.setGuiInt(kTextRed, 1);
  m.setGuiInt(kTextRed, 2);
  m.setGuiInt(kTextRed, 3);
  EXPECT_EQ(m.repaints(), before + 1);
  paint(m);
  m.setGuiInt(kTextRed, 4);
  EXPECT_EQ(m.repaints(), before + 2);
}

// max_samples is the index of the last slot listed, and first_row counts slots from 0, so the
// row's label shows first_row + 1.
struct ScrollCase {
  int max_samples;
  int height;
  std::vector<int> clicks_y;  // in the arrow column
  int first_row;
};

// R is the number of whole rows under the heading: (120 - 12) / 12 = 9, giving a step of 9 / 2 =
// 4. The last first row is 254 - 9 + 1 = 246. With max 7 that limit is -1, which is raised to 0.
TEST_F(RecordedPanel, ArrowsScrollByHalfThePanelWithinTheList) {
  const ScrollCase cases[] = {
      {7, 120, {18}, 0},                   // nine rows show all eight: no room to scroll
      {254, 120, {18}, 4},                 // R = 9, step 4
      {254, 120, std::vector<int>(80, 18), 246},  // never past max - R + 1
      {254, 120, {18, 18, 5}, 4},          // up again
      {254, 120, {18, 24}, 4},             // y = 24 changes nothing
      {254, 20, {18, 18}, 2},              // no full row: step 1
      {0, 120, {18}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max_samples << " " << c.height);
    Instance& m = openPanel(200, c.height);
    m.setGuiInt(kMaxSamples, c.max_samples);
    for (int y : c.clicks_y) m.mouseDown(195, y);
    paint(m);
    const auto texts = platform::headless::drawOpsNamed("GdipDrawString");
    if (texts.size() > 1) {
      char expected[16];
      // The number is padded to three places, so the prefix is five characters for any slot, "  5:
      // " as well as "247: ", and can be compared without the file name.
      std::snprintf(expected, sizeof expected, "%3d: ", c.first_row + 1);
      EXPECT_EQ(texts[1].text.substr(0, 5), expected);
    }
    host.close(m);
  }
}

TEST_F(RecordedPanel, ShorteningTheListKeepsTheFirstRowUntilAnArrowMovesIt) {
  Instance& m = openPanel(200, 120);
  m.setGuiInt(kMaxSamples, 254);
  // Steps of 4 reach 244 after 61 clicks; the 62nd is cut to 246 and the rest change nothing.
  for (int k = 0; k < 80; ++k) m.mouseDown(195, 18);  // first row 246
  m.setGuiInt(kMaxSamples, 7);
  // Slot 247 lies past the list now: nothing is listed under the heading.
  EXPECT_EQ(strings(paint(m)), (std::vector<std::string>{"Sample Filename"}));
  m.mouseDown(195, 18);  // down: at most max - R + 1 = -1, raised to 0
  const std::vector<std::string> texts = strings(paint(m));
  ASSERT_EQ(texts.size(), 9u);
  EXPECT_EQ(texts[1], "  1: ");
  EXPECT_EQ(texts[8], "  8: ");
}

TEST_F(RecordedPanel, MaxSamplesOutOfRangeListsNoSlotPastTheBank) {
  // Tall enough for (4000 - 12) / 12 = 332 rows, so it is the bank's slot count, not the panel's
  // height, that ends the list at 255.
  Instance& m = openPanel(200, 4000);
  m.setGuiInt(kMaxSamples, 9999);
  const auto texts = strings(paint(m));
  ASSERT_EQ(texts.size(), 256u);  // the heading and 255 rows
  EXPECT_EQ(texts.back(), "255: ");
  // y = 3612 is still inside the panel but falls on row 300, which has no slot behind it, so the
  // click must not open a dialog.
  m.mouseDown(20, 12 + 12 * 300);  // below the last row
  EXPECT_TRUE(platform::headless::dialogRequests().empty());
}

TEST_F(RecordedPanel, TheHeadingMenuResetsEveryFilename) {
  Instance& m = openPanel();
  load(m, 0, file("a.wav", rampFile(10, 1)));
  // Slot 200 is far below the nine rows visible at this height; the reset has to reach slots that
  // are not on screen.
  m.setGuiText(200, "x.wav");
  // The choice is scripted before the click because the menu is shown and answered within
  // mouseDown.
  platform::headless::scriptMenuChoice(1000);
  m.mouseDown(30, 5);
  const auto& menus = platform::headless::menus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].items.size(), 1u);
  EXPECT_EQ(menus[0].items[0].text, "Reset All Filenames");
  EXPECT_EQ(menus[0].items[0].id, 1000u);
  EXPECT_EQ(menus[0].items[0].flags, 0u);
  EXPECT_TRUE(menus[0].destroyed);
  const auto& tracked = platform::headless::trackedMenus();
  ASSERT_EQ(tracked.size(), 1u);
  EXPECT_EQ(tracked[0].flags, 0x180u);
  // The menu is placed in screen coordinates, so the click's position is shifted by the window's
  // offset.
  EXPECT_EQ(tracked[0].x, 30 + host.contexts().screenDx());
  EXPECT_EQ(tracked[0].y, 5 + host.contexts().screenDy());
  EXPECT_EQ(tracked[0].owner, WindowContexts::kEditorWindow);
  EXPECT_EQ(m.guiText(0), "");
  EXPECT_EQ(m.guiText(200), "");
  // The texts are already empty on the GUI side, but the buffer is only released when the audio
  // side's scanner sees the change in its next block.
  host.run(host.blockSize());
  EXPECT_EQ(bufferCell(0), nullptr);  // the audio side emptied the slot
}

TEST_F(RecordedPanel, ADismissedMenuOrNoOwnerWindowChangesNothing) {
  Instance& m = openPanel();
  m.setGuiText(3, "keep.wav");
  m.mouseDown(30, 5);  // nothing scripted: dismissed
  EXPECT_EQ(m.guiText(3), "keep.wav");
  host.contexts().clear();  // no window anywhere up the chain
  platform::headless::scriptMenuChoice(1000);
  m.mouseDown(30, 5);
  // The one menu is from the first click. Without an owner window the second click shows none, so
  // the scripted choice has no effect.
  EXPECT_EQ(platform::headless::menus().size(), 1u);
  EXPECT_EQ(m.guiText(3), "keep.wav");
}

TEST_F(RecordedPanel, ARowOpensTheDialogAndWritesTheChosenPath) {
  Instance& m = openPanel();
  m.setGuiInt(kMaxSamples, 7);
  const std::string path = file("chosen.wav", rampFile(10, 1));
  m.setGuiText(2, "C:\\old.wav");
  platform::headless::scriptFileAnswer(path);
  // y = 39 gives row (39 - 12) / 12 = 2, counted from 0; the extra 3 puts the click inside the row
  // rather than on its edge.
  m.mouseDown(20, 12 + 2 * 12 + 3);  // row 2
  const auto& asked = platform::headless::dialogRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].function, "GetOpenFileNameA");
  EXPECT_EQ(asked[0].filters, (std::vector<std::pair<std::string, std::string>>{
                                  {"Sample Files (*.wav)", "*.wav"}}));
  EXPECT_EQ(asked[0].filter_index, 1);
  EXPECT_EQ(asked[0].file_size, 511u);
  EXPECT_EQ(asked[0].initial_file, "C:\\old.wav");
  EXPECT_EQ(asked[0].flags, 0u);
  EXPECT_EQ(asked[0].owner, WindowContexts::kEditorWindow);
  EXPECT_EQ(m.guiText(2), path);
  host.run(host.blockSize());
  EXPECT_GT(slot(2).state_word, 0);

  // A cancelled dialog must leave the slot's text as it was, not empty it.
  platform::headless::scriptCancel();
  m.mouseDown(20, 12 + 2 * 12 + 3);
  EXPECT_EQ(m.guiText(2), path);
}

#else
TEST_F(Panel, PaintsWithTheRealGdiPlusIntoAPng) {
  Instance& m = openPanel();
  m.setGuiInt(kMaxSamples, 7);
  load(m, 0, file("kick.wav", rampFile(10, 1)));

  platform::Surface surface;
  ASSERT_TRUE(platform::surfaceCreate(surface, 200, 120));
  host.setDrawContextProvider([&](Instance&, const WindowInfo&) { return surface.dc; });
  m.draw();
  // The provider refers to the local surface, so it is removed before the surface is destroyed.
  host.setDrawContextProvider(nullptr);
  // The grid's top line is grey; an empty panel would be black.
  EXPECT_EQ(platform::surfacePixel(surface, 50, 0), 0x808080u);
  int lit = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 100; ++x) lit += platform::surfacePixel(surface, x, y) != 0;
  EXPECT_GT(lit, 50);  // the heading's text
  const std::string png = (folder / "panel.png").string();
  ASSERT_TRUE(platform::surfaceSavePng(surface, png.c_str()));
  platform::surfaceDestroy(surface);
  std::ifstream in(png, std::ios::binary);
  // Zeroed, so a missing or short file fails the comparison. The eight bytes leave no room for a
  // terminator, hence the explicit length below.
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}
#endif

}  // namespace
}  // namespace loader_test
