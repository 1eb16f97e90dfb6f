#pragma once
// What the headless drawing layer recorded: every GDI and GDI+ call with its
// arguments, and every object created, so a test can read back a panel's
// paint and check that it released what it made.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_types.h"

namespace platform::headless {

struct DrawOp {
  std::string name;               // the Windows function: "GdipFillRectangleI", "LineTo", ...
  std::vector<uintptr_t> handles; // handle arguments in order; a handle the call made comes last
  std::vector<double> numbers;    // numeric arguments in order (ints and floats exactly)
  std::vector<Point> points;      // point arguments: the array of Polygon, the ends of a gradient
  std::string text;               // the text argument, as UTF-8
  std::u16string wide;            // the same as the UTF-16 the call took
  std::vector<uint32_t> colours;  // colours made, or painted with (pen, then brush)
  bool ok;                        // false: an unknown, deleted or wrong-kind handle, or GDI+ not started
};

struct DrawObject {
  uintptr_t handle;
  std::string kind;  // "Brush", "Pen", "StockPen", "StockBrush", "Surface", "GdiplusToken", "Graphics",
                     // "SolidFill", "LineGradient", "GpPen", "FontFamily", "Font"
  std::vector<uintptr_t> handles;  // what it was made from: a graphics' device context, a font's family
  std::vector<double> numbers;     // as created; a gradient's wrap mode follows gdipSetLineWrapMode
  std::vector<Point> points;
  std::string text;                // a font family's name
  std::vector<uint32_t> colours;
  bool deleted;
};

// Calls since the last reset or clearDrawOps, in order.
PLATFORM_API const std::vector<DrawOp>& drawOps();
PLATFORM_API std::vector<DrawOp> drawOpsNamed(const std::string& name);
PLATFORM_API void clearDrawOps();

// Every object made since the last reset, deleted ones included.
PLATFORM_API const std::vector<DrawObject>& drawObjects();
PLATFORM_API const DrawObject* findDrawObject(uintptr_t handle);
PLATFORM_API const DrawObject* findDrawObject(const void* handle);
// Objects made and not yet deleted (stock objects never count).
PLATFORM_API std::vector<DrawObject> liveDrawObjects();

inline uintptr_t handleValue(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace platform::headless
