#pragma once
// What every painting panel does when it is made and when it goes: tell
// the host the area it wants, and keep GDI+ started for as long as it lives.

#include <cstdint>

#include "host_interface/se_gui_base.h"
#include "platform/gdip.h"

// Sent from the GUI constructor, before anything is drawn.
inline void requestPanelArea(SEGUI_base& gui, int width, int height) {
  gui.HostRequest(GR_AREA_SIZE, width, height);
  gui.HostRequest(GR_AREA_MODE, 1);
}

// A member of the panel: started with it, shut down after its destructor
// has let go of everything it drew with.
class GdiplusSession {
 public:
  GdiplusSession() {
    const platform::GdiplusStartupInput input;
    platform::gdiplusStartup(&token_, &input, nullptr);
  }
  ~GdiplusSession() { platform::gdiplusShutdown(token_); }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

 private:
  uintptr_t token_ = 0;
};
