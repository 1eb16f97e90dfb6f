// The GDI+ flat calls, passed straight through. Our points, rectangles and
// start-up record share the Windows layouts.
#include "gdiplus_imports.h"
#include "platform/gdip.h"

namespace platform {

// Point arrays are cast, not copied, so element i must sit at the same offset, i times 8 bytes, in
// both types.
static_assert(sizeof(Point) == sizeof(POINT));
// Four floats with no padding, since gdipDrawString passes the layout pointer on as it is.
static_assert(sizeof(RectF) == 16);
// Holds only where a pointer is four bytes, so this file builds for 32-bit targets alone.
static_assert(sizeof(GdiplusStartupInput) == 16, "GdiplusStartupInput of 32-bit Windows");

namespace {
// Both overloads return the caller's own memory under another type: nothing is allocated, and null
// stays null.
const POINT* win(const Point* points) { return reinterpret_cast<const POINT*>(points); }
// WCHAR and char16_t are both 16 bits wide on Windows but distinct types, hence the cast.
const WCHAR* win(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }
// GpStatus has a fixed int base, so a number without a name here also survives the cast; 21 stays
// 21 and still differs from Ok.
GpStatus status(int s) { return static_cast<GpStatus>(s); }
}  // namespace

GpStatus gdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output) {
  // The token is written through a cast pointer, so a wider ULONG_PTR would overrun the caller's
  // variable.
  static_assert(sizeof(uintptr_t) == sizeof(ULONG_PTR));
  return status(GdiplusStartup(reinterpret_cast<ULONG_PTR*>(token), input, output));
}

void gdiplusShutdown(uintptr_t token) { GdiplusShutdown(token); }

// On success the new handle is written through graphics, and the caller ends it with
// gdipDeleteGraphics.
GpStatus gdipCreateFromHDC(DeviceContext dc, GpGraphics* graphics) {
  return status(GdipCreateFromHDC(static_cast<HDC>(dc), graphics));
}

GpStatus gdipDeleteGraphics(GpGraphics graphics) { return status(GdipDeleteGraphics(graphics)); }

GpStatus gdipSetSmoothingMode(GpGraphics graphics, SmoothingMode mode) {
  return status(GdipSetSmoothingMode(graphics, mode));
}

GpStatus gdipSetPixelOffsetMode(GpGraphics graphics, PixelOffsetMode mode) {
  return status(GdipSetPixelOffsetMode(graphics, mode));
}

GpStatus gdipSetInterpolationMode(GpGraphics graphics, InterpolationMode mode) {
  return status(GdipSetInterpolationMode(graphics, mode));
}

GpStatus gdipCreateSolidFill(Argb colour, GpBrush* brush) { return status(GdipCreateSolidFill(colour, brush)); }

GpStatus gdipCreateLineBrushI(const Point* from, const Point* to, Argb from_colour, Argb to_colour,
                              WrapMode wrap, GpBrush* brush) {
  // from and to each point at a single Point, not at an array.
  return status(GdipCreateLineBrushI(win(from), win(to), from_colour, to_colour, wrap, brush));
}

GpStatus gdipSetLineWrapMode(GpBrush brush, WrapMode wrap) { return status(GdipSetLineWrapMode(brush, wrap)); }

// Serves solid fills and gradients alike, as both are GpBrush handles.
GpStatus gdipDeleteBrush(GpBrush brush) { return status(GdipDeleteBrush(brush)); }

GpStatus gdipCreatePen1(Argb colour, float width, Unit unit, GpPen* pen) {
  return status(GdipCreatePen1(colour, width, unit, pen));
}

GpStatus gdipDeletePen(GpPen pen) { return status(GdipDeletePen(pen)); }

GpStatus gdipDrawLineI(GpGraphics graphics, GpPen pen, int x1, int y1, int x2, int y2) {
  return status(GdipDrawLineI(graphics, pen, x1, y1, x2, y2));
}

GpStatus gdipDrawCurve2I(GpGraphics graphics, GpPen pen, const Point* points, int count, float tension) {
  // count is the number of points, not of coordinates: three points are count 3, though they hold
  // six integers.
  return status(GdipDrawCurve2I(graphics, pen, win(points), count, tension));
}

GpStatus gdipDrawRectangleI(GpGraphics graphics, GpPen pen, int x, int y, int width, int height) {
  return status(GdipDrawRectangleI(graphics, pen, x, y, width, height));
}

GpStatus gdipFillRectangleI(GpGraphics graphics, GpBrush brush, int x, int y, int width, int height) {
  return status(GdipFillRectangleI(graphics, brush, x, y, width, height));
}

GpStatus gdipFillPolygonI(GpGraphics graphics, GpBrush brush, const Point* points, int count,
                          FillMode fill) {
  return status(GdipFillPolygonI(graphics, brush, win(points), count, fill));
}

GpStatus gdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection collection,
                                      GpFontFamily* family) {
  // No length goes along, so name must end with a zero.
  return status(GdipCreateFontFamilyFromName(win(name), collection, family));
}

GpStatus gdipDeleteFontFamily(GpFontFamily family) { return status(GdipDeleteFontFamily(family)); }

GpStatus gdipCreateFont(GpFontFamily family, float size, int style, Unit unit, GpFont* font) {
  return status(GdipCreateFont(family, size, style, unit, font));
}

GpStatus gdipDeleteFont(GpFont font) { return status(GdipDeleteFont(font)); }

GpStatus gdipDrawString(GpGraphics graphics, const char16_t* text, int length, GpFont font,
                        const RectF* layout, GpStringFormat format, GpBrush brush) {
  // length counts UTF-16 units, so a character outside the basic plane takes two of them. The
  // layout needs no cast here, unlike the text.
  return status(GdipDrawString(graphics, win(text), length, font, layout, format, brush));
}

}  // namespace platform
