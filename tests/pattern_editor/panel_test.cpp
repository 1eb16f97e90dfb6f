// The pattern editor through the test host: first-use values and the
// clamps at open and on pin changes, position messages, hover, drag and
// double-click editing with a scripted clock, the popup menu's commands,
// the recorded drawing of a small pattern, several editors in one process,
// and an edit that plays.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "test_folder.h"
#include "testhost/host.h"
#include "testhost/paint.h"

namespace {

using testhost::CallKind;
using testhost::Instance;
using testhost::Side;

enum GuiPin {
  kGridMode = 23, kDisplaySteps, kDisplayRows,
  kTextRed, kTextGreen, kTextBlue, kTextAlpha,
  kBackgroundRed, kBackgroundGreen, kBackgroundBlue, kBackgroundAlpha,
  kGridRed, kGridGreen, kGridBlue, kGridAlpha,
  kNoteRed, kNoteGreen, kNoteBlue, kNoteAlpha,
  kHighlightRed, kHighlightGreen, kHighlightBlue, kHighlightAlpha,
  kShadingRed, kShadingGreen, kShadingBlue, kShadingAlpha,
  kShadingX, kShadingY, kGenRandomPattern, kLeftmostStep,
};

// DSP pins of the audio side.
enum DspPin { kTempo = 8, kGateAdjust = 9, kMidiIn = 11, kMidiOut = 13, kPatternNumber = 14,
              kHighlight = 20, kActive = 21, kIndex = 22 };

constexpr int kCellBytes = 768;

// A pattern text: every cell (1, 26) but the notes given.
struct Note {
  int row, step, velocity_code, gate_code;
};
std::string patternText(const std::vector<Note>& notes = {}) {
  std::string t(kCellBytes, '\0');
  for (int k = 0; k < kCellBytes / 2; ++k) {
    t[2 * k] = 1;
    t[2 * k + 1] = 26;
  }
  for (const Note& n : notes) {
    t[2 * (n.row * 32 + n.step)] = static_cast<char>(n.velocity_code);
    t[2 * (n.row * 32 + n.step) + 1] = static_cast<char>(n.gate_code);
  }
  return t;
}

std::pair<int, int> cellOf(const std::string& text, int row, int step) {
  const size_t k = 2 * (row * 32 + step);
  if (text.size() < k + 2) return {-1, -1};
  return {static_cast<unsigned char>(text[k]), static_cast<unsigned char>(text[k + 1])};
}

int positionMessage(int pattern, int step_byte) {
  return static_cast<int>((static_cast<uint32_t>(pattern) << 24) |
                          (static_cast<uint32_t>(step_byte) << 16) | 0xFFFFu);
}

class Editor : public testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    platform::headless::reset();
    platform::headless::setTickCount(1000000);
#endif
  }

  // An editor on a 320 x 205 panel: 32 columns of 10 pixels, 12 rows of 16.
  Instance& openEditor(const std::string& name = "editor", int width = 320, int height = 205) {
    Instance& m = host.addOpen(library, name);
    m.window().width = width;
    m.window().height = height;
    return m;
  }

  // The centre of a cell of a panel with this grid.
  static void pointAt(Instance& m, int row, int column, int& x, int& y, int steps = 32,
                      int rows = 12) {
    const float cw = static_cast<float>(m.window().width) / steps;
    const float rh = static_cast<float>(m.window().height - 13) / rows;
    x = static_cast<int>((column + 0.5f) * cw);
    y = static_cast<int>(13 + (row + 0.5f) * rh);
  }
  // Moves to the cell and presses the button there; the point it pressed.
  static std::pair<int, int> press(Instance& m, int row, int column) {
    int x, y;
    pointAt(m, row, column, x, y);
    m.mouseMove(x, y);
    m.mouseDown(x, y);
    return {x, y};
  }
  static void click(Instance& m, int row, int column) {
    const auto [x, y] = press(m, row, column);
    m.mouseUp(x, y);
  }

  testhost::Library library{PATTERN_ARPEGGIATOR_LIBRARY};
  testhost::Host host;
};

// ---- opening and pins ----

