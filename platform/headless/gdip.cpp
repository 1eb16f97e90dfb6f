// GDI+ over the recorder. Every call is recorded, also a failing one; the
// status says why it failed, as the flat interface would.
#include "draw_recorder.h"
#include "platform/gdip.h"

namespace platform {
namespace {

using namespace draw_recorder;

// GDI brushes have the kind Brush, so they are refused here although both backends share one
// handle space.
constexpr std::initializer_list<const char*> kBrushes = {"SolidFill", "LineGradient"};

uintptr_t value(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// Start-ups are counted, so after two of them one shutdown still leaves the library started.
bool started() { return state().gdiplus_tokens > 0; }

// Records the call and answers its status: not started, a bad handle or
// argument, or Ok.
GpStatus finish(headless::DrawOp&& o, bool arguments_ok) {
  GpStatus status = GpStatus::Ok;
  // A missing start-up outranks bad arguments: with both wrong, the status is
  // GdiplusNotInitialized.
  if (!started()) {
    status = GpStatus::GdiplusNotInitialized;
  } else if (!arguments_ok) {
    status = GpStatus::InvalidParameter;
  }
  o.ok = status == GpStatus::Ok;
  record(std::move(o));
  return status;
}

// A call that makes an object: it exists only when the call succeeds.
GpStatus create(headless::DrawOp&& o, bool arguments_ok, headless::DrawObject&& object, void** out) {
  // The caller's handle is nulled on failure, so it can't go on using an old value. A null out
  // pointer counts as a bad argument.
  if (!out || !started() || !arguments_ok) {
    if (out) *out = nullptr;
    // When only the start-up is missing, arguments_ok may be true here; finish still reports the
    // failure.
    return finish(std::move(o), out && arguments_ok);
  }
  const uintptr_t handle = makeObject(std::move(object));
  // The new handle comes after the inputs: a successful GdipCreateFont lists the family, then the
  // font. A failed call lists the inputs alone.
  o.handles.push_back(handle);
  *out = asHandle(handle);
  return finish(std::move(o), true);
}

GpStatus destroy(const char* name, void* handle, std::initializer_list<const char*> kinds) {
  auto o = op(name);
  o.handles = {value(handle)};
  // Without a start-up nothing is looked up, so an object deleted after the last shutdown stays
  // live and still shows in liveDrawObjects. Deleting twice gives InvalidParameter, since live no
  // longer finds the object.
  auto* object = started() ? live(handle, kinds) : nullptr;
  if (object) object->deleted = true;
  return finish(std::move(o), object != nullptr);
}

// The mode is only recorded; the Graphics object does not keep it, so a test must read it from the
// list of calls.
GpStatus setMode(const char* name, GpGraphics graphics, int mode) {
  auto o = op(name);
  o.handles = {value(graphics)};
  o.numbers = {double(mode)};
  return finish(std::move(o), live(graphics, {"Graphics"}) != nullptr);
}

// A gradient answers with both its end colours, a solid fill or a pen with one.
std::vector<uint32_t> coloursOf(const void* handle) {
  const auto* object = headless::findDrawObject(handle);
  return object ? object->colours : std::vector<uint32_t>{};
}

// A drawing call on a graphics with a pen or a brush of the given kinds.
headless::DrawOp paint(const char* name, GpGraphics graphics, const void* tool, bool& ok,
                       std::initializer_list<const char*> tool_kinds) {
  // Only prepares the entry. The caller adds its coordinates, may add conditions of its own to ok,
  // and then passes both to finish.
  auto o = op(name);
  o.handles = {value(graphics), value(tool)};
  ok = live(graphics, {"Graphics"}) && live(tool, tool_kinds);
  if (ok) o.colours = coloursOf(tool);
  return o;
}

}  // namespace

// Records its entry itself, because finish would answer GdiplusNotInitialized to the very call
// that starts the library.
GpStatus gdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output) {
  auto o = op("GdiplusStartup");
  const bool ok = token && input && input->version >= 1 && input->version <= 3;
  if (input)
    o.numbers = {double(input->version), double(input->suppress_background_thread),
                 double(input->suppress_external_codecs)};
  o.handles = {value(output)};
  if (!ok) {
    // No object ever has handle zero, so shutting down with this token is recorded as a failure.
    if (token) *token = 0;
    o.ok = false;
    record(std::move(o));
    return GpStatus::InvalidParameter;
  }
  *token = makeObject({0, "GdiplusToken", {}, o.numbers, {}, {}, {}, false});
  // The count and the token's object change together here and in gdiplusShutdown. As the token is
  // an object, a start-up without its shutdown shows in liveDrawObjects.
  ++state().gdiplus_tokens;
  o.handles.push_back(*token);
  record(std::move(o));
  return GpStatus::Ok;
}

void gdiplusShutdown(uintptr_t token) {
  auto o = op("GdiplusShutdown");
  o.handles = {token};
  // An unknown or already used token finds nothing and leaves the count alone, so it can't end a
  // start-up that belongs to someone else.
  auto* object = live(token, {"GdiplusToken"});
  o.ok = object != nullptr;
  if (object) {
    object->deleted = true;
    --state().gdiplus_tokens;
  }
  record(std::move(o));
}

// Accepts what dc accepts: a live surface or a plain nonzero fake handle. The graphics keeps that
// handle, so a test can tell which device context it paints into.
GpStatus gdipCreateFromHDC(DeviceContext dc_handle, GpGraphics* graphics) {
  auto o = op("GdipCreateFromHDC");
  o.handles = {value(dc_handle)};
  return create(std::move(o), dc(dc_handle) != nullptr,
                {0, "Graphics", {value(dc_handle)}, {}, {}, {}, {}, false}, graphics);
}

GpStatus gdipDeleteGraphics(GpGraphics graphics) {
  return destroy("GdipDeleteGraphics", graphics, {"Graphics"});
}

GpStatus gdipSetSmoothingMode(GpGraphics graphics, SmoothingMode mode) {
  return setMode("GdipSetSmoothingMode", graphics, mode);
}

GpStatus gdipSetPixelOffsetMode(GpGraphics graphics, PixelOffsetMode mode) {
  return setMode("GdipSetPixelOffsetMode", graphics, mode);
}

GpStatus gdipSetInterpolationMode(GpGraphics graphics, InterpolationMode mode) {
  return setMode("GdipSetInterpolationMode", graphics, mode);
}

GpStatus gdipCreateSolidFill(Argb colour, GpBrush* brush) {
  auto o = op("GdipCreateSolidFill");
  o.colours = {colour};
  // There is no argument to refuse, so this fails only without a start-up or with a null brush
  // pointer.
  return create(std::move(o), true, {0, "SolidFill", {}, {}, {}, {}, {colour}, false}, brush);
}

GpStatus gdipCreateLineBrushI(const Point* from, const Point* to, Argb from_colour, Argb to_colour,
                              WrapMode wrap, GpBrush* brush) {
  auto o = op("GdipCreateLineBrushI");
  // With either end missing no points are recorded, and the call is refused below.
  if (from && to) o.points = {*from, *to};
  o.colours = {from_colour, to_colour};
  o.numbers = {double(wrap)};
  // Windows refuses a gradient whose two ends coincide.
  const bool ok = from && to && (from->x != to->x || from->y != to->y) && wrap >= WrapModeTile &&
                  wrap < WrapModeClamp;
  // The object copies numbers, points and colours out of the entry while the arguments are built;
  // the entry itself is moved only later, inside create.
  return create(std::move(o), ok, {0, "LineGradient", {}, o.numbers, o.points, {}, o.colours, false},
                brush);
}

GpStatus gdipSetLineWrapMode(GpBrush brush, WrapMode wrap) {
  auto o = op("GdipSetLineWrapMode");
  o.handles = {value(brush)};
  o.numbers = {double(wrap)};
  auto* gradient = live(brush, {"LineGradient"});
  const bool ok = gradient && wrap >= WrapModeTile && wrap < WrapModeClamp;
  // Replaces the mode given at creation. It needs the start-up as well, because finish reports
  // failure without one and a failed call must not change the brush.
  if (ok && started()) gradient->numbers = {double(wrap)};
  return finish(std::move(o), ok);
}

GpStatus gdipDeleteBrush(GpBrush brush) { return destroy("GdipDeleteBrush", brush, kBrushes); }

// A width of zero is accepted; a negative one or a NaN fails the comparison.
GpStatus gdipCreatePen1(Argb colour, float width, Unit unit, GpPen* pen) {
  auto o = op("GdipCreatePen1");
  o.colours = {colour};
  o.numbers = {double(width), double(unit)};
  return create(std::move(o), width >= 0.0f, {0, "GpPen", {}, o.numbers, {}, {}, {colour}, false}, pen);
}

GpStatus gdipDeletePen(GpPen pen) { return destroy("GdipDeletePen", pen, {"GpPen"}); }

// The coordinates are recorded even when a handle is refused, so a failed call can still be
// recognised in the list.
GpStatus gdipDrawLineI(GpGraphics graphics, GpPen pen, int x1, int y1, int x2, int y2) {
  bool ok = false;
  auto o = paint("GdipDrawLineI", graphics, pen, ok, {"GpPen"});
  o.numbers = {double(x1), double(y1), double(x2), double(y2)};
  return finish(std::move(o), ok);
}

// The count is recorded as passed, even when null points leave the copied list empty. A curve
// needs at least two points.
GpStatus gdipDrawCurve2I(GpGraphics graphics, GpPen pen, const Point* points, int count, float tension) {
  bool ok = false;
  auto o = paint("GdipDrawCurve2I", graphics, pen, ok, {"GpPen"});
  o.numbers = {double(count), double(tension)};
  o.points = copyPoints(points, count);
  return finish(std::move(o), ok && points && count >= 2);
}

GpStatus gdipDrawRectangleI(GpGraphics graphics, GpPen pen, int x, int y, int width, int height) {
  bool ok = false;
  auto o = paint("GdipDrawRectangleI", graphics, pen, ok, {"GpPen"});
  o.numbers = {double(x), double(y), double(width), double(height)};
  return finish(std::move(o), ok);
}

GpStatus gdipFillRectangleI(GpGraphics graphics, GpBrush brush, int x, int y, int width, int height) {
  bool ok = false;
  auto o = paint("GdipFillRectangleI", graphics, brush, ok, kBrushes);
  o.numbers = {double(x), double(y), double(width), double(height)};
  return finish(std::move(o), ok);
}

GpStatus gdipFillPolygonI(GpGraphics graphics, GpBrush brush, const Point* points, int count,
                          FillMode fill) {
  bool ok = false;
  auto o = paint("GdipFillPolygonI", graphics, brush, ok, kBrushes);
  o.numbers = {double(count), double(fill)};
  o.points = copyPoints(points, count);
  // Unlike the curve, a count of zero passes, provided the pointer is not null.
  return finish(std::move(o), ok && points && count >= 0);
}

// Any name that is not null makes a family; no installed fonts are consulted, so tests don't
// depend on the machine.
GpStatus gdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection collection,
                                      GpFontFamily* family) {
  auto o = op("GdipCreateFontFamilyFromName");
  o.wide = wideText(name, -1);
  o.text = utf8(o.wide);
  o.handles = {value(collection)};
  return create(std::move(o), name != nullptr,
                {0, "FontFamily", {}, {}, {}, o.text, {}, false}, family);
}

