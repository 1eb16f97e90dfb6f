/*
 * Carries calls between the host and one GUI object in both directions. The host enters at
 * dispatchGuiCommand, which finds the object through its record and lets guiCommand choose the
 * virtual operation; panel code and pin handles go out through HostRequest. The base operations do
 * nothing, so a panel overrides just those it needs. A pin handle holds no value of its own: a
 * read asks the host again.
 */
#include "se_gui_base.h"

#include <cstring>
#include <vector>

namespace {

// The handle guiPinAt answers; shared by every GUI object of the library,
// which is safe because only the GUI thread uses it, and at once.
GuiPinHandle g_pin_handle;

// A parent chain longer than this is taken as a loop in the host's answers.
constexpr int kMaxPopupWalkSteps = 64;

}  // namespace

// ---- GuiPinHandle ----

void GuiPinHandle::writeText(const char* text) { owner->setPinText(index, text); }

std::string GuiPinHandle::readText() {
  // The answer is an address carried in an int. The text is copied at once, so the result does not
  // depend on how long the host keeps its buffer; address 0 reads as empty text.
  const char* text = intToAddress<const char>(owner->HostRequest(GR_GET_PIN_TEXT, index));
  return text ? std::string(text) : std::string();
}

int GuiPinHandle::readInt() {
  // Starts at 0 so that a host that writes nothing still gives a defined value.
  int32_t v = 0;
  owner->HostRequest(GR_GET_PIN_VALUE, index, 0, &v);
  return v;
}

float GuiPinHandle::readFloat() {
  float v = 0.0f;
  owner->HostRequest(GR_GET_PIN_VALUE, index, 0, &v);
  return v;
}

// Integer and float writes share one request: an integer travels in value, a float in opt, and the
// other stays 0.
void GuiPinHandle::writeInt(int v) { owner->HostRequest(GR_SET_PIN_VALUE, index, v, nullptr, 0.0f); }

void GuiPinHandle::writeFloat(float f) {
  owner->HostRequest(GR_SET_PIN_VALUE, index, 0, nullptr, f);
}

std::u16string GuiPinHandle::readWideText() {
  // Asked without a buffer, the host answers the length; the second request passes that length
  // with a buffer to fill. For n = 5 the buffer has 6 units and the last stays 0.
  const int n = owner->HostRequest(GR_GET_PIN_WIDE_TEXT, index, 0, nullptr);
  if (n <= 0) return std::u16string();
  // One unit more than the host may write keeps the text terminated.
  std::vector<char16_t> buffer(static_cast<size_t>(n) + 1, u'\0');
  owner->HostRequest(GR_GET_PIN_WIDE_TEXT, index, n, buffer.data());
  // Built from the pointer alone, so the text ends at the first zero unit even if the host wrote
  // fewer than n.
  return std::u16string(buffer.data());
}

// ---- SEGUI_base ----

SEGUI_base::SEGUI_base(HostCallback callback, int host_cookie) : seaudioMaster(callback) {
  // Clears the fields that are not set below, so the host finds zeros there.
  std::memset(&m_record, 0, sizeof m_record);
  m_record.signature = kGuiRecordSignature;
  m_record.layout_version = 1;
  m_record.command_entry = &SEGUI_base::dispatchGuiCommand;
  m_record.host_cookie = host_cookie;
  m_record.object_ptr = this;
}

SEGUI_base::~SEGUI_base() = default;
void SEGUI_base::guiOpen(bool) {}
void SEGUI_base::guiClose() {}
void SEGUI_base::drawGui(void*, WindowInfo*) {}
void SEGUI_base::mouseDown(WindowInfo*, int, Point) {}
void SEGUI_base::mouseUp(WindowInfo*, int, Point) {}
void SEGUI_base::mouseMove(WindowInfo*, int, Point) {}
void SEGUI_base::guiNoticePtrA(void*) {}
void SEGUI_base::guiNoticePtrB(void*) {}
bool SEGUI_base::guiAskFlag() { return false; }
void SEGUI_base::guiNoticeIndexA(int) {}
void SEGUI_base::guiNoticeIndexB(int) {}
void SEGUI_base::dspMessage(int, int, void*) {}
void SEGUI_base::guiPinChanged(GuiPinHandle*) {}

int SEGUI_base::HostRequest(int opcode, int index, int value, void* ptr, float opt) {
  SE_CHECK(seaudioMaster);
  // Without a callback every request answers 0, which the pin readers turn into 0 or empty text.
  if (!seaudioMaster) return 0;
  return seaudioMaster(&m_record, opcode, index, value, ptr, opt);
}

void SEGUI_base::repaint() { HostRequest(GR_REPAINT); }