TEST_F(Editor, FirstOpenWritesTheNineteenFirstUseValues) {
  Instance& m = host.add(library, "editor");
  m.open();
  m.log().clear();
  m.openGui(0);
  const std::pair<int, int> expected[] = {
      {kShadingX, 100},      {kShadingY, 100},       {kBackgroundAlpha, 255}, {kTextAlpha, 255},
      {kGridAlpha, 255},     {kNoteAlpha, 255},      {kHighlightAlpha, 128},  {kTextRed, 255},
      {kTextGreen, 255},     {kTextBlue, 255},       {kGridRed, 128},         {kGridGreen, 128},
      {kGridBlue, 128},      {kHighlightGreen, 255}, {kNoteRed, 255},         {kShadingRed, 85},
      {kShadingAlpha, 255},  {kDisplayRows, 11},     {kGridMode, 3}};
  std::vector<std::pair<int, int>> written;
  for (const auto& call : m.log().requests(Side::Gui, GR_SET_PIN_VALUE))
    if (call.index != kDisplaySteps) written.push_back({call.index, call.value});
  EXPECT_EQ(written, (std::vector<std::pair<int, int>>(std::begin(expected), std::end(expected))));
  EXPECT_EQ(m.guiInt(kDisplaySteps), 32);
  EXPECT_EQ(m.guiInt(kLeftmostStep), 0);
  EXPECT_EQ(m.guiInt(kBackgroundRed), 0);
  EXPECT_EQ(m.areaSize(), std::make_pair(200, 200));
  EXPECT_EQ(m.areaMode(), 1);

  // Eight new patterns of default cells, written back to their pins.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.guiText(i), patternText()) << i;

  // A later open writes none of them.
  m.setGuiInt(kTextRed, 10);
  m.log().clear();
  m.openGui(0);
  EXPECT_EQ(m.log().count(CallKind::Request, Side::Gui, GR_SET_PIN_VALUE), 0);
  EXPECT_EQ(m.guiInt(kTextRed), 10);
}

TEST_F(Editor, StoredStepsLeftmostAndRowsAreClampedAtOpen) {
  struct Case {
    const char* name;
    int steps, leftmost, rows;
    int want_steps, want_leftmost, want_rows;
  };
  const Case cases[] = {
      {"leftmost past the end", 8, 30, 3, 8, 24, 3},
      {"steps above 32", 40, 0, 3, 32, 0, 3},
      {"steps 0 from a new panel", 0, 5, 3, 32, 0, 3},
      {"negative leftmost", 16, -3, 3, 16, 0, 3},
      {"rows above 11", 16, 0, 20, 16, 0, 11},
      {"negative rows", 16, 0, -5, 16, 0, 0},
      // Summed with the steps these would wrap past the int range.
      {"leftmost just short of the int range", 32, 2147483616, 3, 32, 0, 3},
      {"leftmost at the int range", 8, INT_MAX, 3, 8, 24, 3},
  };
  for (const Case& c : cases) {
    Instance& m = host.add(library, c.name);
    m.open();
    m.setGuiInt(kShadingX, 100);  // a panel set up before
    m.setGuiInt(kDisplaySteps, c.steps);
    m.setGuiInt(kLeftmostStep, c.leftmost);
    m.setGuiInt(kDisplayRows, c.rows);
    m.openGui(0);
    EXPECT_EQ(m.guiInt(kDisplaySteps), c.want_steps) << c.name;
    EXPECT_EQ(m.guiInt(kLeftmostStep), c.want_leftmost) << c.name;
    EXPECT_EQ(m.guiInt(kDisplayRows), c.want_rows) << c.name;
    // Every edge of the panel, painted and hovered, stays inside the pattern.
    m.window().width = 100;
    m.window().height = 100;
    for (const auto& [x, y] :
         {std::pair{99, 99}, {100, 100}, {0, 99}, {99, 13}, {-1, 50}, {50, 1000}}) {
      m.mouseMove(x, y);
      m.mouseDown(x, y);
      m.mouseUp(x, y);
    }
    std::string error;
    testhost::paintPanel(m, "", &error);
    EXPECT_TRUE(m.faults().empty()) << c.name;
  }
}

TEST_F(Editor, PinChangesAreClampedByWritingTheClampedValue) {
  Instance& m = openEditor();
  struct Case {
    int pin, value;
    int want_pin, want_value;
  };
  const Case cases[] = {
      {kDisplaySteps, 1, kDisplaySteps, 2},
      {kDisplaySteps, 99, kDisplaySteps, 32},
      {kDisplayRows, 12, kDisplayRows, 11},
      {kDisplayRows, -1, kDisplayRows, 0},
      {kLeftmostStep, -4, kLeftmostStep, 0},
      {kDisplaySteps, 8, kDisplaySteps, 8},
      {kLeftmostStep, 30, kLeftmostStep, 24},
      {kLeftmostStep, 20, kLeftmostStep, 20},
      {kDisplaySteps, 16, kLeftmostStep, 16},  // a wider view pulls the leftmost step back
      {kLeftmostStep, INT_MAX, kLeftmostStep, 16},
      {kDisplaySteps, 32, kLeftmostStep, 0},
      {kLeftmostStep, 2147483616, kLeftmostStep, 0},  // summed with 32 steps, it would wrap
      {kLeftmostStep, INT_MAX, kLeftmostStep, 0},
  };
  for (const Case& c : cases) {
    m.setGuiInt(c.pin, c.value);
    EXPECT_EQ(m.guiInt(c.want_pin), c.want_value) << c.pin << " " << c.value;
  }
  // The grid still starts at step 0: a click edits the step under it.
  click(m, 0, 5);
  EXPECT_EQ(cellOf(m.guiText(0), 0, 5).first, 76);
  EXPECT_TRUE(m.faults().empty());
}

