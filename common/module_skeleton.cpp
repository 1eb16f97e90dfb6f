#include "module_skeleton.h"

#include <new>

namespace {
// Kept for the library's lifetime; nothing reads it.
void* g_instance_handle = nullptr;
}  // namespace

int dllEntry(void* instance, unsigned long, void*) {
  g_instance_handle = instance;
  return 1;
}

void SE_CDECL processIdle(void* object, int, int) {
  static_cast<SEModule_base*>(object)->HostRequest(HR_SLEEP);
}

void sendToGui(SEModule_base* module, int value, int index, void* ptr) {
  module->HostRequest(HR_TO_GUI, index, value, ptr);
}

void sendToDsp(SEGUI_base* gui, int value, int index, void* ptr) {
  gui->HostRequest(GR_TO_DSP, index, value, ptr);
}
