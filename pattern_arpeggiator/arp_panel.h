#pragma once
// The arpeggiator's panel: the pattern editor. It draws one of the eight
// patterns as a grid of 12 rows by up to 32 steps, creates, changes and
// deletes notes with the mouse, scrolls with a strip in its header, marks
// the step its audio side plays, and carries the popup menu of commands.

#include <cstdint>

#include "common/module_skeleton.h"
#include "common/panel_area.h"
#include "common/pin_colour.h"
#include "common/repaint.h"
#include "arp_pins.h"
#include "pattern.h"
#include "pattern_commands.h"

namespace paint {
class GdiplusPainter;
}

namespace pattern_arpeggiator {

class GuiModule : public SEGUI_base {
 public:
  static constexpr int kPanelWidth = 200;
  static constexpr int kPanelHeight = 200;
  static constexpr int kHeaderHeight = 12;  // pixels

  GuiModule(HostCallback host, int host_cookie);
  ~GuiModule() override = default;

  void guiOpen(bool flag) override;
  void drawGui(void* device_context, WindowInfo* wi) override;
  void mouseDown(WindowInfo* wi, int flags, Point point) override;
  void mouseUp(WindowInfo* wi, int flags, Point point) override;
  void mouseMove(WindowInfo* wi, int flags, Point point) override;
  void dspMessage(int value, int index, void* ptr) override;
  void guiPinChanged(GuiPinHandle* pin) override;

 private:
  // Column width and row height of one call's window.
  struct Grid {
    int width;
    int height;
    float column_width;
    float row_height;
  };
  struct Cell {
    int column;  // pattern step, the leftmost step included
    int row;
  };
  static constexpr Cell kNoCell{-1, -1};

  Grid gridOf(const WindowInfo* wi) const;
  Cell cellAt(const Grid& g, Point point) const;
  bool onScrollStrip(const Grid& g, Point point) const;
  void scrollTo(const Grid& g, int x);
  void startDrag(WindowInfo* wi, Point point);
  void endDrags();
  void setHover(Cell cell);

  // Pins
  int readPin(int pin) { return guiPinAt(pin)->readInt(); }
  void writePin(int pin, int value) { guiPinAt(pin)->writeInt(value); }
  bool storeColourPin(int pin, int value);
  void readColourPins();
  void takeDisplaySteps(int steps);
  void requestRepaint();

  // Patterns
  uint8_t* displayed() { return patterns_.pattern(displayed_pattern_); }
  void readPattern(int index);
  void sendPattern(int index);

  // The popup menu and its commands
  void openMenu(WindowInfo* wi, Point point);
  void runCommand(int id, platform::WindowHandle owner);
  void setNoteComponent(int component, int index);
  void generateOnTrigger();

  // Painting: one function per part of the panel and per display mode.
  struct Painting;
  uint32_t velocityColour(int velocity_code) const;
  int gateShading(int gate_width, int sy) const;
  void drawHoverText(paint::GdiplusPainter& painter, const uint8_t* cells) const;
  void drawScrollStrip(paint::GdiplusPainter& painter, int width) const;
  void drawCells(const Painting& pt) const;
  void drawBoxCell(const Painting& pt, int x1, int x2, int y1, int y2, bool highlighted) const;
  void drawGateVelocityCell(const Painting& pt, const uint8_t* cell, int x1, int y1, int y2,
                            bool highlighted) const;
  void drawGridLines(const Painting& pt) const;
  void drawDraggedCell(const Painting& pt) const;

  GdiplusSession gdiplus_;
  int32_t displayed_pattern_ = 0;
  PinColour text_, background_, grid_, note_, highlight_, shading_;
  int32_t note_colour_index_[3] = {};
  int32_t shading_x_ = 0, shading_y_ = 0;  // percent of a cell's width and height
  int32_t leftmost_step_ = 0;    // 0..32 - display steps wherever it is stored
  int32_t display_steps_ = 32;
  int32_t row_count_ = 12;
  int32_t click_guard_ = 0;      // -1 after the menu closed without a choice
  int32_t highlight_step_ = -1;
  int32_t highlight_by_note_ = 0;
  Cell hover_ = kNoCell;
  int32_t hover_offset_ = -1;    // byte offset of the hover cell in the pattern
  int32_t display_mode_ = 0;     // 0 Gate/Velocity, 1 Box
  int32_t grid_mode_ = 0;        // 0 OFF, 1 H, 2 V, 3 HV, 4 Box
  int32_t default_gate_code_ = 26;
  int32_t default_velocity_code_ = 76;
  bool drag_active_ = false;
  int32_t drag_offset_ = 0;
  Point drag_start_{0, 0};
  int32_t drag_start_velocity_code_ = 0, drag_start_gate_code_ = 0;
  Cell drag_cell_ = kNoCell;
  bool scroll_drag_active_ = false;
  bool pin_report_guard_ = false;
  RepaintCoalescer repaints_;
  int32_t gen_count_ = 0;
  bool mouse_down_ = false;
  // When a click last grabbed a note; a second click within 250 ms deletes it.
  bool note_grabbed_ = false;
  uint32_t grab_time_ms_ = 0;
  float step_width_fraction_ = 1.0f;  // display steps / 32
  PatternSet patterns_ = {};
};

}  // namespace pattern_arpeggiator
