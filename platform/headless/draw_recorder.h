#pragma once
// The headless drawing backends' shared state: the list of calls, the
// objects with their fake handles, and what each device context has selected.

#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/headless_draw.h"

namespace platform::draw_recorder {

struct DcState {
  uintptr_t pen;
  uintptr_t brush;
  Point position;
};

struct State {
  std::vector<headless::DrawOp> ops;
  std::vector<headless::DrawObject> objects;
  std::unordered_map<uintptr_t, size_t> index;  // handle -> position in objects
  std::map<uintptr_t, DcState> dcs;
  uintptr_t next_handle = 0x100000;  // clear of the menu handles
  uintptr_t stock_pen = 0;
  uintptr_t stock_brush = 0;
  int gdiplus_tokens = 0;  // start-ups not yet shut down
};

State& state();

headless::DrawOp op(const char* name);
void record(headless::DrawOp&& op);

uintptr_t makeObject(headless::DrawObject&& object);
// The live object behind a handle when it is one of the kinds, else null.
headless::DrawObject* live(uintptr_t handle, std::initializer_list<const char*> kinds);
inline headless::DrawObject* live(const void* handle, std::initializer_list<const char*> kinds) {
  return live(reinterpret_cast<uintptr_t>(handle), kinds);
}

// A device context's selections; null for one that was made and destroyed.
// Any other handle gets a fresh state with the stock pen and brush, so a
// test may paint into a plain fake DC as well as into a surface.
DcState* dc(const void* handle);
bool selectedAnywhere(uintptr_t handle);

std::u16string wideText(const char16_t* text, int length);
std::string utf8(const std::u16string& text);

template <typename P>
std::vector<Point> copyPoints(const P* points, int count) {
  std::vector<Point> out;
  for (int i = 0; points && i < count; ++i) out.push_back({points[i].x, points[i].y});
  return out;
}

inline void* asHandle(uintptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace platform::draw_recorder