#ifndef _WIN32  // the last pattern is chosen through the scripted menu
// A host that keeps the panel's own writes to itself: widening the view
// past the end still never paints or edits a step beyond the pattern.
TEST_F(Editor, AWiderViewStaysInsideThePatternWhenTheHostDoesNotReportTheClamp) {
  Instance& m = openEditor();
  platform::headless::scriptMenuChoice(207);  // the last pattern, at the end of the panel's memory
  m.mouseDown(10, 5);
  m.mouseUp(10, 5);
  m.setGuiInt(kDisplaySteps, 8);
  m.setGuiInt(kLeftmostStep, 24);
  m.setHandler(Side::Gui, GR_SET_PIN_VALUE, [](Instance&, const testhost::Request&) { return 0; });
  m.setGuiInt(kDisplaySteps, 32);
  m.clearHandlers();
  std::string error;
  testhost::paintPanel(m, "", &error);
  int x, y;
  pointAt(m, 11, 31, x, y);
  m.mouseMove(x, y);
  m.mouseDown(x, y);
  m.mouseUp(x, y);
  testhost::paintPanel(m, "", &error);
  EXPECT_EQ(cellOf(m.guiText(7), 11, 31).first, 76);
  EXPECT_TRUE(m.faults().empty());
}
#endif

TEST_F(Editor, RepaintRequestsAreCoalescedUntilThePaint) {
  Instance& m = openEditor();
  std::string error;
  testhost::paintPanel(m, "", &error);
  const int before = m.repaints();
  for (int v : {1, 2, 3}) m.setGuiInt(kTextRed, v);
  EXPECT_EQ(m.repaints(), before + 1);
  testhost::paintPanel(m, "", &error);
  m.setGuiInt(kTextRed, 4);
  EXPECT_EQ(m.repaints(), before + 2);
}

// ---- editing with the mouse ----

TEST_F(Editor, ClickCreatesANoteAndDragChangesVelocityAndGate) {
  Instance& m = openEditor();
  const auto [x, y] = press(m, 3, 5);
  EXPECT_EQ(cellOf(m.guiText(0), 3, 5), std::make_pair(76, 26));
  EXPECT_EQ(host.mouseCapture(), &m);

  struct Move {
    int dx, dy;
    int velocity_code, gate_code;
  };
  const Move moves[] = {
      {0, -10, 81, 26},    // up 10 pixels: louder by 5
      {7, 0, 76, 29},      // right 7 pixels: longer by 3
      {-3, 3, 74, 24},     // arithmetic shifts round toward minus infinity
      {0, 500, 2, 26},     // down far: the cell never empties
      {0, -500, 101, 26},
      {-500, 0, 76, 1},
      {5000, 0, 76, 112},
  };
  for (const Move& mv : moves) {
    m.mouseMove(x + mv.dx, y + mv.dy);
    EXPECT_EQ(cellOf(m.guiText(0), 3, 5), std::make_pair(mv.velocity_code, mv.gate_code))
        << mv.dx << "," << mv.dy;
  }
  m.mouseUp(x, y);
  EXPECT_EQ(host.mouseCapture(), nullptr);
  m.mouseMove(x + 50, y);  // no drag any more: only the hover moves
  EXPECT_EQ(cellOf(m.guiText(0), 3, 5), std::make_pair(76, 112));
}

TEST_F(Editor, AMouseUpAfterALostCaptureEndsTheDrag) {
  Instance& m = openEditor();
  const auto [x, y] = press(m, 0, 0);
  m.setHandler(Side::Gui, GR_MOUSE_CAPTURED, [](Instance&, const testhost::Request&) { return 0; });
  m.mouseUp(x, y);
  m.clearHandlers();
  m.mouseMove(x, y - 40);
  EXPECT_EQ(cellOf(m.guiText(0), 0, 0), std::make_pair(76, 26));
}

TEST_F(Editor, HoverAtOrBeyondThePanelEdgeAndOnTinyPanelsHasNoCell) {
  Instance& m = openEditor();
  struct Case {
    const char* name;
    int width, height, x, y;
  };
  const Case cases[] = {
      {"right edge", 320, 205, 320, 100},  {"bottom edge", 320, 205, 100, 205},
      {"far beyond", 320, 205, 100000, 100000}, {"left of the panel", 320, 205, -1, 100},
      {"zero wide", 0, 205, 0, 100},       {"no taller than the header", 320, 12, 10, 12},
      {"header and one pixel", 320, 13, 10, 12},
  };
  for (const Case& c : cases) {
    m.window().width = c.width;
    m.window().height = c.height;
    m.mouseMove(c.x, c.y);
    m.mouseDown(c.x, c.y);
    m.mouseUp(c.x, c.y);
    EXPECT_EQ(m.guiText(0), patternText()) << c.name;
    std::string error;
    testhost::paintPanel(m, "", &error);
  }
  EXPECT_TRUE(m.faults().empty());
}