GpStatus gdipDeleteFontFamily(GpFontFamily family) {
  return destroy("GdipDeleteFontFamily", family, {"FontFamily"});
}

GpStatus gdipCreateFont(GpFontFamily family, float size, int style, Unit unit, GpFont* font) {
  auto o = op("GdipCreateFont");
  o.handles = {value(family)};
  o.numbers = {double(size), double(style), double(unit)};
  const auto* source = live(family, {"FontFamily"});
  // The font takes its own copy of the family's name, so it can still be read after the family is
  // deleted.
  const std::string name = source ? source->text : std::string();
  // GDI+ fonts are never measured in world units.
  const bool ok = source && size > 0.0f && unit != UnitWorld;
  return create(std::move(o), ok, {0, "Font", {value(family)}, o.numbers, {}, name, {}, false}, font);
}

GpStatus gdipDeleteFont(GpFont font) { return destroy("GdipDeleteFont", font, {"Font"}); }

// A null format is allowed, but one that is given must be a live StringFormat. The text is
// converted before the checks, so a refused call still shows what it was to draw.
GpStatus gdipDrawString(GpGraphics graphics, const char16_t* text, int length, GpFont font,
                        const RectF* layout, GpStringFormat format, GpBrush brush) {
  auto o = op("GdipDrawString");
  o.handles = {value(graphics), value(font), value(format), value(brush)};
  o.wide = wideText(text, length);
  o.text = utf8(o.wide);
  o.numbers = {double(length)};
  // With a layout the numbers are length, x, y, width and height; without one only the length,
  // which stays negative for zero-terminated text.
  if (layout) o.numbers.insert(o.numbers.end(), {layout->x, layout->y, layout->width, layout->height});
  const bool ok = text && layout && live(graphics, {"Graphics"}) && live(font, {"Font"}) &&
                  live(brush, kBrushes) && (!format || live(format, {"StringFormat"}));
  if (ok) o.colours = coloursOf(brush);
  return finish(std::move(o), ok);
}

}  // namespace platform
