#pragma once
// The GUI side of a module: the record the host calls, pin value handles
// and the base class every deliverable's GuiModule derives from.

#include <cstdint>
#include <string>

#include "se_contract.h"
#include "se_records.h"

class SEGUI_base;

// Names one GUI pin of one GUI object. guiPinAt hands out a single shared
// handle: use it before the next guiPinAt.
struct GuiPinHandle {
  int32_t index;
  SEGUI_base* owner;

  void writeText(const char* text);
  void writeText(const std::string& text) { writeText(text.c_str()); }
  std::string readText();
  int readInt();
  float readFloat();
  void writeInt(int v);
  void writeFloat(float f);
  std::u16string readWideText();
};
static_assert(sizeof(GuiPinHandle) == 8);

class SEGUI_base {
 public:
  SEGUI_base(HostCallback seaudioMaster, int host_cookie);
  SEGUI_base(const SEGUI_base&) = delete;
  SEGUI_base& operator=(const SEGUI_base&) = delete;

  // Virtual operations, in the host's slot order.
  virtual ~SEGUI_base();                                                           // 0
  virtual int guiCommand(int opcode, int index, int value, void* ptr, float opt);  // 1
  virtual void guiOpen(bool flag);                                                 // 2
  virtual void guiClose();                                                         // 3
  virtual void drawGui(void* device_context, WindowInfo* wi);                      // 4
  virtual void mouseDown(WindowInfo* wi, int flags, Point point);                  // 5
  virtual void mouseUp(WindowInfo* wi, int flags, Point point);                    // 6
  virtual void mouseMove(WindowInfo* wi, int flags, Point point);                  // 7
  virtual void guiNoticePtrA(void*);                                                    // 8
  virtual void guiNoticePtrB(void*);                                                    // 9
  virtual bool guiAskFlag();                                                       // 10
  virtual void guiNoticeIndexA(int);                                                     // 11
  virtual void guiNoticeIndexB(int);                                                     // 12
  virtual void dspMessage(int value, int index, void* ptr);                        // 13
  virtual void guiPinChanged(GuiPinHandle* pin);                                   // 14

  GuiRecord* record() { return &m_record; }

  // ---- named requests: panel code sends these, never a bare GR_ code ----

  // Asks for a later GC_DRAW. Panels go through RepaintCoalescer
  // (common/repaint.h), which sends this once per paint at most.
  void repaint();
  // The panel's size and the host's area mode; sent once, before drawing.
  void requestArea(int width, int height, int mode);
  // A message to this instance's audio side, which receives guiMessage
  // (value, index, ptr); ptr stays ours until it is answered.
  void toDsp(int value, int index, void* ptr);
  // The pin's text, with the buffer size the host is told (0: none given).
  void setPinText(int pin, const char* text, int size = 0);
  // The list becomes the choice list of a DT_CHOICE GUI pin.
  void setPinChoices(int pin, const char* list, int size);

  int HostRequest(int opcode, int index = 0, int value = 0, void* ptr = nullptr, float opt = 0.0f);
  GuiPinHandle* guiPinAt(int index);
  void registerGuiPin(int datatype, int direction, const char* name);
  void captureMouse(WindowInfo* wi);
  void releaseMouse(WindowInfo* wi);
  bool mouseCaptured(WindowInfo* wi);

  // The window a popup menu belongs to: the first parent context that has a
  // window handle, or 0 when the walk finds none.
  intptr_t findOwnerWindow(WindowInfo* wi);
  // Converts a point of this panel to screen coordinates, in place.
  void toScreen(WindowInfo* wi, Point* point);

 private:
  static int SE_CDECL dispatchGuiCommand(void* record, int opcode, int index, int value, void* ptr,
                                         float opt);

  HostCallback seaudioMaster;
  GuiRecord m_record;
};
