#include "text_redirect.h"

namespace text_redirect {
namespace {

constexpr int kBothSides = IO_UI_COMMUNICATION | IO_BOTH_SIDES;

constexpr PinSpec<Module> kPins[kPinCount] = {
    {"Text In", DR_INPUT, DT_STRING, "", nullptr, kBothSides, bind<&Module::text_in_>},
    {"Text Out", DR_OUT, DT_STRING, "", nullptr, kBothSides, bind<&Module::gui_text_out_>},
    {"Text Out", DR_OUT, DT_STRING, "", nullptr, 0, bind<&Module::text_out_>},
};

constexpr char kName[] = "text_redirect";

void fillProperties(ModuleProperties* props) {
  props->sdk_revision = 2230;
  props->title_text = kName;
  props->ident_text = kName;
  props->about_text = "QOR-P Text Redirect v1.0";
  props->view_bits = 0x180;
}

}  // namespace

void Module::moduleOpen() {
  switchProcess(&processIdle);
  SEModule_base::moduleOpen();
}

bool Module::pinProperties(int index, SEPinProperties* p) { return describePin(kPins, *this, index, p); }

void Module::pinStatusChanged(SEPin*) {
  HostRequest(HR_TEXT_OUT, kTextOut, 0, text_in_ ? text_in_ : const_cast<char*>(""));
}

GuiModule::GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {
  HostRequest(GR_AREA_SIZE, 0, 0);
  HostRequest(GR_AREA_MODE, 0);
}

void GuiModule::copyText() {
  if (copying_) return;
  copying_ = true;
  const std::string text = guiPinAt(kTextIn)->readText();
  guiPinAt(kGuiTextOut)->writeText(text);
  copying_ = false;
}

void GuiModule::guiOpen(bool flag) {
  SEGUI_base::guiOpen(flag);
  copyText();
}

void GuiModule::guiPinChanged(GuiPinHandle*) { copyText(); }

void GuiModule::mouseUp(WindowInfo* wi, int, Point) {
  if (mouseCaptured(wi)) HostRequest(GR_REPAINT);
}

}  // namespace text_redirect

const LibraryDescription kLibrary = {
    &text_redirect::fillProperties,
    &createModuleOf<text_redirect::Module>,
    &createGuiModuleOf<text_redirect::GuiModule>,
    2230,
};
