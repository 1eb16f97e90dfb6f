/*
 * Hands each drawing call to its GDI namesake, casting the untyped handles back to Windows types
 * and turning a BOOL into a bool. No state is kept here, and a failure comes back as GDI's own
 * null or zero result.
 */
#include <windows.h>

#include "platform/gdi.h"

namespace platform {

// Rect and Point are reinterpreted in place, never copied. A size that drifted would make GDI read
// wrong coordinates, and polygon and polyline would step wrongly through their arrays.
static_assert(sizeof(Rect) == sizeof(RECT));
static_assert(sizeof(Point) == sizeof(POINT));

GdiObject createSolidBrush(ColorRef colour) { return CreateSolidBrush(colour); }

GdiObject createPen(int style, int width, ColorRef colour) { return CreatePen(style, width, colour); }

GdiObject selectObject(DeviceContext dc, GdiObject object) {
  return SelectObject(static_cast<HDC>(dc), static_cast<HGDIOBJ>(object));
}

bool deleteObject(GdiObject object) { return DeleteObject(static_cast<HGDIOBJ>(object)) != 0; }

bool fillRect(DeviceContext dc, const Rect& rect, GdiObject brush) {
  return FillRect(static_cast<HDC>(dc), reinterpret_cast<const RECT*>(&rect), static_cast<HBRUSH>(brush)) != 0;
}

bool moveToEx(DeviceContext dc, int x, int y, Point* previous) {
  return MoveToEx(static_cast<HDC>(dc), x, y, reinterpret_cast<POINT*>(previous)) != 0;
}

bool lineTo(DeviceContext dc, int x, int y) { return LineTo(static_cast<HDC>(dc), x, y) != 0; }

bool polygon(DeviceContext dc, const Point* points, int count) {
  return Polygon(static_cast<HDC>(dc), reinterpret_cast<const POINT*>(points), count) != 0;
}

bool polyline(DeviceContext dc, const Point* points, int count) {
  return Polyline(static_cast<HDC>(dc), reinterpret_cast<const POINT*>(points), count) != 0;
}

}  // namespace platform
