#pragma once
// Keeps a file text and its folder, name and extension consistent on GUI
// pins, both ways. All the work is on the GUI side; the audio side sleeps.

#include <string>

#include "common/module_skeleton.h"
#include "common/own_writes.h"

namespace filename_extractor {

enum GuiPin {
  kFileIn, kFileOut, kPathIn, kNameIn, kExtIn, kPathOut, kNameOut, kExtOut, kExtractExt,
  kGuiPinCount
};

class Module : public SEModule_base {
 public:
  using SEModule_base::SEModule_base;
  void moduleOpen() override;
};

class GuiModule : public SEGUI_base {
 public:
  GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {}
  void guiOpen(bool flag) override;
  void guiPinChanged(GuiPinHandle* pin) override;

 private:
  enum class Mode { kNone, kSplit, kJoin };

  std::string pinText(int pin) { return guiPinAt(pin)->readText(); }
  std::string pinTextOr(int pin, int fallback);
  void setExtract(bool on);
  void refresh();

  OwnWrites own_writes_;
  bool extract_ = false;
  Mode mode_ = Mode::kNone;
  std::string file_, path_, name_, ext_;
};

}  // namespace filename_extractor
