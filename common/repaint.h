#pragma once
// Repaint requests coalesced: a panel counts requests since its last
// paint and asks the host only when the count goes from 0 to 1; painting
// resets it. A burst of pin changes costs one GR_REPAINT.

#include <cstdint>

#include "host_interface/se_gui_base.h"

class RepaintCoalescer {
 public:
  // True when this request went to the host.
  bool request(SEGUI_base& gui) {
    if (count_++ != 0) return false;
    gui.repaint();
    return true;
  }
  // A repaint asked for whatever is pending (the count stays as it is).
  void requestAlways(SEGUI_base& gui) { gui.repaint(); }
  // Called at the start of every paint.
  void painted() { count_ = 0; }
  int32_t pending() const { return count_; }

 private:
  int32_t count_ = 0;
};
