#include "platform/headless.h"

namespace platform::headless {

void resetMenus();

void reset() {
  resetMenus();
  setTickCount(0);
}

}  // namespace platform::headless
