#pragma once
// Test controls of the headless backend: the clock a test sets, the menus a
// module built, and the answers a test scripts for them. The drawing record
// and the file dialogs have their own headers, included here; reset() clears
// them too.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless_dialogs.h"
#include "platform/headless_draw.h"
#include "platform/platform.h"

namespace platform::headless {

struct MenuItem {
  unsigned flags;
  uintptr_t id;  // command id, or the submenu's handle
  std::string text;
};

struct Menu {
  MenuHandle handle;
  std::vector<MenuItem> items;
  bool destroyed;
};

struct TrackedMenu {
  MenuHandle menu;
  unsigned flags;
  int x;
  int y;
  WindowHandle owner;
  int answer;
};

PLATFORM_API void reset();
PLATFORM_API void setTickCount(uint32_t ms);

// Every menu created since the last reset, in creation order.
PLATFORM_API const std::vector<Menu>& menus();
PLATFORM_API const Menu* findMenu(MenuHandle handle);
// Answers for the next trackPopupMenu calls, in order; none left answers 0.
PLATFORM_API void scriptMenuChoice(int id);
PLATFORM_API const std::vector<TrackedMenu>& trackedMenus();

}  // namespace platform::headless
