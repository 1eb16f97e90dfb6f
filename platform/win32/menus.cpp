/*
 * Passes the platform layer's popup menu calls and its tick counter straight to Win32, turning
 * BOOL results into bool.
 */
#include <windows.h>

#include "platform/platform.h"

namespace platform {

MenuHandle createPopupMenu() { return CreatePopupMenu(); }

bool appendMenu(MenuHandle menu, unsigned flags, uintptr_t id, const char* text) {
  return AppendMenuA(static_cast<HMENU>(menu), flags, id, text) != 0;
}

int trackPopupMenu(MenuHandle menu, unsigned flags, int x, int y, WindowHandle owner) {
  return TrackPopupMenuEx(static_cast<HMENU>(menu), flags, x, y, reinterpret_cast<HWND>(owner),
                          nullptr);
}

bool destroyMenu(MenuHandle menu) { return DestroyMenu(static_cast<HMENU>(menu)) != 0; }

// Milliseconds in 32 bits wrap to 0 after about 49.7 days, so compare by unsigned difference.
uint32_t tickCount() { return GetTickCount(); }

}  // namespace platform
