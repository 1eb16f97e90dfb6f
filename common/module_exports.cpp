// The two functions the host looks up by name in every module library.
#include "module_skeleton.h"

#if defined(_WIN32)
#define SE_EXPORT extern "C" __declspec(dllexport)
#else
#define SE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

SE_EXPORT int SE_CDECL getModuleProperties(int index, ModuleProperties* props) {
  if (!props) return 0;
  if (kLibrary.early_sdk_revision) props->sdk_revision = kLibrary.early_sdk_revision;
  if (index != 0) return 0;
  kLibrary.fillModuleProperties(props);
  return 1;
}

SE_EXPORT void* SE_CDECL makeModule(int index, int kind, HostCallback host, int host_cookie) {
  if (index != 0) return nullptr;
  if (kind == 1) {
    SEModule_base* module = kLibrary.createModule(host, host_cookie);
    return module ? module->record() : nullptr;
  }
  if (kind == 2 && kLibrary.createGuiModule) {
    SEGUI_base* gui = kLibrary.createGuiModule(host, host_cookie);
    return gui ? gui->record() : nullptr;
  }
  return nullptr;
}
