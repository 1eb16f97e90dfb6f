#include "text_redirect.h"

namespace text_redirect {
namespace {

constexpr int kBothSides = IO_UI_COMMUNICATION | IO_BOTH_SIDES;

constexpr char kName[] = "text_redirect";

}  // namespace

const PinSpec<Module> Module::kPins[kPinCount] = {
    {"Text In", DR_INPUT, DT_STRING, "", nullptr, kBothSides, bind<&Module::text_in_>},
    {"Text Out", DR_OUT, DT_STRING, "", nullptr, kBothSides, bind<&Module::gui_text_out_>},
    {"Text Out", DR_OUT, DT_STRING, "", nullptr, 0, bind<&Module::text_out_>},
};

void Module::moduleOpen() {
  switchProcess(&processIdle);
  SEModule_base::moduleOpen();
}

void Module::pinStatusChanged(SEPin*) {
  sendText(kTextOut, text_in_);
}

void GuiModule::copyText() {
  if (own_writes_.active()) return;
  const OwnWrites::Scope writing(own_writes_);
  const std::string text = guiPinAt(kTextIn)->readText();
  guiPinAt(kGuiTextOut)->writeText(text);
}

void GuiModule::guiOpen(bool flag) {
  SEGUI_base::guiOpen(flag);
  copyText();
}

void GuiModule::guiPinChanged(GuiPinHandle*) { copyText(); }

void GuiModule::mouseUp(WindowInfo* wi, int, Point) {
  if (mouseCaptured(wi)) repaint();
}

}  // namespace text_redirect

const LibraryDescription kLibrary = describeLibrary<text_redirect::Module, text_redirect::GuiModule>({
    .title = text_redirect::kName,
    .ident = text_redirect::kName,
    .about = "QOR-P Text Redirect v1.0",
    .sdk_revision = 2230,
    .view_bits = 0x180,
    .revision_before_index = true,
    .panel = {0, 0, 0},
});
