#pragma once
// The GDI subset the waveform painter draws with, one function per Windows
// call and with its arguments.

#include "platform/draw_types.h"

namespace platform {

// CreatePen styles.
constexpr int kPenSolid = 0;
constexpr int kPenDash = 1;
constexpr int kPenDot = 2;
constexpr int kPenNull = 5;

PLATFORM_API GdiObject createSolidBrush(ColorRef colour);
PLATFORM_API GdiObject createPen(int style, int width, ColorRef colour);
// Returns the object of the same kind that was selected before, or null.
PLATFORM_API GdiObject selectObject(DeviceContext dc, GdiObject object);
// Fails for an object still selected into a device context, as Windows does.
PLATFORM_API bool deleteObject(GdiObject object);

PLATFORM_API bool fillRect(DeviceContext dc, const Rect& rect, GdiObject brush);
// previous may be null.
PLATFORM_API bool moveToEx(DeviceContext dc, int x, int y, Point* previous);
PLATFORM_API bool lineTo(DeviceContext dc, int x, int y);
// With the selected pen and brush; the polygon closes itself.
PLATFORM_API bool polygon(DeviceContext dc, const Point* points, int count);
PLATFORM_API bool polyline(DeviceContext dc, const Point* points, int count);

}  // namespace platform