TEST_F(Editor, APositionMessageForAnotherPatternEndsTheDrag) {
  Instance& m = openEditor();
  const auto [x, y] = press(m, 1, 1);
  m.guiCommand(GC_DSP_MESSAGE, 0, positionMessage(2, 0xFF));
  m.mouseMove(x, y - 40);
  EXPECT_EQ(cellOf(m.guiText(0), 1, 1), std::make_pair(76, 26));
  EXPECT_EQ(m.guiText(2), patternText());
}

TEST_F(Editor, PositionMessagesThatNameNoPatternOrNoPositionAreIgnored) {
  Instance& m = openEditor();
  const int repaints = m.repaints();
  m.guiCommand(GC_DSP_MESSAGE, 0, positionMessage(8, 3));     // pattern above 7
  m.guiCommand(GC_DSP_MESSAGE, 0, positionMessage(255, 3));
  m.guiCommand(GC_DSP_MESSAGE, 0, 0x02030000);                 // low 16 bits not 0xFFFF
  EXPECT_EQ(m.repaints(), repaints);
  // Still editing pattern 1.
  click(m, 0, 0);
  EXPECT_EQ(cellOf(m.guiText(0), 0, 0), std::make_pair(76, 26));
}

#ifndef _WIN32
TEST_F(Editor, ASecondClickWithin250msOfGrabbingANoteDeletesIt) {
  Instance& m = openEditor();
  using platform::headless::setTickCount;
  struct Click {
    uint32_t at_ms;
    int want_velocity_code;  // after the click
  };
  // An empty cell's click creates a note but is no first click; a grab is.
  const Click clicks[] = {{1000, 76}, {1100, 76}, {1349, 1}, {1400, 76}, {1500, 76}, {1750, 76},
                          {1999, 1}};
  for (const Click& c : clicks) {
    setTickCount(c.at_ms);
    click(m, 2, 2);
    EXPECT_EQ(cellOf(m.guiText(0), 2, 2).first, c.want_velocity_code) << c.at_ms;
  }
  // A deleted note keeps its gate code.
  EXPECT_EQ(cellOf(m.guiText(0), 2, 2).second, 26);
}

TEST_F(Editor, AFirstClickSoonAfterStartUpIsNoDoubleClick) {
  platform::headless::setTickCount(100);
  Instance& m = openEditor();
  m.setGuiText(0, patternText({{0, 0, 60, 30}}));
  click(m, 0, 0);
  EXPECT_EQ(cellOf(m.guiText(0), 0, 0), std::make_pair(60, 30));
}

TEST_F(Editor, TheScrollStripCentresItsThumbOnTheMouse) {
  Instance& m = openEditor();
  m.setGuiInt(kDisplaySteps, 8);
  const int x0 = 320 - 68;
  struct Case {
    int x;
    int leftmost;
  };
  // trunc((x - x0 - 8) / 2), held to 0..24 by the pin's clamp.
  const Case cases[] = {{x0 + 8, 0}, {x0 + 20, 6},  {x0 + 9, 0},
                        {x0, 0},     {x0 + 63, 24}, {x0 + 50, 21}};
  for (const Case& c : cases) {
    m.mouseDown(c.x, 5);
    m.mouseUp(c.x, 5);
    EXPECT_EQ(m.guiInt(kLeftmostStep), c.leftmost) << c.x;
  }
  // A drag follows the mouse while it stays on the strip.
  m.mouseDown(x0 + 8, 5);
  m.mouseMove(x0 + 28, 5);
  EXPECT_EQ(m.guiInt(kLeftmostStep), 10);
  m.mouseMove(x0 + 40, 20);  // below the header: ignored
  EXPECT_EQ(m.guiInt(kLeftmostStep), 10);
  m.mouseUp(x0 + 40, 20);
  EXPECT_EQ(host.mouseCapture(), nullptr);
  // Clicks now edit step leftmost + column.
  click(m, 0, 0);
  EXPECT_EQ(cellOf(m.guiText(0), 0, 10).first, 76);
}

// ---- the popup menu ----

class EditorMenu : public Editor {
 protected:
  // Clicks the header left of the scroll strip with these menu answers.
  void choose(Instance& m, std::initializer_list<int> ids) {
    for (int id : ids) platform::headless::scriptMenuChoice(id);
    m.mouseDown(10, 5);
    m.mouseUp(10, 5);
  }
  static size_t shown() { return platform::headless::trackedMenus().size(); }
};

