#pragma once
// A memory bitmap a panel paints into: its device context goes to drawGui,
// and the picture can be saved as a PNG. On Windows a 32-bit DIB section
// selected into a memory DC; headless, a fake device context whose drawing
// the recorder keeps (platform/headless_draw.h).

#include <cstdint>

#include "platform/draw_types.h"

namespace platform {

struct Surface {
  DeviceContext dc = nullptr;
  int width = 0;
  int height = 0;
  GdiObject bitmap = nullptr;
  GdiObject previous_bitmap = nullptr;  // selected back before the DC goes
  uint32_t* pixels = nullptr;           // top-down rows of 0x00RRGGBB; null headless
                                        // (GdiFlush before reading, as surfacePixel does)
};

// Fills the surface cleared to black; false when it could not be made.
PLATFORM_API bool surfaceCreate(Surface& surface, int width, int height);
// Colour of a pixel without its alpha byte; 0 outside or headless.
PLATFORM_API uint32_t surfacePixel(const Surface& surface, int x, int y);
// Writes a PNG; headless there are no pixels, so it writes nothing and
// answers false.
PLATFORM_API bool surfaceSavePng(const Surface& surface, const char* path);
PLATFORM_API void surfaceDestroy(Surface& surface);

}  // namespace platform
