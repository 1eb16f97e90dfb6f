/*
 * A clock that stands at zero until setTickCount moves it, by hand.
 */
#include "platform/headless.h"

namespace platform {
namespace {
uint32_t g_tick_count = 0;
}

uint32_t tickCount() { return g_tick_count; }

namespace headless {
void setTickCount(uint32_t ms) { g_tick_count = ms; }
}  // namespace headless
}  // namespace platform