TEST_F(EditorMenu, OpensAtTheScreenPointOwnedByTheEditorWindow) {
  Instance& m = openEditor();
  choose(m, {});
  ASSERT_EQ(shown(), 1u);
  const auto& t = platform::headless::trackedMenus()[0];
  EXPECT_EQ(t.x, 10 + host.contexts().screenDx());
  EXPECT_EQ(t.y, 5 + host.contexts().screenDy());
  EXPECT_EQ(t.owner, testhost::WindowContexts::kEditorWindow);
  EXPECT_EQ(t.flags, 0x180u);
  const auto* shown_menu = platform::headless::findMenu(t.menu);
  ASSERT_NE(shown_menu, nullptr);
  EXPECT_TRUE(shown_menu->destroyed);
}

TEST_F(EditorMenu, NoWindowUpTheContextChainShowsNoMenu) {
  Instance& m = openEditor();
  host.contexts().clear();
  choose(m, {3000});
  EXPECT_EQ(shown(), 0u);
}

TEST_F(EditorMenu, RepeatableCommandsShowTheMenuAgainOthersDoNot) {
  Instance& m = openEditor();
  struct Case {
    const char* name;
    int id;
    size_t shown;  // the menu answers 0 the second time
  };
  const Case cases[] = {{"Edit Pattern", 203, 1}, {"Clear", 199, 1},
                        {"Close", -1, 1},         {"Default Velocity", 520, 2},
                        {"Copy from", 1001, 2},   {"Left shift", 4100, 2},
                        {"Note Red", 5010, 2}};
  for (const Case& c : cases) {
    platform::headless::reset();
    choose(m, {c.id});
    EXPECT_EQ(shown(), c.shown) << c.name;
  }
}

TEST_F(EditorMenu, AMenuClosedWithoutAChoiceKeepsTheNextClickFromEditing) {
  Instance& m = openEditor();
  int x, y;
  pointAt(m, 4, 4, x, y);
  m.mouseMove(x, y);
  choose(m, {});  // the menu closes without a choice
  m.mouseDown(x, y);
  m.mouseUp(x, y);
  EXPECT_EQ(m.guiText(0), patternText());
  // Moving to another cell clears the guard.
  pointAt(m, 4, 5, x, y);
  m.mouseMove(x, y);
  m.mouseDown(x, y);
  m.mouseUp(x, y);
  EXPECT_EQ(cellOf(m.guiText(0), 4, 5).first, 76);
  // "Close" does not set it.
  choose(m, {-1});
  pointAt(m, 4, 6, x, y);
  m.mouseMove(x, y);
  choose(m, {-1});
  m.mouseDown(x, y);
  m.mouseUp(x, y);
  EXPECT_EQ(cellOf(m.guiText(0), 4, 6).first, 76);
}

TEST_F(EditorMenu, NoteColourItemsWriteTheComponentAndAThirdOfItAsShading) {
  Instance& m = openEditor();
  struct Case {
    int id;
    int pin, value, shading_pin, shading;
  };
  const Case cases[] = {{5020, kNoteRed, 255, kShadingRed, 85},
                        {5000, kNoteRed, 0, kShadingRed, 0},
                        {5110, kNoteGreen, 127, kShadingGreen, 42},
                        {5201, kNoteBlue, 12, kShadingBlue, 4}};
  for (const Case& c : cases) {
    choose(m, {c.id});
    EXPECT_EQ(m.guiInt(c.pin), c.value) << c.id;
    EXPECT_EQ(m.guiInt(c.shading_pin), c.shading) << c.id;
  }
}

TEST_F(EditorMenu, DefaultsAndPatternCommandsWorkOnTheDisplayedPattern) {
  Instance& m = openEditor();
  m.setGuiText(1, patternText({{0, 3, 40, 36}}));
  // Pattern 3 is shown; copy pattern 2 into it and repeat it over the row.
  choose(m, {202});
  choose(m, {1001, 180});
  EXPECT_EQ(cellOf(m.guiText(2), 0, 3), std::make_pair(40, 36));
  EXPECT_EQ(cellOf(m.guiText(2), 0, 11), std::make_pair(40, 36));
  EXPECT_EQ(cellOf(m.guiText(2), 0, 27), std::make_pair(40, 36));
  EXPECT_EQ(m.guiText(1), patternText({{0, 3, 40, 36}}));

  // New notes take the chosen defaults: velocity item 50 and gate item "100".
  choose(m, {549, 735});
  click(m, 5, 0);
  EXPECT_EQ(cellOf(m.guiText(2), 5, 0), std::make_pair(51, 36));

  choose(m, {199});
  EXPECT_EQ(m.guiText(2), std::string(768, '\x01'));
}

