/*
 * Turns each call the GUI base class makes into one line of text, appended to a log that the
 * caller supplies. The three mouse operations share a formatter, so their lines differ only in the
 * leading name. The object keeps just a pointer to the log, which must therefore outlive it, as
 * even the destructor writes an entry.
 */
#include "probe_gui.h"

#include "fake_host.h"

ProbeGui::ProbeGui(HostCallback host, CallLog* log, int host_cookie)
    : SEGUI_base(host, host_cookie), log_(log) {}

ProbeGui::~ProbeGui() { note("~ProbeGui"); }

void ProbeGui::guiOpen(bool flag) { note(flag ? "guiOpen(true)" : "guiOpen(false)"); }
void ProbeGui::guiClose() { note("guiClose"); }

void ProbeGui::drawGui(void* device_context, WindowInfo* wi) {
  note("drawGui(dc " + hex(device_context) + ", wi " + hex(wi) + ")");
}

// Flags are shown as unsigned hex, so a set top bit doesn't print as a minus sign.
void ProbeGui::mouse(const char* what, WindowInfo* wi, int flags, Point point) {
  note(std::string(what) + "(wi " + hex(wi) + ", flags " + hex(static_cast<unsigned>(flags)) +
       ", point " + std::to_string(point.x) + " " + std::to_string(point.y) + ")");
}

void ProbeGui::mouseDown(WindowInfo* wi, int flags, Point point) {
  mouse("mouseDown", wi, flags, point);
}
void ProbeGui::mouseUp(WindowInfo* wi, int flags, Point point) {
  mouse("mouseUp", wi, flags, point);
}
void ProbeGui::mouseMove(WindowInfo* wi, int flags, Point point) {
  mouse("mouseMove", wi, flags, point);
}

void ProbeGui::guiNoticePtrA(void* ptr) { note("guiNoticePtrA(" + hex(ptr) + ")"); }
void ProbeGui::guiNoticePtrB(void* ptr) { note("guiNoticePtrB(" + hex(ptr) + ")"); }
void ProbeGui::guiNoticeIndexA(int index) { note("guiNoticeIndexA(" + std::to_string(index) + ")"); }
void ProbeGui::guiNoticeIndexB(int index) { note("guiNoticeIndexB(" + std::to_string(index) + ")"); }

void ProbeGui::dspMessage(int value, int index, void* ptr) {
  note("dspMessage(value " + std::to_string(value) + ", index " + std::to_string(index) +
       ", ptr " + hex(ptr) + ")");
}

// Keeps both the pointer and a copy, since what the handle points to may have changed by the time
// a test looks. The pin must not be null.
void ProbeGui::guiPinChanged(GuiPinHandle* pin) {
  changed_handle = pin;
  changed_copy = *pin;
  note("guiPinChanged(index " + std::to_string(pin->index) + ")");
}
