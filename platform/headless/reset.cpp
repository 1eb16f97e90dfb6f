/*
 * Clears the recorded menus, drawing and dialogs, then zeroes the clock.
 */
#include "platform/headless.h"

namespace platform::headless {

void resetMenus();
void resetDraw();
void resetDialogs();

void reset() {
  resetMenus();
  resetDraw();
  resetDialogs();
  setTickCount(0);
}

}  // namespace platform::headless