TEST_F(EditorMenu, SaveAndLoadGoThroughTheDialogsAndTheMenuOpensAgain) {
  TestFolder folder("pattern_editor_");
  const std::string path = (folder.path() / "riff").string();
  Instance& m = openEditor();
  click(m, 2, 7);
  // Saved without a '.': the dialog's name gets ".Apt"; the menu shows again.
  platform::headless::scriptFileAnswer(path);
  choose(m, {3000});
  EXPECT_EQ(shown(), 2u);
  EXPECT_EQ(std::filesystem::file_size(path + ".Apt"), 772u);
  // Loaded into pattern 5, which the audio side then has as its text.
  choose(m, {204});
  platform::headless::scriptFileAnswer(path + ".Apt");
  choose(m, {2000});
  EXPECT_EQ(m.guiText(4), m.guiText(0));
  EXPECT_EQ(cellOf(m.guiText(4), 2, 7), std::make_pair(76, 26));
  // A cancelled dialog changes nothing.
  choose(m, {199});
  platform::headless::scriptCancel();
  choose(m, {2000});
  EXPECT_EQ(m.guiText(4), std::string(768, '\x01'));
}

TEST_F(EditorMenu, TheTitleAndTicksFollowTheSettings) {
  Instance& m = openEditor();
  choose(m, {202});
  choose(m, {281});
  platform::headless::reset();
  choose(m, {});
  const auto& menus = platform::headless::menus();
  const auto& main = menus.back();
  EXPECT_EQ(main.items[0].text, "Edit Pattern ( 3): ");
  const auto* display =
      platform::headless::findMenu(reinterpret_cast<platform::MenuHandle>(main.items[12].id));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->items[1].flags & platform::kMenuChecked, platform::kMenuChecked);
}

TEST_F(EditorMenu, GenRandomPatternAlternatesRulesOnRisingValues) {
  Instance& m = openEditor();
  m.setGuiFloat(kGenRandomPattern, 0.4f);  // not above 0.5: nothing
  EXPECT_EQ(m.guiText(0), patternText());
  m.setGuiFloat(kGenRandomPattern, 1.0f);
  const std::string first = m.guiText(0);
  EXPECT_NE(first, patternText());
  for (int k = 0; k < 384; ++k) {
    const auto cell = cellOf(first, k / 32, k % 32);
    if (cell.first != 1) {
      EXPECT_EQ(cell, std::make_pair(76, 26));
    }
  }
  m.setGuiFloat(kGenRandomPattern, 0.0f);
  m.setGuiFloat(kGenRandomPattern, 0.75f);
  EXPECT_NE(m.guiText(0), first);
}

// ---- painting ----

class EditorPaint : public Editor {
 protected:
  std::vector<platform::headless::DrawOp> paint(Instance& m) {
    platform::headless::clearDrawOps();
    std::string error;
    testhost::paintPanel(m, "", &error);
    // Every call took live objects of the right kind.
    for (const auto& op : platform::headless::drawOps()) EXPECT_TRUE(op.ok) << op.name;
    return platform::headless::drawOps();
  }
  // 4 steps of 32 pixels, 2 rows of 24: a panel of 128 x 61.
  Instance& smallPattern() {
    Instance& m = openEditor("small", 128, 61);
    m.setGuiInt(kDisplaySteps, 4);
    m.setGuiInt(kDisplayRows, 1);
    m.setGuiText(0, patternText({{0, 0, 51, 36}, {1, 2, 101, 26}}));
    return m;
  }
};

struct Fill {
  std::vector<double> rect;
  std::vector<uint32_t> colours;
  bool operator==(const Fill&) const = default;
};

std::vector<Fill> fillsOf(const std::vector<platform::headless::DrawOp>& ops) {
  std::vector<Fill> fills;
  for (const auto& op : ops)
    if (op.name == "GdipFillRectangleI")
      fills.push_back({{op.numbers.begin(), op.numbers.end()}, op.colours});
  return fills;
}

std::vector<std::vector<double>> linesOf(const std::vector<platform::headless::DrawOp>& ops) {
  std::vector<std::vector<double>> lines;
  for (const auto& op : ops)
    if (op.name == "GdipDrawLineI") lines.push_back(op.numbers);
  return lines;
}

TEST_F(EditorPaint, GateVelocityModeDrawsBarsAsLongAsTheirGates) {
  Instance& m = smallPattern();
  m.setGuiInt(kGridMode, 0);
  const auto ops = paint(m);
  const uint32_t black = 0xFF000000u, thumb = 0xFF00B400u, dark_red = 0xFF550000u;
  // Background, scroll thumb (x0 = 60, 4 of 32 steps), then the two bars:
  // velocity 50 % of red at 100 % of a column, velocity 100 % at 50 %.
  const std::vector<Fill> expected = {
      {{0, 0, 128, 61}, {black}},
      {{60, 2, 9, 9}, {thumb}},
      {{1, 12, 32, 24}, {0xFF7F0000u, dark_red}},
      {{65, 36, 16, 24}, {0xFFFF0000u, dark_red}},
  };
  EXPECT_EQ(fillsOf(ops), expected);
  const auto lines = linesOf(ops);
  ASSERT_EQ(lines.size(), 9u);  // the strip's frame and ticks, then one end line per bar
  EXPECT_EQ(lines[7], (std::vector<double>{32, 12, 32, 35}));
  EXPECT_EQ(lines[8], (std::vector<double>{80, 36, 80, 59}));
  EXPECT_TRUE(platform::headless::liveDrawObjects().size() <= 2u);
}

