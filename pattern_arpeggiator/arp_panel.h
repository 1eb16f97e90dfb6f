#pragma once
// The arpeggiator's panel: its own copy of the eight patterns, kept from
// the pattern text pins, and the position the audio side reports.

#include "host_interface/se_gui_base.h"
#include "pattern.h"

namespace pattern_arpeggiator {

class GuiModule : public SEGUI_base {
 public:
  GuiModule(HostCallback host, int host_cookie);
  void guiOpen(bool flag) override;
  void dspMessage(int value, int index, void* ptr) override;
  void guiPinChanged(GuiPinHandle* pin) override;

 protected:
  // Writes pattern i to its text pin, ignoring the host's report of it.
  void sendPattern(int i);
  // Takes pattern i from its text pin; an empty text becomes the default
  // pattern, written back so the audio side has it too.
  void readPattern(int i);

  PatternSet patterns_;
  int32_t displayed_pattern_ = 0;
  int32_t highlight_step_ = -1;
  bool highlight_by_note_ = false;
  bool pin_report_guard_ = false;
};

}  // namespace pattern_arpeggiator
