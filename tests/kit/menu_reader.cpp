/*
 * Turns a popup menu into a list of entries in item order, asking the system on Windows and the
 * headless recorder elsewhere, so that one expected list serves both.
 */
#include "menu_reader.h"

#if defined(_WIN32)
#include <windows.h>

std::vector<MenuEntry> menuEntries(platform::MenuHandle menu) {
  auto* handle = static_cast<HMENU>(menu);
  std::vector<MenuEntry> entries;
  // This is -1 on failure; the loop then never runs and the result is empty.
  const int count = GetMenuItemCount(handle);
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text - 1;
    if (!GetMenuItemInfoA(handle, static_cast<UINT>(i), TRUE, &info)) continue;
    const unsigned flags = (info.fType & MFT_MENUBARBREAK) | (info.fState & MFS_CHECKED);
    entries.push_back({flags, info.wID, text});
  }
  return entries;
}

#else
#include "platform/headless.h"

std::vector<MenuEntry> menuEntries(platform::MenuHandle menu) {
  std::vector<MenuEntry> entries;
  const platform::headless::Menu* m = platform::headless::findMenu(menu);
  // An unknown menu reads as one without items.
  if (!m) return entries;
  for (const auto& item : m->items) entries.push_back({item.flags, item.id, item.text});
  return entries;
}
#endif
