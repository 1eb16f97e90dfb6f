/*
 * Declares the calls that paint shapes, gradients and text through GDI+. A caller starts the
 * library and keeps the token, makes a graphics from a device context, creates brushes, pens and
 * fonts through out-parameters, draws with them, and deletes them before handing the token to
 * shutdown. Apart from shutdown, the calls report a GpStatus. The handle types are all void
 * pointers, so the compiler accepts a pen where a brush belongs.
 */
#pragma once
// The GDI+ flat-interface subset the panels draw with. Each function mirrors
// one flat call (GdipCreateFromHDC, GdipFillRectangleI, ...) with its
// arguments; enum values are the Windows ones.

#include <cstdint>

#include "platform/draw_types.h"

namespace platform {

using GpGraphics = void*;
using GpBrush = void*;  // a solid fill or a linear gradient
using GpPen = void*;
using GpFontFamily = void*;
using GpFont = void*;
using GpFontCollection = void*;
using GpStringFormat = void*;

// The win32 backend casts the flat call's int straight to this type, so the numbers must stay as
// they are. Being scoped, it does not convert to bool: compare with GpStatus::Ok.
enum class GpStatus : int {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
};

// This and the enums after it are unscoped, so their values convert to int without a cast.
enum SmoothingMode : int {
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};

enum PixelOffsetMode : int {
  PixelOffsetModeDefault = 0,
  PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2,
  PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4,
};

enum InterpolationMode : int {
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};

enum WrapMode : int {
  WrapModeTile = 0,
  WrapModeTileFlipX = 1,
  WrapModeTileFlipY = 2,
  WrapModeTileFlipXY = 3,
  WrapModeClamp = 4,
};

enum Unit : int {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6,
};

// Bits that combine: bold 1 with italic 2 is 3, and underline added to that is 7. Such a sum is an
// int, which is what gdipCreateFont takes as its style.
enum FontStyle : int {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

// Decides the overlaps of a polygon that crosses itself. For a five-pointed star drawn in one
// stroke, Alternate leaves the centre empty and Winding fills it.
enum FillMode : int {
  FillModeAlternate = 0,
  FillModeWinding = 1,
};

// GdiplusStartupInput, as the 16-byte Windows record.
struct GdiplusStartupInput {
  uint32_t version = 1;
  // Four bytes on 32-bit Windows, giving 4 + 4 + 4 + 4 = 16; an eight-byte pointer would bring
  // padding and make the record 24.
  void* debug_callback = nullptr;
  // A Windows BOOL is four bytes wide, so a C++ bool here would break the layout.
  int32_t suppress_background_thread = 0;
  int32_t suppress_external_codecs = 0;
};

// ---- start-up and shut-down; output is the optional GdiplusStartupOutput ----
PLATFORM_API GpStatus gdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output);
// Takes the token gdiplusStartup wrote; delete the GDI+ objects first.
PLATFORM_API void gdiplusShutdown(uintptr_t token);

// ---- graphics ----
PLATFORM_API GpStatus gdipCreateFromHDC(DeviceContext dc, GpGraphics* graphics);
// Frees the graphics only; the device context stays the caller's.
PLATFORM_API GpStatus gdipDeleteGraphics(GpGraphics graphics);
PLATFORM_API GpStatus gdipSetSmoothingMode(GpGraphics graphics, SmoothingMode mode);
PLATFORM_API GpStatus gdipSetPixelOffsetMode(GpGraphics graphics, PixelOffsetMode mode);
PLATFORM_API GpStatus gdipSetInterpolationMode(GpGraphics graphics, InterpolationMode mode);

// ---- brushes and pens ----
PLATFORM_API GpStatus gdipCreateSolidFill(Argb colour, GpBrush* brush);
// The colour runs from one point to the other, and wrap says how the gradient continues beyond
// them.
PLATFORM_API GpStatus gdipCreateLineBrushI(const Point* from, const Point* to, Argb from_colour,
                                           Argb to_colour, WrapMode wrap, GpBrush* brush);
PLATFORM_API GpStatus gdipSetLineWrapMode(GpBrush brush, WrapMode wrap);
PLATFORM_API GpStatus gdipDeleteBrush(GpBrush brush);
PLATFORM_API GpStatus gdipCreatePen1(Argb colour, float width, Unit unit, GpPen* pen);
PLATFORM_API GpStatus gdipDeletePen(GpPen pen);

// ---- lines and shapes ----
PLATFORM_API GpStatus gdipDrawLineI(GpGraphics graphics, GpPen pen, int x1, int y1, int x2, int y2);
// A smooth curve through the points; tension 0 gives straight segments.
PLATFORM_API GpStatus gdipDrawCurve2I(GpGraphics graphics, GpPen pen, const Point* points, int count,
                                      float tension);
// With a one-pixel pen, width 10 from x 0 touches columns 0 to 10, one more than the fill of the
// same size covers.
PLATFORM_API GpStatus gdipDrawRectangleI(GpGraphics graphics, GpPen pen, int x, int y, int width,
                                         int height);
PLATFORM_API GpStatus gdipFillRectangleI(GpGraphics graphics, GpBrush brush, int x, int y, int width,
                                         int height);
PLATFORM_API GpStatus gdipFillPolygonI(GpGraphics graphics, GpBrush brush, const Point* points,
                                       int count, FillMode fill);

// ---- text ----
// collection null: the installed fonts.
PLATFORM_API GpStatus gdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection collection,
                                                   GpFontFamily* family);
PLATFORM_API GpStatus gdipDeleteFontFamily(GpFontFamily family);
PLATFORM_API GpStatus gdipCreateFont(GpFontFamily family, float size, int style, Unit unit, GpFont* font);
PLATFORM_API GpStatus gdipDeleteFont(GpFont font);
// length -1: up to the terminating zero. A layout of zero size does not clip.
PLATFORM_API GpStatus gdipDrawString(GpGraphics graphics, const char16_t* text, int length, GpFont font,
                                     const RectF* layout, GpStringFormat format, GpBrush brush);

}  // namespace platform
