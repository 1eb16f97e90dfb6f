#include "platform/headless.h"

namespace platform::headless {

void resetMenus();
void resetDraw();

void reset() {
  resetMenus();
  resetDraw();
  setTickCount(0);
}

}  // namespace platform::headless
