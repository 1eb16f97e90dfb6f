/*
 * Answers the host's identity questions from a module's ModuleIdentity and relays idle requests
 * and messages between the audio and GUI sides to the objects concerned.
 */
#include "module_skeleton.h"

#include <new>

namespace {
// Kept for the library's lifetime; nothing reads it.
void* g_instance_handle = nullptr;
}  // namespace

// Precondition: props is not null; getModuleProperties returns before this call when it is.
void fillModuleProperties(const ModuleIdentity& identity, ModuleProperties* props) {
  props->sdk_revision = identity.sdk_revision;
  props->title_text = identity.title;
  props->ident_text = identity.ident;
  props->about_text = identity.about;
  if (identity.option_bits) props->option_bits = identity.option_bits;
  if (identity.view_bits) props->view_bits = identity.view_bits;
}

int dllEntry(void* instance, unsigned long, void*) {
  g_instance_handle = instance;
  return 1;
}

// The cast from void* adjusts nothing, so object must be the address of the SEModule_base itself.
void SE_CDECL processIdle(void* object, int, int) {
  static_cast<SEModule_base*>(object)->sleep();
}

void sendToGui(SEModule_base* module, int value, int index, void* ptr) {
  module->toGui(value, index, ptr);
}

void sendToDsp(SEGUI_base* gui, int value, int index, void* ptr) {
  gui->toDsp(value, index, ptr);
}
