#include "arp_panel.h"

#include "arp_pins.h"
#include "common/panel_area.h"

namespace pattern_arpeggiator {

GuiModule::GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {
  fillDefaultPatterns(patterns_);
  requestPanelArea(*this, 200, 200);
}

void GuiModule::guiOpen(bool flag) {
  SEGUI_base::guiOpen(flag);
  for (int i = 0; i < kPatternCount; ++i) readPattern(i);
}

void GuiModule::dspMessage(int value, int, void*) {
  const Position position = decodePosition(value);
  if (position.kind != Position::kPlaying) return;
  displayed_pattern_ = position.pattern & 7;
  highlight_step_ = position.step;
  highlight_by_note_ = position.by_note;
}

void GuiModule::guiPinChanged(GuiPinHandle* pin) {
  if (pin_report_guard_) return;
  const int i = pin->index;
  if (i >= kPatternText0 && i < kPatternText0 + kPatternCount) readPattern(i);
}

void GuiModule::sendPattern(int i) {
  pin_report_guard_ = true;
  guiPinAt(kPatternText0 + i)->writeText(patterns_.text(i));
  pin_report_guard_ = false;
}

void GuiModule::readPattern(int i) {
  const std::string text = guiPinAt(kPatternText0 + i)->readText();
  decodePatternText(patterns_.pattern(i), text.c_str());
  if (text.empty()) sendPattern(i);
}

}  // namespace pattern_arpeggiator