void SEGUI_base::requestArea(int width, int height, int mode) {
  HostRequest(GR_AREA_SIZE, width, height);
  HostRequest(GR_AREA_MODE, mode);
}

void SEGUI_base::toDsp(int value, int index, void* ptr) { HostRequest(GR_TO_DSP, index, value, ptr); }

void SEGUI_base::setPinText(int pin, const char* text, int size) {
  HostRequest(GR_SET_PIN_TEXT, pin, size, const_cast<char*>(text ? text : ""));
}

void SEGUI_base::setPinChoices(int pin, const char* list, int size) {
  HostRequest(GR_SET_PIN_CHOICES, pin, size, const_cast<char*>(list ? list : ""));
}

GuiPinHandle* SEGUI_base::guiPinAt(int index) {
  g_pin_handle.index = index;
  g_pin_handle.owner = this;
  return &g_pin_handle;
}

void SEGUI_base::registerGuiPin(int datatype, int direction, const char* name) {
  HostRequest(GR_ADD_PIN, datatype, direction, const_cast<char*>(name));
}

void SEGUI_base::captureMouse(WindowInfo* wi) { HostRequest(GR_CAPTURE_MOUSE, 0, 0, wi); }
void SEGUI_base::releaseMouse(WindowInfo* wi) { HostRequest(GR_RELEASE_MOUSE, 0, 0, wi); }
bool SEGUI_base::mouseCaptured(WindowInfo* wi) {
  return HostRequest(GR_MOUSE_CAPTURED, 0, 0, wi) != 0;
}

intptr_t SEGUI_base::findOwnerWindow(WindowInfo* wi) {
  // The walk asks for the parent first, so the panel's own context is never the answer, even if it
  // has a window handle.
  int context = addressToInt(wi->context);
  for (int step = 0; step < kMaxPopupWalkSteps; ++step) {
    context = HostRequest(GR_PARENT_CONTEXT, context);
    if (context == 0) return 0;
    const int handle = HostRequest(GR_WINDOW_HANDLE, context);
    if (handle != 0) return handle;
  }
  return 0;
}

void SEGUI_base::toScreen(WindowInfo* wi, Point* point) {
  HostRequest(GR_TO_SCREEN, addressToInt(wi->context), 0, point);
}

int SEGUI_base::guiCommand(int opcode, int index, int value, void* ptr, float opt) {
  auto* wi = static_cast<WindowInfo*>(ptr);
  int flags = 0;
  std::memcpy(&flags, &opt, sizeof flags);  // the flags travel as the raw bits of opt
  // For the mouse commands index and value are the two coordinates; the other commands ignore this
  // point.
  const Point point{index, value};
  switch (opcode) {
    case GC_OPEN:
      guiOpen(index == 1);
      return 0;
    case GC_CLOSE:
      guiClose();
      // guiClose runs while the derived object is still whole. After the delete no member may be
      // touched, so the answer is a constant; the object must have been created with new.
      delete this;
      return 1;
    case GC_DRAW:
      // Here index carries the device context as an address, and ptr carries the window
      // information.
      drawGui(intToAddress<void>(index), wi);
      return 0;
    case GC_MOUSE_DOWN:
      mouseDown(wi, flags, point);
      return 0;
    case GC_MOUSE_UP:
      mouseUp(wi, flags, point);
      return 0;
    case GC_MOUSE_MOVE:
      mouseMove(wi, flags, point);
      return 0;
    case GC_DSP_MESSAGE:
      dspMessage(value, index, ptr);
      return 0;
    case GC_PIN_CHANGED: {
      // A handle of its own, not the shared one, so a guiPinAt call inside guiPinChanged cannot
      // redirect it. It ends with this call, so an override must not keep its address.
      GuiPinHandle handle{index, this};
      guiPinChanged(&handle);
      return 0;
    }
    case GC_NOTICE_PTR_A:
      guiNoticePtrA(ptr);
      return 0;
    case GC_NOTICE_PTR_B:
      guiNoticePtrB(ptr);
      return 0;
    case GC_ASK_FLAG:
      return guiAskFlag() ? 1 : 0;
    case GC_NOTICE_INDEX_A:
      guiNoticeIndexA(index);
      return 0;
    case GC_NOTICE_INDEX_B:
      guiNoticeIndexB(index);
      return 0;
    default:
      return 0;
  }
}

int SE_CDECL SEGUI_base::dispatchGuiCommand(void* record, int opcode, int index, int value,
                                            void* ptr, float opt) {
  // The constructor stored a SEGUI_base pointer as void*, so it must be cast back to exactly that
  // type before the virtual call reaches the derived class.
  auto* object = static_cast<SEGUI_base*>(static_cast<GuiRecord*>(record)->object_ptr);
  return object->guiCommand(opcode, index, value, ptr, opt);
}
