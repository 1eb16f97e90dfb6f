#pragma once
// The paint kit: drawing objects that delete themselves at the end of their
// scope, and the painter a paint draws with, chosen once at its start (GDI
// or GDI+), so that a paint function reads as what it draws, not as a
// branch per call and a list of deletes at its end.
//
//   void GuiModule::drawGui(void* dc, WindowInfo* wi) {
//     repaint_.painted();
//     paint::Canvas canvas(dc, fx_mode_ == 0 ? paint::kGdi : paint::kGdiplus);
//     paint::Painter& p = canvas.painter();
//     p.fillRect(background_, 0, 0, wi->width, wi->height);
//     p.line(grid_, 1, 0, 12, wi->width, 12);
//   }
//
// Colours are PinColour (common/pin_colour.h), which carries both encodings;
// each painter takes the one its layer reads.

#include <cstdint>
#include <optional>

#include "common/pin_colour.h"
#include "platform/draw_types.h"
#include "platform/gdi.h"
#include "platform/gdip.h"

namespace paint {

// ---- scoped objects ----

// A GDI+ object, deleted at the end of its scope when it was made.
template <platform::GpStatus (*Delete)(void*)>
class GpScoped {
 public:
  GpScoped() = default;
  ~GpScoped() {
    if (handle_) Delete(handle_);
  }
  GpScoped(const GpScoped&) = delete;
  GpScoped& operator=(const GpScoped&) = delete;
  // Where a create call writes the new object.
  void** out() { return &handle_; }
  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};
using Graphics = GpScoped<platform::gdipDeleteGraphics>;
using Brush = GpScoped<platform::gdipDeleteBrush>;
using Pen = GpScoped<platform::gdipDeletePen>;
using Font = GpScoped<platform::gdipDeleteFont>;
using FontFamily = GpScoped<platform::gdipDeleteFontFamily>;

// A GDI pen or brush, deleted at the end of its scope. Declare it before
// the Selection that selects it, so that it is deselected first.
class GdiScoped {
 public:
  explicit GdiScoped(platform::GdiObject object) : object_(object) {}
  ~GdiScoped() {
    if (object_) platform::deleteObject(object_);
  }
  GdiScoped(const GdiScoped&) = delete;
  GdiScoped& operator=(const GdiScoped&) = delete;
  platform::GdiObject get() const { return object_; }

 private:
  platform::GdiObject object_;
};

// An object selected into a device context for the scope; what was selected
// before comes back at its end.
class Selection {
 public:
  Selection(platform::DeviceContext dc, platform::GdiObject object)
      : dc_(dc), old_(platform::selectObject(dc, object)) {}
  ~Selection() { platform::selectObject(dc_, old_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  platform::DeviceContext dc_;
  platform::GdiObject old_;
};

// ---- the painter ----

// A gradient fill: from the fill colour at from to the shading colour at
// to, mirrored every vector. Only GDI+ draws it; GDI fills solid.
struct Shading {
  platform::Point from;
  platform::Point to;
  uint32_t to_argb;
};

class Painter {
 public:
  virtual ~Painter() = default;
  // The rectangle x, y, w, h (right and bottom edges exclusive).
  virtual void fillRect(const PinColour& c, int x, int y, int w, int h) = 0;
  virtual void line(const PinColour& c, int width, int x1, int y1, int x2, int y2) = 0;
  // Straight segments through the points (GDI+: a curve of tension 0).
  virtual void polyline(const PinColour& c, int width, const platform::Point* points, int n) = 0;
  // The polygon filled; GDI outlines it in the same colour, one pixel wide.
  virtual void fillPolygon(const PinColour& c, const Shading* shading,
                           const platform::Point* points, int n) = 0;
};

class GdiPainter final : public Painter {
 public:
  explicit GdiPainter(platform::DeviceContext dc) : dc_(dc) {}
  void fillRect(const PinColour& c, int x, int y, int w, int h) override;
  void line(const PinColour& c, int width, int x1, int y1, int x2, int y2) override;
  void polyline(const PinColour& c, int width, const platform::Point* points, int n) override;
  void fillPolygon(const PinColour& c, const Shading* shading, const platform::Point* points,
                   int n) override;

 private:
  platform::DeviceContext dc_;
};

class GdiplusPainter final : public Painter {
 public:
  // Smooth: anti-aliased, high-quality pixel offset and interpolation.
  GdiplusPainter(platform::DeviceContext dc, bool smooth);
  void fillRect(const PinColour& c, int x, int y, int w, int h) override;
  void line(const PinColour& c, int width, int x1, int y1, int x2, int y2) override;
  void polyline(const PinColour& c, int width, const platform::Point* points, int n) override;
  void fillPolygon(const PinColour& c, const Shading* shading, const platform::Point* points,
                   int n) override;
  // Text in "Arial" at size pixels, its top left at x, y; UTF-8 or the
  // system code page as the platform layer converts it.
  void text(const PinColour& c, const char* text, float x, float y, float size = 10.0f);
  platform::GpGraphics graphics() const { return graphics_.get(); }

 private:
  Graphics graphics_;
};

enum Layer { kGdi, kGdiplus, kGdiplusSmooth };

// One paint: the painter is chosen here, once, and everything it made is
// gone when the canvas goes.
class Canvas {
 public:
  Canvas(platform::DeviceContext dc, Layer layer) : gdi_(dc) {
    if (layer != kGdi) gdiplus_.emplace(dc, layer == kGdiplusSmooth);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  Painter& painter() { return gdiplus_ ? static_cast<Painter&>(*gdiplus_) : gdi_; }
  // The GDI+ painter, for what only GDI+ draws (text); null on GDI.
  GdiplusPainter* gdiplus() { return gdiplus_ ? &*gdiplus_ : nullptr; }

 private:
  GdiPainter gdi_;
  std::optional<GdiplusPainter> gdiplus_;
};

}  // namespace paint
