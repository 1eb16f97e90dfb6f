#include "loader_panel.h"

#include "loader_module.h"
#include "slot_loader.h"

namespace sample_bank_loader {

constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 120;

GuiModule::GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {
  HostRequest(GR_AREA_SIZE, kPanelWidth, kPanelHeight);
  HostRequest(GR_AREA_MODE, 1);
}

GuiModule::~GuiModule() {
  if (blocks_.id) releaseBank(kGuiPresent, blocks_);
}

void GuiModule::takeBlocks(const LoadRequest& request) {
  blocks_.id = request.id_block;
  blocks_.buff = request.buff_block;
  blocks_.info = request.info_block;
  blocks_.file = request.file_block;
  if (!blocks_.id) return;
  blocks_.presence() |= kGuiPresent;
  if (!registered_) {
    registerSide(blocks_, kGuiPresent);
    registered_ = true;
  }
}

void GuiModule::dspMessage(int value, int index, void*) {
  if (value == kAnswerAddresses) {
    sendToDsp(this, kAnswerAddresses, 0, nullptr);
    return;
  }
  auto* request = intToAddress<LoadRequest>(value);
  if (!request) return;
  takeBlocks(*request);
  if (index == kMessageHandshake) {
    sendToDsp(this, kAnswerAddresses, 0, nullptr);
    return;
  }
  sendToDsp(this, loadSlot(request), 0, nullptr);
}

}  // namespace sample_bank_loader