TEST_F(EditorPaint, BoxModeFillsWholeCellsAndTheHighlightedStepTakesTheHighlight) {
  Instance& m = smallPattern();
  m.setGuiInt(kGridMode, 0);
  // Box mode from the menu, then the audio side plays step 2 with Note highlighting.
  platform::headless::scriptMenuChoice(281);
  m.mouseDown(10, 5);
  m.guiCommand(GC_DSP_MESSAGE, 0, positionMessage(0, 2 + 128));
  const auto fills = fillsOf(paint(m));
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[2], (Fill{{0, 12, 33, 24}, {0xFFFF0000u, 0xFF550000u}}));
  EXPECT_EQ(fills[3], (Fill{{64, 36, 33, 24}, {0x8000FF00u, 0x8000FF00u}}));

  // Bar highlighting fills the column instead.
  m.guiCommand(GC_DSP_MESSAGE, 0, positionMessage(0, 1));
  const auto bar = fillsOf(paint(m));
  ASSERT_EQ(bar.size(), 5u);
  EXPECT_EQ(bar[3], (Fill{{32, 12, 33, 49}, {0x8000FF00u}}));  // column 1, between the cells
}

TEST_F(EditorPaint, NoteHighlightMarksThePlayedStepWhereverItsColumnIs) {
  Instance& m = openEditor("scrolled", 128, 61);
  m.setGuiInt(kDisplaySteps, 4);
  m.setGuiInt(kDisplayRows, 1);
  m.setGuiInt(kLeftmostStep, 8);
  m.setGuiInt(kGridMode, 0);
  m.setGuiText(0, patternText({{0, 10, 51, 36}, {1, 10, 51, 36}, {0, 2, 51, 36}}));
  m.guiCommand(GC_DSP_MESSAGE, 0, positionMessage(0, 10 + 128));
  const auto fills = fillsOf(paint(m));
  // Step 2 is off screen; step 10 is screen column 2, both rows highlighted.
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[2], (Fill{{65, 12, 32, 24}, {0x8000FF00u, 0x8000FF00u}}));
  EXPECT_EQ(fills[3], (Fill{{65, 36, 32, 24}, {0x8000FF00u, 0x8000FF00u}}));
}

