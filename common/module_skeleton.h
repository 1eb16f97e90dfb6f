#pragma once
// What makes a library a module: the description each deliverable gives of
// itself, and the small routines several modules share.

#include "host_interface/se_gui_base.h"
#include "host_interface/se_module_base.h"

// What a deliverable supplies to the two exports.
struct LibraryDescription {
  void (*fillModuleProperties)(ModuleProperties* props);
  SEModule_base* (*createModule)(HostCallback host, int host_cookie);
  // Null for a module without a GUI object.
  SEGUI_base* (*createGuiModule)(HostCallback host, int host_cookie);
  // Written into the record before the index is tested; 0 writes nothing.
  int early_sdk_revision;
};

// Each deliverable defines its own.
extern const LibraryDescription kLibrary;

template <class T>
SEModule_base* createModuleOf(HostCallback host, int host_cookie) {
  return new (std::nothrow) T(host, host_cookie);
}

template <class T>
SEGUI_base* createGuiModuleOf(HostCallback host, int host_cookie) {
  return new (std::nothrow) T(host, host_cookie);
}

// The library entry routine; records the instance handle and answers 1.
int dllEntry(void* instance, unsigned long reason, void* reserved);

// A process function that only asks the host to let the module sleep.
void SE_CDECL processIdle(void* object, int start, int count);

// Messages between the two sides of one instance, through the host.
void sendToGui(SEModule_base* module, int value, int index, void* ptr);
void sendToDsp(SEGUI_base* gui, int value, int index, void* ptr);
