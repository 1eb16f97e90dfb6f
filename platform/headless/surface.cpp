// Headless surfaces are device contexts the recorder knows: what a panel
// draws into one is read from drawOps(), there are no pixels.
#include "draw_recorder.h"
#include "platform/surface.h"

namespace platform {

using namespace draw_recorder;

bool surfaceCreate(Surface& surface, int width, int height) {
  auto o = op("surfaceCreate");
  o.numbers = {double(width), double(height)};
  surface = Surface{};
  o.ok = width > 0 && height > 0;
  if (o.ok) {
    const uintptr_t handle = makeObject({0, "Surface", {}, o.numbers, {}, {}, {}, false});
    o.handles = {handle};
    surface.dc = asHandle(handle);
    surface.width = width;
    surface.height = height;
  }
  const bool ok = o.ok;
  record(std::move(o));
  return ok;
}

uint32_t surfacePixel(const Surface&, int, int) { return 0; }

bool surfaceSavePng(const Surface& surface, const char* path) {
  auto o = op("surfaceSavePng");
  o.handles = {reinterpret_cast<uintptr_t>(surface.dc)};
  o.text = path ? path : "";
  o.ok = live(surface.dc, {"Surface"}) != nullptr && path;
  record(std::move(o));
  return false;
}

void surfaceDestroy(Surface& surface) {
  auto o = op("surfaceDestroy");
  const auto handle = reinterpret_cast<uintptr_t>(surface.dc);
  o.handles = {handle};
  auto* object = live(handle, {"Surface"});
  o.ok = object != nullptr;
  if (object) {
    // Like DeleteDC, this lets go of whatever was selected into it.
    object->deleted = true;
    state().dcs.erase(handle);
  }
  record(std::move(o));
  surface = Surface{};
}

}  // namespace platform
