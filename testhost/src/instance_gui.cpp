// The GUI side: pin values and their reports, mouse and drawing commands,
// and the requests of the GUI object.
#include <algorithm>
#include <cstring>

#include "testhost/bound_value.h"
#include "testhost/host.h"
#include "testhost/instance.h"

namespace testhost {
namespace {

// What GR_GET_PIN_TEXT answers for a pin that does not exist: modules
// expect a valid text whatever they ask.
constexpr char kNoText[] = "";

// A panel whose every report makes it write a new value would recurse
// without end; deeper than this is taken as that.
constexpr int kMaxReportDepth = 32;

}  // namespace

// ---- values ----

bool Instance::writeGuiText(GuiPin& g, std::string text) {
  if (g.text == text) return false;
  g.text = std::move(text);
  guiPinWritten(g);
  return true;
}

bool Instance::writeGuiWord(GuiPin& g, int32_t word) {
  if (g.word == word) return false;
  g.word = word;
  guiPinWritten(g);
  return true;
}

void Instance::guiPinWritten(GuiPin& g) {
  // The audio side shares the value of a pin on both sides: it hears of the
  // change at the current clock.
  if (DspPin* p = pin(g.dsp_pin)) {
    if (p->datatype == DT_STRING)
      applyDspText(*p, g.text, host_.now(), Origin::Gui);
    else
      applyDspWord(*p, g.word, host_.now(), Origin::Gui);
  }
  reportToPanel(g.number);
}

void Instance::reportToPanel(int number) {
  if (!gui_ || !gui_open_) return;
  if (report_depth_ >= kMaxReportDepth) {
    fault("GUI pin reports nested deeper than " + std::to_string(kMaxReportDepth));
    return;
  }
  ++report_depth_;
  guiCommand(GC_PIN_CHANGED, number);
  --report_depth_;
}

bool Instance::setGuiText(int number, std::string_view text) {
  GuiPin* g = guiPin(number);
  if (!g) return false;
  writeGuiText(*g, std::string(text));
  return true;
}

bool Instance::setGuiInt(int number, int value) {
  GuiPin* g = guiPin(number);
  if (!g) return false;
  writeGuiWord(*g, value);
  return true;
}

bool Instance::setGuiFloat(int number, float value) {
  GuiPin* g = guiPin(number);
  if (!g) return false;
  writeGuiWord(*g, floatBits(value));
  return true;
}

void Instance::reportGuiPin(int number) { reportToPanel(number); }

std::string Instance::guiText(int number) const {
  if (number < 0 || number >= static_cast<int>(gui_pins_.size()) || !gui_pins_[number]) return {};
  return gui_pins_[number]->text;
}

int Instance::guiInt(int number) const {
  if (number < 0 || number >= static_cast<int>(gui_pins_.size()) || !gui_pins_[number]) return 0;
  return gui_pins_[number]->word;
}

float Instance::guiFloat(int number) const { return bitsFloat(guiInt(number)); }

// ---- mouse and drawing ----

void Instance::mouseCommand(int opcode, int x, int y, int flags, WindowInfo* wi) {
  // While a panel holds the capture, the mouse is its.
  Instance* target = host_.capture_ ? host_.capture_ : this;
  WindowInfo* w = wi ? wi : &target->window_;
  float opt;
  std::memcpy(&opt, &flags, sizeof opt);  // the flags travel as the raw bits of opt
  target->guiCommand(opcode, x, y, w, opt);
}

void Instance::mouseDown(int x, int y, int flags, WindowInfo* wi) {
  mouseCommand(GC_MOUSE_DOWN, x, y, flags, wi);
}
void Instance::mouseUp(int x, int y, int flags, WindowInfo* wi) {
  mouseCommand(GC_MOUSE_UP, x, y, flags, wi);
}
void Instance::mouseMove(int x, int y, int flags, WindowInfo* wi) {
  mouseCommand(GC_MOUSE_MOVE, x, y, flags, wi);
}

void Instance::draw(WindowInfo* wi) {
  WindowInfo* w = wi ? wi : &window_;
  void* dc = host_.draw_context_ ? host_.draw_context_(*this, *w) : nullptr;
  guiCommand(GC_DRAW, addressToInt(dc), 0, w);
}

// ---- requests of the GUI object ----

// A switch over the request codes, as the audio side's; the longer answers
// are the functions after it.
int Instance::guiRequest(const Request& r) {
  GuiPin* g = guiPin(r.index);
  const bool writes_pin =
      r.opcode == GR_SET_PIN_TEXT || r.opcode == GR_SET_PIN_CHOICES || r.opcode == GR_SET_PIN_VALUE;
  if (!g && !queried_ && writes_pin) {
    // The pins are not known yet; a real host knows them before it makes the
    // objects, so the write waits for them instead of being lost.
    EarlyWrite w{r, r.ptr ? std::string(static_cast<const char*>(r.ptr)) : std::string()};
    early_gui_writes_.push_back(std::move(w));
    return 0;
  }
  auto noPin = [&]() {
    fault(requestName(Side::Gui, r.opcode) + " for GUI pin " + std::to_string(r.index) +
          ", which does not exist");
    return 0;
  };
  switch (r.opcode) {
    case GR_REPAINT:
      ++repaints_;
      return 0;
    case GR_TO_DSP:
      host_.sendMessage(*this, Side::Audio, r.index, r.value, r.ptr);
      return 0;
    case GR_AREA_SIZE:
      area_size_ = {r.index, r.value};
      if (r.index > 0) window_.width = r.index;
      if (r.value > 0) window_.height = r.value;
      return 0;
    case GR_AREA_MODE:
      area_mode_ = r.index;
      return 0;
    case GR_SET_PIN_TEXT:
      if (!g) return noPin();
      if (!r.ptr) fault("GR_SET_PIN_TEXT without a text");
      writeGuiText(*g, r.ptr ? std::string(static_cast<const char*>(r.ptr)) : std::string());
      return 0;
    case GR_GET_PIN_TEXT:
      if (!g) {
        noPin();
        return addressToInt(kNoText);
      }
      return addressToInt(g->text.c_str());
    case GR_ADD_PIN:
      registerGuiPin(r);
      return 0;
    case GR_WINDOW_HANDLE:
      return static_cast<int>(host_.contexts().windowOf(r.index));
    case GR_GET_PIN_VALUE:
      if (!g) return noPin();
      if (!r.ptr) {
        fault("GR_GET_PIN_VALUE without a variable");
        return 0;
      }
      std::memcpy(r.ptr, &g->word, sizeof g->word);
      return 0;
    case GR_SET_PIN_VALUE:
      if (!g) return noPin();
      writeGuiWord(*g, g->datatype == DT_FVALUE ? floatBits(r.opt) : r.value);
      return 0;
    case GR_SET_PIN_CHOICES:
      if (!g) return noPin();
      g->choices = r.ptr ? static_cast<const char*>(r.ptr) : "";
      return 0;
    case GR_GET_PIN_WIDE_TEXT:
      if (!g) return noPin();
      return copyWideText(*g, r);
    case GR_CAPTURE_MOUSE:
      host_.capture_ = this;
      return 0;
    case GR_RELEASE_MOUSE:
      if (host_.capture_ == this) host_.capture_ = nullptr;
      return 0;
    case GR_MOUSE_CAPTURED:
      return host_.capture_ == this ? 1 : 0;
    case GR_PARENT_CONTEXT:
      return static_cast<int>(host_.contexts().parentOf(r.index));
    case GR_TO_SCREEN:
      toScreen(r);
      return 0;
    default:
      fault("unknown GUI request " + std::to_string(r.opcode));
      return 0;
  }
}

void Instance::registerGuiPin(const Request& r) {
  // Numbered in registration order from each open on, so a second
  // open that registers again finds its pins and their values.
  const int number = registered_pins_++;
  const std::string name = r.ptr ? static_cast<const char*>(r.ptr) : "";
  if (GuiPin* existing = guiPin(number)) {
    if (existing->property >= 0) {
      fault("GR_ADD_PIN " + std::to_string(number) + " takes the place of a described pin");
    } else if (existing->datatype == r.index) {
      existing->name = name;
      existing->direction = r.value;
      return;
    }
  }
  auto added = std::make_unique<GuiPin>();
  added->number = number;
  added->datatype = r.index;
  added->direction = r.value;
  added->name = name;
  addGuiPin(std::move(added));
}

int Instance::copyWideText(const GuiPin& g, const Request& r) const {
  // One unit per byte: the texts are in the Windows code page, whose
  // first 256 code points match Latin-1.
  const int length = static_cast<int>(g.text.size());
  if (r.value > 0 && r.ptr) {
    auto* units = static_cast<char16_t*>(r.ptr);
    const int n = std::min(length, r.value);
    for (int k = 0; k < n; ++k) units[k] = static_cast<unsigned char>(g.text[k]);
    if (n < r.value) units[n] = u'\0';
  }
  return length;
}

void Instance::toScreen(const Request& r) {
  if (!r.ptr) {
    fault("GR_TO_SCREEN without a point");
    return;
  }
  Point point;
  std::memcpy(&point, r.ptr, sizeof point);
  point.x += host_.contexts().screenDx();
  point.y += host_.contexts().screenDy();
  std::memcpy(r.ptr, &point, sizeof point);
}

}  // namespace testhost
