// The two functions the host looks up by name in every module library.
#include "module_skeleton.h"

#if defined(_WIN32)
#define SE_EXPORT extern "C" __declspec(dllexport)
#else
#define SE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

SE_EXPORT int SE_CDECL getModuleProperties(int index, ModuleProperties* props) {
  if (!props) return 0;
  const ModuleIdentity& identity = kLibrary.identity;
  if (identity.revision_before_index) props->sdk_revision = identity.sdk_revision;
  if (index != 0) return 0;
  fillModuleProperties(identity, props);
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
    if (!gui) return nullptr;
    // Before anything else the panel is asked for: as its constructor's last act.
    const PanelArea& area = kLibrary.identity.panel;
    if (area.requested()) gui->requestArea(area.width, area.height, area.mode);
    return gui->record();
  }
  return nullptr;
}
