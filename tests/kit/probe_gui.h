#pragma once
// A GUI object for tests: logs every operation the base class calls on it.

#include "host_interface/se_gui_base.h"
#include "probe_module.h"

class ProbeGui : public SEGUI_base {
 public:
  ProbeGui(HostCallback host, CallLog* log, int host_cookie = 0);
  ~ProbeGui() override;

  void guiOpen(bool flag) override;
  void guiClose() override;
  void drawGui(void* device_context, WindowInfo* wi) override;
  void mouseDown(WindowInfo* wi, int flags, Point point) override;
  void mouseUp(WindowInfo* wi, int flags, Point point) override;
  void mouseMove(WindowInfo* wi, int flags, Point point) override;
  void guiNoticePtrA(void* ptr) override;
  void guiNoticePtrB(void* ptr) override;
  void guiNoticeIndexA(int index) override;
  void guiNoticeIndexB(int index) override;
  void dspMessage(int value, int index, void* ptr) override;
  void guiPinChanged(GuiPinHandle* pin) override;

  GuiPinHandle* changed_handle = nullptr;  // as guiPinChanged received it
  GuiPinHandle changed_copy{};             // its contents at that moment

 private:
  void mouse(const char* what, WindowInfo* wi, int flags, Point point);
  void note(const std::string& entry) { log_->push_back(entry); }
  CallLog* log_;
};
