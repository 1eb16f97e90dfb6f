/*
 * Implements the two painters a Canvas chooses between, one on GDI and one on GDI+. Each call
 * makes the pens, brushes or fonts it needs, draws, and lets the scoped wrappers release them on
 * return, so no drawing object is kept between calls except the GDI+ graphics. GDI reads packed
 * and GDI+ reads argb from the same PinColour. No painter tests none(), so a caller has to leave
 * out a part whose colour is off.
 */
#include "paint.h"

#include "platform/wide_text.h"

namespace paint {

using platform::ColorRef;
using platform::Point;

// ---- GDI ----

void GdiPainter::fillRect(const PinColour& c, int x, int y, int w, int h) {
  const GdiScoped brush(platform::createSolidBrush(static_cast<ColorRef>(c.packed)));
  // Rect takes edges, not a size: x = 10 and w = 5 give a right edge of 15, and columns 10 to 14
  // are painted.
  platform::fillRect(dc_, platform::Rect{x, y, x + w, y + h}, brush.get());
}

void GdiPainter::line(const PinColour& c, int width, int x1, int y1, int x2, int y2) {
  const GdiScoped pen(platform::createPen(platform::kPenSolid, width, static_cast<ColorRef>(c.packed)));
  const Selection selected(dc_, pen.get());
  platform::moveToEx(dc_, x1, y1, nullptr);
  platform::lineTo(dc_, x2, y2);
}

void GdiPainter::polyline(const PinColour& c, int width, const Point* points, int n) {
  const GdiScoped pen(platform::createPen(platform::kPenSolid, width, static_cast<ColorRef>(c.packed)));
  const Selection selected(dc_, pen.get());
  platform::polyline(dc_, points, n);
}

void GdiPainter::fillPolygon(const PinColour& c, const Shading*, const Point* points, int n) {
  const ColorRef colour = static_cast<ColorRef>(c.packed);
  const GdiScoped pen(platform::createPen(platform::kPenSolid, 1, colour));
  const GdiScoped brush(platform::createSolidBrush(colour));
  // Scopes unwind in reverse: both old objects are selected back before the brush and pen are
  // deleted.
  const Selection pen_selected(dc_, pen.get());
  const Selection brush_selected(dc_, brush.get());
  platform::polygon(dc_, points, n);
}

// ---- GDI+ ----

GdiplusPainter::GdiplusPainter(platform::DeviceContext dc, bool smooth) {
  platform::gdipCreateFromHDC(dc, graphics_.out());
  // Without smoothing the graphics object keeps the GDI+ default modes.
  if (!smooth) return;
  platform::gdipSetSmoothingMode(graphics_.get(), platform::SmoothingModeAntiAlias);
  platform::gdipSetPixelOffsetMode(graphics_.get(), platform::PixelOffsetModeHighQuality);
  platform::gdipSetInterpolationMode(graphics_.get(), platform::InterpolationModeHighQualityBicubic);
}

void GdiplusPainter::fillRect(const PinColour& c, int x, int y, int w, int h) {
  Brush brush;
  platform::gdipCreateSolidFill(c.argb, brush.out());
  platform::gdipFillRectangleI(graphics_.get(), brush.get(), x, y, w, h);
}

void GdiplusPainter::line(const PinColour& c, int width, int x1, int y1, int x2, int y2) {
  Pen pen;
  // World units equal pixels until a caller sets a transform through graphics(), which then scales
  // the width too.
  platform::gdipCreatePen1(c.argb, static_cast<float>(width), platform::UnitWorld, pen.out());
  platform::gdipDrawLineI(graphics_.get(), pen.get(), x1, y1, x2, y2);
}

void GdiplusPainter::polyline(const PinColour& c, int width, const Point* points, int n) {
  Pen pen;
  platform::gdipCreatePen1(c.argb, static_cast<float>(width), platform::UnitWorld, pen.out());
  platform::gdipDrawCurve2I(graphics_.get(), pen.get(), points, n, 0.0f);
}

void GdiplusPainter::fillPolygon(const PinColour& c, const Shading* shading, const Point* points,
                                 int n) {
  Brush brush;
  if (shading) {
    platform::gdipCreateLineBrushI(&shading->from, &shading->to, c.argb, shading->to_argb,
                                   platform::WrapModeTile, brush.out());
    // Flipping makes the gradient run back instead of jumping: with from at y = 0 and to at y =
    // 100, y = 150 is halfway back and y = 200 has the fill colour again.
    platform::gdipSetLineWrapMode(brush.get(), platform::WrapModeTileFlipX);
  }
  // A gradient of no length cannot be made; the fill keeps the colour.
  if (!brush) platform::gdipCreateSolidFill(c.argb, brush.out());
  // Alternate mode leaves an area unfilled where the outline encloses it twice.
  platform::gdipFillPolygonI(graphics_.get(), brush.get(), points, n, platform::FillModeAlternate);
}

void GdiplusPainter::text(const PinColour& c, const char* text, float x, float y, float size) {
  constexpr int kMaxUnits = 256;
  FontFamily family;
  Font font;
  Brush brush;
  platform::gdipCreateFontFamilyFromName(u"Arial", nullptr, family.out());
  platform::gdipCreateFont(family.get(), size, platform::FontStyleRegular, platform::UnitPixel,
                           font.out());
  platform::gdipCreateSolidFill(c.argb, brush.out());
  char16_t wide[kMaxUnits + 1];
  // Length -1 converts the terminator too, which the draw call below relies on to find the end. A
  // failed conversion returns 0, and the text is then drawn as empty, not from an unset buffer.
  if (platform::multiByteToWide(text, -1, wide, kMaxUnits + 1) <= 0) wide[0] = u'\0';
  const platform::RectF at{x, y, 0.0f, 0.0f};  // no layout box: nothing clips
  platform::gdipDrawString(graphics_.get(), wide, -1, font.get(), &at, nullptr, brush.get());
}

}  // namespace paint