TEST_F(EditorPaint, HoverTextNamesTheCellAndItsCodes) {
  Instance& m = smallPattern();
  m.mouseMove(10, 20);
  std::vector<std::string> texts;
  for (const auto& op : paint(m))
    if (op.name == "GdipDrawString") texts.push_back(op.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Pat # 1 Step # 1 Note # 1   Vel: 50 Gate: 100"}));
  m.mouseMove(40, 20);
  texts.clear();
  for (const auto& op : paint(m))
    if (op.name == "GdipDrawString") texts.push_back(op.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Pat # 1 Step # 2 Note # 1  "}));
}

TEST_F(EditorPaint, HVGridDrawsRowLinesAndBarLinesEveryEightSteps) {
  Instance& m = smallPattern();  // grid mode HV from first use
  const auto lines = linesOf(paint(m));
  // After the strip's 7 and the 2 end lines: rows at 60, 36, 12; columns at
  // 0 (with 8-step bar lines at -1 and 1), 32, 64, 96; the right edge.
  const std::vector<std::vector<double>> grid = {
      {0, 60, 128, 60}, {0, 36, 128, 36}, {0, 12, 128, 12},
      {0, 12, 0, 61},   {-1, 12, -1, 61}, {1, 12, 1, 61},
      {32, 12, 32, 61}, {64, 12, 64, 61}, {96, 12, 96, 61}, {127, 12, 127, 61}};
  ASSERT_EQ(lines.size(), 9u + grid.size());
  EXPECT_EQ(std::vector<std::vector<double>>(lines.begin() + 9, lines.end()), grid);
}

TEST_F(EditorPaint, ALongGateReachesAcrossTheWholePanel) {
  Instance& m = openEditor("long", 320, 205);
  m.setGuiInt(kDisplaySteps, 16);
  m.setGuiText(0, patternText({{0, 0, 101, 112}}));
  const auto fills = fillsOf(paint(m));
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[2].rect[2], 320.0);  // 1600 % of a 20-pixel column
}

// Tall rows, wide columns and long gates make the huge shading vectors:
// every mode, the highlight and the dragged cell still paint.
TEST_F(EditorPaint, HugeShadingOnLargeCellsPaints) {
  Instance& m = openEditor("large", 320, 205);
  m.setGuiInt(kDisplaySteps, 2);
  m.setGuiInt(kDisplayRows, 0);
  m.setGuiText(0, patternText({{0, 0, 101, 112}, {0, 1, 51, 80}}));
  m.guiCommand(GC_DSP_MESSAGE, 0, positionMessage(0, 1 + 128));
  for (int value : {INT32_MAX, INT32_MIN}) {
    m.setGuiInt(kShadingX, value);
    m.setGuiInt(kShadingY, value);
    for (int mode : {280, 281}) {
      platform::headless::scriptMenuChoice(mode);
      m.mouseDown(10, 5);
      m.mouseUp(10, 5);
      for (int grid : {3, 4}) {
        m.setGuiInt(kGridMode, grid);
        paint(m);
      }
    }
    m.mouseMove(10, 100);
    m.mouseDown(10, 100);
    paint(m);
    m.mouseUp(10, 100);
  }
  EXPECT_TRUE(m.faults().empty());
}

TEST_F(EditorPaint, ExtremePinValuesAndPointsDrawAndEditWithinRange) {
  Instance& m = smallPattern();
  for (int pin : {kShadingX, kShadingY, kNoteRed, kNoteGreen, kGridMode}) m.setGuiInt(pin, INT32_MAX);
  paint(m);
  for (int pin : {kShadingX, kShadingY, kNoteRed, kNoteBlue}) m.setGuiInt(pin, INT32_MIN);
  paint(m);
  // A drag to the ends of the coordinate range holds the codes at their limits.
  m.mouseMove(10, 20);
  m.mouseDown(10, 20);
  m.mouseMove(INT32_MAX, INT32_MIN);
  EXPECT_EQ(cellOf(m.guiText(0), 0, 0), std::make_pair(101, 112));
  m.mouseMove(INT32_MIN, INT32_MAX);
  EXPECT_EQ(cellOf(m.guiText(0), 0, 0), std::make_pair(2, 1));
  paint(m);
  EXPECT_TRUE(m.faults().empty());
}

TEST_F(EditorPaint, TheDraggedCellIsDrawnLastTowardsOpaqueShading) {
  Instance& m = smallPattern();
  m.setGuiInt(kGridMode, 0);
  m.setGuiInt(kShadingAlpha, 0);
  m.mouseMove(10, 20);
  m.mouseDown(10, 20);
  const auto fills = fillsOf(paint(m));
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[2], (Fill{{65, 36, 16, 24}, {0xFFFF0000u, 0x00550000u}}));
  // gw = trunc(100 % of 32 + 1) = 33, from the column's left edge.
  EXPECT_EQ(fills[3], (Fill{{0, 12, 33, 24}, {0xFF7F0000u, 0xFF550000u}}));
}
#endif

// ---- several editors in one process ----

TEST_F(Editor, SeveralEditorsKeepTheirOwnPatternsWhicheverSideCloses) {
  Instance& a = openEditor("a");
  Instance& b = openEditor("b");
  click(a, 0, 0);
  click(b, 1, 1);
  EXPECT_EQ(a.guiText(0), patternText({{0, 0, 76, 26}}));
  EXPECT_EQ(b.guiText(0), patternText({{1, 1, 76, 26}}));

  for (const auto order : {testhost::CloseOrder::GuiFirst, testhost::CloseOrder::AudioFirst}) {
    Instance& next = openEditor(order == testhost::CloseOrder::GuiFirst ? "c" : "d");
    Instance& going = order == testhost::CloseOrder::GuiFirst ? a : b;
    EXPECT_TRUE(host.close(going, order).faults.empty());
    // The generator all panels share keeps running for the ones left.
    next.setGuiFloat(kGenRandomPattern, 1.0f);
    EXPECT_NE(next.guiText(0), patternText());
    click(next, 11, 31);
    EXPECT_NE(cellOf(next.guiText(0), 11, 31).first, 0);
  }
}

// ---- an edit reaches the audio side and plays ----

TEST_F(Editor, AClickedNotePlaysAtItsStep) {
  Instance& m = openEditor();
  m.setInt(kPatternNumber, 0);
  m.setInt(kActive, 1);
  m.setAudio(kTempo, 12.0f);
  m.setAudio(kGateAdjust, 10.0f);
  host.run(64);
  m.sendMidi(kMidiIn, host.clock(), 0x90 | (60 << 8) | (100 << 16));
  host.run(64);
  click(m, 0, 3);
  host.run(64);
  m.clearOutputs();
  m.setInt(kIndex, 3);
  host.run(64);
  ASSERT_FALSE(m.midiOutputs().empty());
  EXPECT_EQ(m.midiOutputs()[0].message & 0xFFFF, 0x90 | (60 << 8));
  EXPECT_EQ((m.midiOutputs()[0].message >> 16) & 0x7F, 95);  // velocity code 76
}

}  // namespace
