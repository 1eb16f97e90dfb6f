#include "arp_panel.h"

#include <cstdio>
#include <cstring>

#include "common/paint.h"
#include "platform/gdip.h"

namespace pattern_arpeggiator {
namespace {

using platform::GpStatus;

// A colour's four pins follow its first.
constexpr int kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3;

constexpr int kScrollStripFromRight = 68;  // the strip is 64 pixels, ending 4 from the edge
constexpr int kScrollStripEndFromRight = 4;
constexpr uint32_t kDoubleClickMs = 250;
constexpr uint32_t kScrollThumbArgb = 0xFF00B400u;
constexpr int kMinVelocityCode = 2, kMaxVelocityCode = 101;
constexpr int kMinGateCode = kGateCodeMin, kMaxGateCode = kGateCodeCount;
constexpr int kMinDisplaySteps = 2;
constexpr int kMaxRowsIndex = kRows - 1;
constexpr int kMinGateWidth = 3;  // pixels, so the shortest gate stays visible

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Float coordinates become pixels by truncation toward zero; anything out
// of the int range (a huge shading percentage, a huge panel) is held at its
// edge instead of being undefined.
int toPixel(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(v);
}

int clampToInt(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

// The scroll strip's thumb, always opaque green.
PinColour thumbColour() {
  PinColour c;
  c.argb = kScrollThumbArgb;
  return c;
}

// A cell's fill: from its colour at the top left towards the shading colour,
// mirrored every shading vector (dx, dy), so a cell reads as lit from one
// corner. A huge shading percentage holds the vector's end at the int range.
void fillShaded(platform::GpGraphics g, int x, int y, int w, int h, int dx, int dy,
                uint32_t from_argb, uint32_t to_argb) {
  const platform::Point from{x, y};
  const platform::Point to{clampToInt(int64_t{x} + dx), clampToInt(int64_t{y} + dy)};
  paint::Brush brush;
  platform::gdipCreateLineBrushI(&from, &to, from_argb, to_argb, platform::WrapModeTileFlipX,
                                 brush.out());
  platform::gdipFillRectangleI(g, brush.get(), x, y, w, h);
}

int offsetOf(int row, int column) { return (row * kSteps + column) * 2; }

// A gate bar's width, never below the narrowest that stays visible.
int gateWidth(float column_width, uint8_t gate_code, double extra) {
  const int gw = toPixel(gatePercent(gate_code) * column_width * 0.01 + extra);
  return gw < kMinGateWidth ? kMinGateWidth : gw;
}

}  // namespace

GuiModule::GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {
}

// ---- opening, pins and messages ----

void GuiModule::guiOpen(bool flag) {
  SEGUI_base::guiOpen(flag);
  pin_report_guard_ = true;
  gen_count_ = 0;
  seedPatternRandomOnce();

  // A panel never set up: black background, white text, a grey HV grid,
  // a half-transparent green highlight, red notes shaded to dark red.
  if (readPin(kShadingX) == 0 && readPin(kShadingY) == 0) {
    static constexpr int kFirstUse[][2] = {
        {kShadingX, 100},               {kShadingY, 100},
        {kBackgroundRed + kAlpha, 255}, {kTextRed + kAlpha, 255},
        {kGridRed + kAlpha, 255},       {kNoteRed + kAlpha, 255},
        {kHighlightRed + kAlpha, 128},  {kTextRed, 255},
        {kTextRed + kGreen, 255},       {kTextRed + kBlue, 255},
        {kGridRed, 128},                {kGridRed + kGreen, 128},
        {kGridRed + kBlue, 128},        {kHighlightRed + kGreen, 255},
        {kNoteRed, 255},                {kShadingRed, 85},
        {kShadingRed + kAlpha, 255},    {kDisplayRows, 11},
        {kGridMode, 3}};
    for (const auto& [pin, value] : kFirstUse) writePin(pin, value);
  }

  // Stored values get the clamps a pin change applies, so drawing and clicks
  // never index outside the pattern. The guard is set: store them here.
  // Limits are compared unsummed: a stored step may be near the int range.
  grid_mode_ = readPin(kGridMode);
  int steps = readPin(kDisplaySteps);
  if (steps < 1 || steps > kSteps) {
    steps = kSteps;
    writePin(kDisplaySteps, steps);
  }
  display_steps_ = steps;
  int leftmost = readPin(kLeftmostStep);
  if (leftmost < 0 || leftmost > kSteps - steps) {
    leftmost = leftmost < 0 ? 0 : kSteps - steps;
    writePin(kLeftmostStep, leftmost);
  }
  leftmost_step_ = leftmost;
  step_width_fraction_ = static_cast<float>(steps) * 0.03125f;
  const int rows = readPin(kDisplayRows);
  if (rows < 0 || rows > kMaxRowsIndex) writePin(kDisplayRows, clampInt(rows, 0, kMaxRowsIndex));
  row_count_ = clampInt(rows, 0, kMaxRowsIndex) + 1;

  readColourPins();
  pin_report_guard_ = false;
  for (int i = 0; i < kPatternCount; ++i) readPattern(i);
}

// The six colours, each four pins from its red. Components are kept as the
// pins hold them, so that -1 turns a colour off; alphas, and the shading
// components, count with their low 8 bits.
struct ColourGroup {
  int first_pin;
  PinColour GuiModule::*colour;
  bool may_be_off;
  bool low_bits;
};

bool GuiModule::storeColourPin(int pin, int value) {
  static constexpr ColourGroup kGroups[] = {
      {kTextRed, &GuiModule::text_, false, false},
      {kBackgroundRed, &GuiModule::background_, true, false},
      {kGridRed, &GuiModule::grid_, true, false},
      {kNoteRed, &GuiModule::note_, false, false},
      {kHighlightRed, &GuiModule::highlight_, true, false},
      {kShadingRed, &GuiModule::shading_, false, true},
  };
  for (const ColourGroup& group : kGroups) {
    if (pin < group.first_pin || pin > group.first_pin + kAlpha) continue;
    PinColour& c = this->*group.colour;
    const int component = pin - group.first_pin;
    const int32_t stored = component == kAlpha || group.low_bits ? value & 0xFF : value;
    static constexpr int32_t PinColour::*kComponents[] = {&PinColour::red, &PinColour::green,
                                                           &PinColour::blue, &PinColour::alpha};
    c.*kComponents[component] = stored;
    c.recompute(group.may_be_off);
    if (&c == &note_) {
      note_colour_index_[0] = noteColourIndex(note_.red);
      note_colour_index_[1] = noteColourIndex(note_.green);
      note_colour_index_[2] = noteColourIndex(note_.blue);
    }
    return true;
  }
  return false;
}

void GuiModule::readColourPins() {
  for (int pin = kTextRed; pin <= kShadingRed + kAlpha; ++pin) storeColourPin(pin, readPin(pin));
  shading_x_ = readPin(kShadingX);
  shading_y_ = readPin(kShadingY);
}

void GuiModule::requestRepaint() {
  repaints_.request(*this);
}

void GuiModule::dspMessage(int value, int, void*) {
  if (value == -1) {  // the audio side has opened
    display_mode_ = 0;
    return;
  }
  if ((value & 0xFFFF) != 0xFFFF) return;
  const int pattern = (value >> 24) & 0xFF;
  if (pattern >= kPatternCount) return;  // no pattern of ours
  if (pattern != displayed_pattern_) {
    displayed_pattern_ = pattern;
    // The cell being dragged belongs to the pattern that went away.
    if (mouse_down_) {
      drag_active_ = scroll_drag_active_ = false;
      mouse_down_ = false;
    }
    hover_offset_ = hover_.row < 0 || hover_.column < 0 ? -1 : offsetOf(hover_.row, hover_.column);
  }
  const int step_byte = (value >> 16) & 0xFF;
  highlight_step_ = step_byte == 0xFF ? -1 : step_byte & 0x7F;
  highlight_by_note_ = step_byte & 0x80;
  requestRepaint();
}

void GuiModule::takeDisplaySteps(int steps) {
  display_steps_ = steps;
  step_width_fraction_ = static_cast<float>(steps) * 0.03125f;
}

void GuiModule::guiPinChanged(GuiPinHandle* pin) {
  if (pin_report_guard_) return;
  // Clamps write the clamped value; the host's report of that write stores it.
  const int p = pin->index;
  if (p >= kPatternText0 && p < kPatternText0 + kPatternCount) {
    readPattern(p);
    if (p == displayed_pattern_) requestRepaint();
    return;
  }
  const int value = pin->readInt();
  switch (p) {
    case kGridMode:
      grid_mode_ = value;
      break;
    case kDisplaySteps:
      if (value < kMinDisplaySteps || value > kSteps) {
        writePin(kDisplaySteps, clampInt(value, kMinDisplaySteps, kSteps));
        return;
      }
      takeDisplaySteps(value);
      if (leftmost_step_ > kSteps - value) {
        // Held inside the pattern even before the report of the write arrives.
        leftmost_step_ = kSteps - value;
        writePin(kLeftmostStep, leftmost_step_);
        return;
      }
      break;
    case kDisplayRows:
      // Held inside the pattern even before the report of the clamp arrives.
      row_count_ = clampInt(value, 0, kMaxRowsIndex) + 1;
      if (value < 0 || value > kMaxRowsIndex) {
        writePin(kDisplayRows, row_count_ - 1);
        return;
      }
      break;
    case kShadingX: shading_x_ = value; break;
    case kShadingY: shading_y_ = value; break;
    case kGenRandomPattern: generateOnTrigger(); break;
    case kLeftmostStep:
      if (value < 0 || value > kSteps - display_steps_) {
        writePin(kLeftmostStep, value < 0 ? 0 : kSteps - display_steps_);
        return;
      }
      leftmost_step_ = value;
      break;
    default:
      storeColourPin(p, value);
      break;
  }
  requestRepaint();
}

// ---- patterns ----

void GuiModule::readPattern(int index) {
  const std::string text = guiPinAt(kPatternText0 + index)->readText();
  decodePatternText(patterns_.pattern(index), text.c_str());
  // A new instance: the pin and the audio side get the default pattern too.
  if (text.empty()) sendPattern(index);
}

void GuiModule::sendPattern(int index) {
  pin_report_guard_ = true;
  guiPinAt(kPatternText0 + index)->writeText(patterns_.text(index));
  pin_report_guard_ = false;
}

// ---- mouse ----

GuiModule::Grid GuiModule::gridOf(const WindowInfo* wi) const {
  Grid g;
  g.width = wi->width;
  g.height = wi->height;
  g.column_width = static_cast<float>(g.width) / static_cast<float>(display_steps_);
  g.row_height = static_cast<float>(g.height - kHeaderHeight - 1) / static_cast<float>(row_count_);
  return g;
}

GuiModule::Cell GuiModule::cellAt(const Grid& g, Point point) const {
  // A panel with no room for cells, or a point outside it, has no cell.
  if (!(g.column_width > 0.0f) || !(g.row_height > 0.0f)) return kNoCell;
  if (point.x < 0 || point.x >= g.width || point.y >= g.height) return kNoCell;
  const int column =
      toPixel(static_cast<float>(point.x) / g.column_width + static_cast<float>(leftmost_step_));
  const int row = toPixel(static_cast<float>(point.y - kHeaderHeight - 1) / g.row_height);
  if (column < 0 || column >= kSteps || row < 0 || row >= row_count_) return kNoCell;
  return {column, row};
}

bool GuiModule::onScrollStrip(const Grid& g, Point point) const {
  const int x0 = g.width - kScrollStripFromRight;
  return point.y < kHeaderHeight && point.x >= x0 && point.x < g.width - kScrollStripEndFromRight;
}

void GuiModule::scrollTo(const Grid& g, int x) {
  // The thumb is centred on the mouse; the report of the write clamps it.
  const int64_t from_strip = int64_t{x} - (g.width - kScrollStripFromRight) - display_steps_;
  writePin(kLeftmostStep, clampToInt(from_strip / 2));
}

void GuiModule::setHover(Cell cell) {
  hover_ = cell;
  hover_offset_ = cell.row < 0 || cell.column < 0 ? -1 : offsetOf(cell.row, cell.column);
}

void GuiModule::mouseMove(WindowInfo* wi, int, Point point) {
  const Grid g = gridOf(wi);
  if (scroll_drag_active_) {
    if (point.y > 0 && point.y < kHeaderHeight && point.x >= g.width - kScrollStripFromRight &&
        point.x < g.width - kScrollStripEndFromRight)
      scrollTo(g, point.x);
    return;
  }
  if (drag_active_) {
    // Two pixels a unit: up is louder, right is longer.
    uint8_t* cell = displayed() + drag_offset_;
    const int64_t velocity = ((int64_t{drag_start_.y} - point.y) >> 1) + drag_start_velocity_code_;
    const int64_t gate = ((int64_t{point.x} - drag_start_.x) >> 1) + drag_start_gate_code_;
    cell[0] =
        static_cast<uint8_t>(clampInt(clampToInt(velocity), kMinVelocityCode, kMaxVelocityCode));
    cell[1] = static_cast<uint8_t>(clampInt(clampToInt(gate), kMinGateCode, kMaxGateCode));
    sendPattern(displayed_pattern_);
    requestRepaint();
    return;
  }
  if (point.y < kHeaderHeight) {
    setHover(kNoCell);
    requestRepaint();
    return;
  }
  const Cell cell = cellAt(g, point);
  if (cell.column == hover_.column && cell.row == hover_.row) return;
  setHover(cell);
  click_guard_ = 0;
  requestRepaint();
}

void GuiModule::startDrag(WindowInfo* wi, Point point) {
  captureMouse(wi);
  drag_active_ = true;
  drag_offset_ = hover_offset_;
  drag_cell_ = hover_;
  drag_start_ = point;
  drag_start_velocity_code_ = displayed()[hover_offset_];
  drag_start_gate_code_ = displayed()[hover_offset_ + 1];
  requestRepaint();
}

void GuiModule::mouseDown(WindowInfo* wi, int, Point point) {
  mouse_down_ = true;
  const Grid g = gridOf(wi);
  if (onScrollStrip(g, point)) {
    scrollTo(g, point.x);
    scroll_drag_active_ = true;
    captureMouse(wi);
    requestRepaint();
    return;
  }
  if (point.y < kHeaderHeight) {
    openMenu(wi, point);
    return;
  }
  if (click_guard_ != 0 || hover_offset_ < 0 || hover_offset_ >= int{kPatternBytes}) return;
  uint8_t* cell = displayed() + hover_offset_;
  const uint32_t now = platform::tickCount();
  if (cell[0] == kVelocityCodeEmpty) {
    cell[0] = static_cast<uint8_t>(default_velocity_code_);
    cell[1] = static_cast<uint8_t>(default_gate_code_);
    note_grabbed_ = false;  // a new note is no first click of a double click
    sendPattern(displayed_pattern_);
    startDrag(wi, point);
  } else if (note_grabbed_ && now - grab_time_ms_ < kDoubleClickMs) {
    cell[0] = kVelocityCodeEmpty;  // the gate code stays
    note_grabbed_ = false;
    sendPattern(displayed_pattern_);
    requestRepaint();
  } else {
    note_grabbed_ = true;
    grab_time_ms_ = now;
    startDrag(wi, point);
  }
}

void GuiModule::endDrags() {
  drag_active_ = scroll_drag_active_ = false;
  mouse_down_ = false;
}

void GuiModule::mouseUp(WindowInfo* wi, int, Point) {
  // A capture the system took away still ends the drag at the button's release.
  const bool was_busy = drag_active_ || scroll_drag_active_;
  const bool captured = mouseCaptured(wi);
  if (captured) releaseMouse(wi);
  endDrags();
  if (captured || was_busy) requestRepaint();
}

// ---- the popup menu ----

void GuiModule::openMenu(WindowInfo* wi, Point point) {
  const platform::WindowHandle owner = findOwnerWindow(wi);
  if (!owner) return;  // no window to own a menu
  toScreen(wi, &point);
  for (;;) {
    const MenuSettings settings{
        displayed_pattern_,
        default_velocity_code_,
        default_gate_code_,
        display_mode_,
        {note_colour_index_[0], note_colour_index_[1], note_colour_index_[2]}};
    platform::MenuHandle menu = buildPatternMenu(settings);
    const int id = platform::trackPopupMenu(
        menu, platform::kTrackReturnCommand | platform::kTrackNoNotify, point.x, point.y, owner);
    platform::destroyMenu(menu);
    runCommand(id, owner);
    // Even a menu closed without a choice writes the pattern (unchanged).
    sendPattern(displayed_pattern_);
    requestRepaint();
    if (id == kMenuNoChoice) click_guard_ = -1;  // the closing click edits no cell
    if (id < kMenuRepeatsFrom) return;
  }
}

void GuiModule::setNoteComponent(int component, int index) {
  note_colour_index_[component] = index;
  writePin(kNoteRed + component, static_cast<int>(index * 12.75));
  // The report of that write stored the component; the shading is a third of it.
  const int32_t stored = component == 0 ? note_.red : component == 1 ? note_.green : note_.blue;
  writePin(kShadingRed + component, stored / 3);
}

void GuiModule::runCommand(int id, platform::WindowHandle owner) {
  uint8_t* cells = displayed();
  if (id >= kMenuNoteRed && id <= kMenuNoteBlue + kNoteColourSteps) {
    const int component = (id - kMenuNoteRed) / 100;
    const int index = (id - kMenuNoteRed) % 100;
    if (index <= kNoteColourSteps) setNoteComponent(component, index);
  } else if (id >= kMenuDefaultVelocity && id < kMenuDefaultVelocity + 100) {
    default_velocity_code_ = id - 498;
  } else if (id >= kMenuDefaultGate && id < kMenuDefaultGate + kMaxGateCode) {
    default_gate_code_ = id - 699;
  } else if (id == kLoadPattern || id == kLoadPatternBank || id == kSavePattern ||
             id == kSavePatternBank) {
    const unsigned loaded = patternFileCommand(id, owner, patterns_, displayed_pattern_);
    // A bank sends all it loaded; the displayed pattern goes out after every command.
    if (id == kLoadPatternBank)
      for (int i = 0; i < kPatternCount; ++i)
        if (loaded & (1u << i)) sendPattern(i);
  } else if (id == kMenuDisplayMode || id == kMenuDisplayMode + 1) {
    display_mode_ = id - kMenuDisplayMode;
  } else if (id >= kMenuEditPattern && id < kMenuEditPattern + kPatternCount) {
    displayed_pattern_ = id - kMenuEditPattern;
  } else if (id >= kMenuCopyFrom && id < kMenuCopyFrom + kPatternCount) {
    std::memmove(cells, patterns_.pattern(id - kMenuCopyFrom), int{kPatternBytes});
  } else {
    switch (id) {
      case kMenuClear: clearPattern(cells); break;
      case kMenuCopyFillEight: copyFillEight(cells); break;
      case kMenuCopyFillSixteen: copyFillSixteen(cells); break;
      case kMenuShiftLeft: shiftPatternRowsLeft(cells); break;
      case kMenuShiftRight: shiftPatternRowsRight(cells); break;
      case kMenuFlipRows: flipPatternRows(cells); break;
      case kMenuFlipTable: flipPatternTable(cells); break;
      case kMenuJiggle: jigglePatternRows(cells, patternRandom()); break;
      case kMenuRandomA:
      case kMenuRandomB:
        fillRandomPattern(cells, id == kMenuRandomA ? RandomRule::A : RandomRule::B,
                          patternRandom(), static_cast<uint8_t>(default_velocity_code_),
                          static_cast<uint8_t>(default_gate_code_));
        break;
      default: break;
    }
  }
}

void GuiModule::generateOnTrigger() {
  if (!(guiPinAt(kGenRandomPattern)->readFloat() > 0.5f)) return;
  ++gen_count_;
  fillRandomPattern(displayed(), gen_count_ % 2 ? RandomRule::A : RandomRule::B, patternRandom(),
                    static_cast<uint8_t>(default_velocity_code_),
                    static_cast<uint8_t>(default_gate_code_));
  sendPattern(displayed_pattern_);
}

// ---- painting ----

uint32_t GuiModule::velocityColour(int velocity_code) const {
  const int64_t v = velocity_code - 1;
  const auto part = [v](int32_t c) { return static_cast<uint32_t>((int64_t{c} * v / 100) & 0xFF); };
  return 0xFF000000u | part(note_.red) << 16 | part(note_.green) << 8 | part(note_.blue);
}

// What the parts of one paint share: the window's grid, the pattern shown,
// the GDI+ graphics, one pen and one brush for the cells and the grid, and
// a cell's shading vector.
struct GuiModule::Painting {
  Grid g;
  const uint8_t* cells;
  platform::GpGraphics gr;
  paint::Pen grid_pen;
  paint::Brush highlight_brush;
  int sx = 0;
  int sy = 0;
  bool outline = false;  // Box grid: every note framed
};

void GuiModule::drawGui(void* device_context, WindowInfo* wi) {
  using namespace platform;
  repaints_.painted();
  const Grid g = gridOf(wi);

  // The editor draws with GDI+ only; its painter and all it made go with the paint.
  paint::GdiplusPainter painter(static_cast<DeviceContext>(device_context), false);
  if (!background_.none()) painter.fillRect(background_, 0, 0, g.width, g.height);
  drawHoverText(painter, displayed());
  drawScrollStrip(painter, g.width);

  Painting pt{g, displayed(), painter.graphics()};
  gdipCreatePen1(grid_.argb, 1.0f, UnitWorld, pt.grid_pen.out());
  gdipCreateSolidFill(highlight_.argb, pt.highlight_brush.out());
  pt.sx = toPixel(shading_x_ * g.column_width * 0.01 + 0.5);
  if (pt.sx < 1) pt.sx = 1;
  pt.sy = toPixel(shading_y_ * g.row_height * 0.01 + 0.5);
  pt.outline = grid_mode_ == 4 && !grid_.none();

  drawCells(pt);
  drawGridLines(pt);
  // The dragged cell last, over everything.
  if (drag_active_) drawDraggedCell(pt);
}

void GuiModule::drawHoverText(paint::GdiplusPainter& painter, const uint8_t* cells) const {
  if (hover_offset_ < 0 || hover_offset_ >= int{kPatternBytes}) return;
  char text[96];
  int n = std::snprintf(text, sizeof text, "Pat #%2.0f Step #%2.0f Note #%2.0f  ",
                        static_cast<double>(displayed_pattern_ + 1),
                        static_cast<double>(hover_.column + 1), static_cast<double>(hover_.row + 1));
  const uint8_t* cell = cells + hover_offset_;
  if (cell[0] != kVelocityCodeEmpty && n > 0 && n < static_cast<int>(sizeof text))
    std::snprintf(text + n, sizeof text - n, " Vel:%3.0f Gate:%4.0f",
                  static_cast<double>(cell[0] - 1), static_cast<double>(gatePercent(cell[1])));
  painter.text(text_, text, 0.0f, 0.0f);
}

// The scroll strip: a thumb as wide as the part shown, in a frame with
// ticks at the quarters.
void GuiModule::drawScrollStrip(paint::GdiplusPainter& painter, int width) const {
  const int x0 = width - kScrollStripFromRight;
  const int thumb_from = toPixel(x0 + leftmost_step_ * 0.03125 * 64);
  const int thumb_to = toPixel(thumb_from + step_width_fraction_ * 64.0f + 1);
  painter.fillRect(thumbColour(), thumb_from, 2, thumb_to - thumb_from, kHeaderHeight - 1 - 2);
  const int lines[][4] = {{x0 - 1, 2, x0 + 65, 2},   {x0 + 65, 2, x0 + 65, 10},
                          {x0 + 65, 10, x0 - 1, 10}, {x0 - 1, 10, x0 - 1, 2},
                          {x0 + 32, 2, x0 + 32, 10}, {x0 + 16, 2, x0 + 16, 10},
                          {x0 + 48, 2, x0 + 48, 10}};
  for (const auto& l : lines) painter.line(text_, 1, l[0], l[1], l[2], l[3]);
}

// Every note shown, in the display mode's own form; the column of the
// played step lit behind them unless the notes light instead.
void GuiModule::drawCells(const Painting& pt) const {
  const float cw = pt.g.column_width, rh = pt.g.row_height;
  for (int p = 0; p < display_steps_; ++p) {
    const int step = leftmost_step_ + p;
    const int x1 = toPixel(p * cw);
    const int x2 = toPixel(x1 + cw + 1);
    if (highlight_by_note_ == 0 && step == highlight_step_)
      platform::gdipFillRectangleI(pt.gr, pt.highlight_brush.get(), x1, kHeaderHeight, x2 - x1,
                                   pt.g.height - kHeaderHeight);
    const bool highlighted = highlight_by_note_ != 0 && step == highlight_step_;
    for (int r = 0; r < row_count_; ++r) {
      const int offset = offsetOf(r, step);
      const uint8_t* cell = pt.cells + offset;
      if (cell[0] == kVelocityCodeEmpty || (drag_active_ && offset == drag_offset_)) continue;
      const int y1 = toPixel(12 + 0.5 + r * rh);
      const int y2 = toPixel(y1 + 0.5 + rh);
      if (display_mode_ == 1)
        drawBoxCell(pt, x1, x2, y1, y2, highlighted);
      else
        drawGateVelocityCell(pt, cell, x1, y1, y2, highlighted);
    }
  }
}

// Box: the whole cell in the note colour, or the highlight.
void GuiModule::drawBoxCell(const Painting& pt, int x1, int x2, int y1, int y2,
                            bool highlighted) const {
  const uint32_t from = highlighted ? highlight_.argb : note_.argb;
  const uint32_t to = highlighted ? highlight_.argb : shading_.argb;
  fillShaded(pt.gr, x1, y1, x2 - x1, y2 - y1, pt.sx, pt.sy, from, to);
  if (pt.outline)
    platform::gdipDrawRectangleI(pt.gr, pt.grid_pen.get(), x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

// Gate/Velocity: a bar as long as the gate, as bright as the velocity, its
// end marked; or the highlight.
void GuiModule::drawGateVelocityCell(const Painting& pt, const uint8_t* cell, int x1, int y1,
                                     int y2, bool highlighted) const {
  const int bar_x = x1 + 1;
  const int gw = gateWidth(pt.g.column_width, cell[1], 0.0);
  const int bar_end = bar_x + gw;
  const int shading = gateShading(gw, pt.sy);
  if (highlighted) {
    fillShaded(pt.gr, bar_x, y1, gw, y2 - y1, shading, pt.sy, highlight_.argb, highlight_.argb);
  } else {
    fillShaded(pt.gr, bar_x, y1, gw, y2 - y1, shading, pt.sy, velocityColour(cell[0]),
               shading_.argb);
    platform::gdipDrawLineI(pt.gr, pt.grid_pen.get(), bar_end - 1, y1, bar_end - 1, y2 - 1);
  }
  if (pt.outline)
    platform::gdipDrawRectangleI(pt.gr, pt.grid_pen.get(), bar_x, y1, gw - 1, y2 - y1 - 1);
}

void GuiModule::drawGridLines(const Painting& pt) const {
  using platform::gdipDrawLineI;
  if (grid_.none() || grid_mode_ == 0) return;
  const int w = pt.g.width, h = pt.g.height;
  if (grid_mode_ & 1)
    for (int i = 0; i <= row_count_; ++i) {
      const int y = toPixel(h - 1 - i * pt.g.row_height);
      gdipDrawLineI(pt.gr, pt.grid_pen.get(), 0, y, w, y);
    }
  if (grid_mode_ & 2) {
    for (int j = 0; j < display_steps_; ++j) {
      const int x = toPixel(j * pt.g.column_width);
      gdipDrawLineI(pt.gr, pt.grid_pen.get(), x, kHeaderHeight, x, h);
      if ((leftmost_step_ + j) % 8 == 0) {  // a bar line every 8 steps
        gdipDrawLineI(pt.gr, pt.grid_pen.get(), x - 1, kHeaderHeight, x - 1, h);
        gdipDrawLineI(pt.gr, pt.grid_pen.get(), x + 1, kHeaderHeight, x + 1, h);
      }
    }
    gdipDrawLineI(pt.gr, pt.grid_pen.get(), w - 1, kHeaderHeight, w - 1, h);
  }
}

// The dragged cell, towards the opaque shading colour.
void GuiModule::drawDraggedCell(const Painting& pt) const {
  const uint8_t* cell = pt.cells + drag_offset_;
  const float cw = pt.g.column_width, rh = pt.g.row_height;
  const int x1 = toPixel((drag_cell_.column - leftmost_step_) * cw);
  const int gw = gateWidth(cw, cell[1], 1.0);
  const int y1 = toPixel(12 + 0.5 + drag_cell_.row * rh);
  const int y2 = toPixel(rh + 0.5 + y1);
  fillShaded(pt.gr, x1, y1, gw, y2 - y1, gateShading(gw, pt.sy), pt.sy, velocityColour(cell[0]),
             shading_.argb | 0xFF000000u);
}

// The gradient of a gate bar spans its shading percentage of the bar.
int GuiModule::gateShading(int gate_width, int sy) const {
  int s = clampToInt(int64_t{gate_width} * shading_x_ / 100);
  if (s < 1 && sy == 0) s = 1;
  return s;
}

}  // namespace pattern_arpeggiator
