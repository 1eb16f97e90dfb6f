// GDI over the recorder: objects get fake handles, each device context keeps
// its selected pen and brush so a drawing call records the colours it uses.
#include "draw_recorder.h"
#include "platform/gdi.h"

namespace platform {
namespace {

using namespace draw_recorder;

// The stock kinds are included so that the handle selectObject returns from a fresh device context
// can be selected back.
constexpr std::initializer_list<const char*> kPens = {"Pen", "StockPen"};
constexpr std::initializer_list<const char*> kBrushes = {"Brush", "StockBrush"};

uintptr_t value(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// Deleted objects still answer with their colour; an unknown handle or one without colours gives
// 0.
uint32_t colourOf(uintptr_t handle) {
  const auto* object = headless::findDrawObject(handle);
  return object && !object->colours.empty() ? object->colours[0] : 0;
}

}  // namespace

// The object is made first because the entry lists its handle, here the result and not an input.
GdiObject createSolidBrush(ColorRef colour) {
  const uintptr_t brush = makeObject({0, "Brush", {}, {}, {}, {}, {colour}, false});
  auto o = op("CreateSolidBrush");
  o.colours = {colour};
  o.handles = {brush};
  record(std::move(o));
  return asHandle(brush);
}

GdiObject createPen(int style, int width, ColorRef colour) {
  const std::vector<double> numbers = {double(style), double(width)};
  const uintptr_t pen = makeObject({0, "Pen", {}, numbers, {}, {}, {colour}, false});
  auto o = op("CreatePen");
  o.numbers = numbers;
  o.colours = {colour};
  o.handles = {pen};
  record(std::move(o));
  return asHandle(pen);
}

// The kind of the object decides which selection it replaces. The old selection is returned for
// the caller to put back later; on failure the result is null and both selections stay as they
// were.
GdiObject selectObject(DeviceContext dc_handle, GdiObject object) {
  auto o = op("SelectObject");
  o.handles = {value(dc_handle), value(object)};
  GdiObject previous = nullptr;
  DcState* d = dc(dc_handle);
  if (d && live(object, kPens)) {
    previous = asHandle(d->pen);
    d->pen = value(object);
  } else if (d && live(object, kBrushes)) {
    previous = asHandle(d->brush);
    d->brush = value(object);
  } else {
    o.ok = false;
  }
  record(std::move(o));
  return previous;
}

bool deleteObject(GdiObject object) {
  auto o = op("DeleteObject");
  o.handles = {value(object)};
  // Null for a stock object too, which the next check handles.
  auto* target = live(object, {"Brush", "Pen"});
  // Stock objects survive deletion; anything selected may not be deleted.
  if (live(object, {"StockPen", "StockBrush"})) {
    record(std::move(o));
    return true;
  }
  // A pen or brush still selected in some device context is refused, so callers must select the
  // previous one back before deleting.
  o.ok = target && !selectedAnywhere(value(object));
  if (o.ok) target->deleted = true;
  record(std::move(o));
  return o.ok;
}

// Paints with the brush passed in; the one selected in the device context is neither used nor
// changed.
bool fillRect(DeviceContext dc_handle, const Rect& rect, GdiObject brush) {
  auto o = op("FillRect");
  o.handles = {value(dc_handle), value(brush)};
  o.numbers = {double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
  o.ok = dc(dc_handle) && live(brush, kBrushes);
  if (o.ok) o.colours = {colourOf(value(brush))};
  // Read before the entry is moved into the list.
  const bool ok = o.ok;
  record(std::move(o));
  return ok;
}

bool moveToEx(DeviceContext dc_handle, int x, int y, Point* previous) {
  auto o = op("MoveToEx");
  o.handles = {value(dc_handle)};
  o.numbers = {double(x), double(y)};
  DcState* d = dc(dc_handle);
  o.ok = d != nullptr;
  if (d) {
    // The old position goes out before it is overwritten, and nothing is written when the device
    // context is refused.
    if (previous) *previous = d->position;
    d->position = {x, y};
  }
  record(std::move(o));
  return d != nullptr;
}

// The entry holds only the end point; the start is wherever the last moveToEx or lineTo left the
// position. After a move to 2,3, lines to 10,3 and 10,8 record just those ends, the second
// starting at 10,3.
bool lineTo(DeviceContext dc_handle, int x, int y) {
  auto o = op("LineTo");
  o.handles = {value(dc_handle)};
  o.numbers = {double(x), double(y)};
  DcState* d = dc(dc_handle);
  o.ok = d != nullptr;
  if (d) {
    o.colours = {colourOf(d->pen)};
    d->position = {x, y};
  }
  record(std::move(o));
  return d != nullptr;
}

bool polygon(DeviceContext dc_handle, const Point* points, int count) {
  auto o = op("Polygon");
  o.handles = {value(dc_handle)};
  o.numbers = {double(count)};
  // Copied before the check below; null points give an empty list.
  o.points = copyPoints(points, count);
  DcState* d = dc(dc_handle);
  o.ok = d && points && count >= 2;
  // Outline colour first, then fill colour, both from the current selections. They are recorded
  // even when the points are refused.
  if (d) o.colours = {colourOf(d->pen), colourOf(d->brush)};
  const bool ok = o.ok;
  record(std::move(o));
  return ok;
}

// Needs at least two points and uses the pen alone, so one colour is recorded. The current
// position is neither used nor moved.
bool polyline(DeviceContext dc_handle, const Point* points, int count) {
  auto o = op("Polyline");
  o.handles = {value(dc_handle)};
  o.numbers = {double(count)};
  o.points = copyPoints(points, count);
  DcState* d = dc(dc_handle);
  o.ok = d && points && count >= 2;
  if (d) o.colours = {colourOf(d->pen)};
  const bool ok = o.ok;
  record(std::move(o));
  return ok;
}

}  // namespace platform
