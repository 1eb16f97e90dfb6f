/*
 * Keeps one loader panel's state and turns host callbacks into work on it. Control enters through
 * the public overrides, while the private helpers exchange settings with the host through pins.
 * The bank reached through blocks_ is shared with the audio side; the names in display_names_ are
 * the panel's own.
 */
#pragma once
// The loader's GUI side: answers its audio side's messages, runs Background
// loads on the GUI thread, and lists the slots on the panel with a file
// dialog per row.

#include <cstdint>

#include "common/module_skeleton.h"
#include "common/own_writes.h"
#include "common/panel_area.h"
#include "common/panel_pins.h"
#include "common/pin_colour.h"
#include "common/repaint.h"
#include "platform/gdip.h"
#include "sample_bank.h"

namespace sample_bank_loader {

constexpr int kDisplayNameBytes = 136;  // 135 characters and the NUL
// The 120-pixel panel height holds ten bands of 12: the heading and nine slots.
constexpr int kRowHeight = 12;          // pixels, the heading's too
constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 120;

class GuiModule : public SEGUI_base {
 public:
  GuiModule(HostCallback host, int host_cookie);
  ~GuiModule() override;

  void guiOpen(bool flag) override;
  void drawGui(void* device_context, WindowInfo* wi) override;
  void mouseDown(WindowInfo* wi, int flags, Point point) override;
  void mouseUp(WindowInfo* wi, int flags, Point point) override;
  void mouseMove(WindowInfo* wi, int flags, Point point) override;
  void dspMessage(int value, int index, void* ptr) override;
  void guiPinChanged(GuiPinHandle* pin) override;

  int firstRow() const { return first_row_; }

 private:
  using Colour = PinColour;

  void takeBlocks(const sample_bank::LoadRequest& request);
  int readPin(int pin) { return guiPinAt(pin)->readInt(); }
  void writePin(int pin, int value) { guiPinAt(pin)->writeInt(value); }
  void readComponents(Colour& c, int first_pin, bool may_be_off);
  void readSettings();
  void refreshSlotNames();
  void scroll(WindowInfo* wi, Point point);
  void resetMenu(WindowInfo* wi, Point point);
  void chooseRowFile(WindowInfo* wi, int row);

  static const ColourGroup<GuiModule> kColourGroups[];
  static const PanelValuePin<GuiModule> kValuePins[];

  // First data member, so it is constructed before the ones below and destroyed after them.
  GdiplusSession gdiplus_;
  // Only the four addresses releasable() tests are known on this side, so complete() would stay
  // false here.
  sample_bank::BankBlocks blocks_;
  bool registered_ = false;
  Colour text_, grid_, background_;
  int32_t grid_mode_ = 0;
  int32_t max_samples_ = 0;
  int32_t first_row_ = 0;
  int32_t names_stale_ = 0;
  RepaintCoalescer repaint_;
  OwnWrites own_writes_;
  // Zeroed, so a name not yet built reads as an empty string.
  char display_names_[sample_bank::kSlotCount][kDisplayNameBytes] = {};
};

}  // namespace sample_bank_loader
