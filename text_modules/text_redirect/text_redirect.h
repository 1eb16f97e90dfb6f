#pragma once
// Passes "Text In" on to two outputs: the GUI side copies it to the first
// "Text Out", the audio side sends it to the second.

#include "common/module_skeleton.h"
#include "common/own_writes.h"
#include "common/pin_table.h"

namespace text_redirect {

enum Pin { kTextIn, kGuiTextOut, kTextOut, kPinCount };

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;

  char* text_in_ = nullptr;
  char* gui_text_out_ = nullptr;
  char* text_out_ = nullptr;
};

class GuiModule : public SEGUI_base {
 public:
  using SEGUI_base::SEGUI_base;
  void guiOpen(bool flag) override;
  void guiPinChanged(GuiPinHandle* pin) override;
  void mouseUp(WindowInfo* wi, int flags, Point point) override;

 private:
  void copyText();
  OwnWrites own_writes_;
};

}  // namespace text_redirect
