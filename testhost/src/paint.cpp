#include "testhost/paint.h"

#include "platform/surface.h"
#include "testhost/host.h"

namespace testhost {

bool paintPanel(Instance& instance, const std::string& png_path, std::string* error) {
  const WindowInfo& w = instance.window();
  platform::Surface surface;
  if (!platform::surfaceCreate(surface, w.width, w.height)) {
    if (error) *error = "no surface of " + std::to_string(w.width) + "x" + std::to_string(w.height);
    return false;
  }
  Host& host = instance.host();
  host.setDrawContextProvider([&](Instance&, const WindowInfo&) { return surface.dc; });
  instance.draw();
  host.setDrawContextProvider(nullptr);
  bool ok = true;
  if (!png_path.empty() && !platform::surfaceSavePng(surface, png_path.c_str())) {
    if (error) *error = "no PNG written (a headless surface has no pixels)";
    ok = false;
  }
  platform::surfaceDestroy(surface);
  return ok;
}

}  // namespace testhost
