#pragma once
// Handles, colours and geometry of the drawing layer. The layouts match the
// Windows ones (POINT, RECT, GpPoint, RectF), so the win32 backend passes
// them through unchanged.

#include <cstdint>

#include "platform/platform.h"

namespace platform {

using DeviceContext = void*;  // HDC
using GdiObject = void*;      // HGDIOBJ: a pen, a brush, a bitmap

using ColorRef = uint32_t;  // GDI colour: red | green << 8 | blue << 16
using Argb = uint32_t;      // GDI+ colour: blue | green << 8 | red << 16 | alpha << 24

struct Point {
  int32_t x;
  int32_t y;
  friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
  float x;
  float y;
};

struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct RectF {
  float x;
  float y;
  float width;
  float height;
};

}  // namespace platform
