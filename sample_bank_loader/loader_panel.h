#pragma once
// The loader's GUI side: answers its audio side's messages, runs Background
// loads on the GUI thread, and lists the slots on the panel.

#include "common/module_skeleton.h"
#include "sample_bank.h"

namespace sample_bank_loader {

class GuiModule : public SEGUI_base {
 public:
  GuiModule(HostCallback host, int host_cookie);
  ~GuiModule() override;

  void dspMessage(int value, int index, void* ptr) override;

 private:
  void takeBlocks(const sample_bank::LoadRequest& request);

  sample_bank::BankBlocks blocks_;
  bool registered_ = false;
};

}  // namespace sample_bank_loader
