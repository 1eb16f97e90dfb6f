/*
 * Holds the one record of drawing calls and drawing objects that the headless GDI and GDI+
 * backends share. A backend starts an entry with op, checks its handles through live and dc, and
 * hands the entry to record; makeObject stores a new object under a fake handle. Deleting an
 * object only sets its flag, so positions in the list stay valid and the headless queries can
 * still show what was destroyed.
 */
#include "draw_recorder.h"

namespace platform {
namespace draw_recorder {

State& state() {
  static State s;
  return s;
}

// The closing true is ok: an entry counts as succeeded until its caller clears that.
headless::DrawOp op(const char* name) { return headless::DrawOp{name, {}, {}, {}, {}, {}, {}, true}; }

void record(headless::DrawOp&& op) { state().ops.push_back(std::move(op)); }

// Handles step by 0x10, so the first object gets 0x100000 and the second 0x100010. The push may
// move the whole list, so a pointer from live or lookup must not be used after another object is
// made.
uintptr_t makeObject(headless::DrawObject&& object) {
  auto& s = state();
  object.handle = s.next_handle;
  object.deleted = false;
  s.next_handle += 0x10;
  // Taken before the push, while the size is still the position the object will get.
  s.index[object.handle] = s.objects.size();
  s.objects.push_back(std::move(object));
  return s.objects.back().handle;
}

namespace {

headless::DrawObject* lookup(uintptr_t handle) {
  auto& s = state();
  const auto it = s.index.find(handle);
  return it == s.index.end() ? nullptr : &s.objects[it->second];
}

// Made on first need and kept in the slot, where zero means not made yet.
uintptr_t stock(uintptr_t& slot, const char* kind, ColorRef colour) {
  if (!slot) slot = makeObject({0, kind, {}, {}, {}, {}, {colour}, false});
  return slot;
}

}  // namespace

headless::DrawObject* live(uintptr_t handle, std::initializer_list<const char*> kinds) {
  auto* object = lookup(handle);
  if (!object || object->deleted) return nullptr;
  for (const char* kind : kinds)
    if (object->kind == kind) return object;
  return nullptr;
}

DcState* dc(const void* handle) {
  auto& s = state();
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if (!value) return nullptr;
  const auto* object = lookup(value);
  // A handle the recorder made must be a live Surface; a handle it does not know passes.
  if (object && (object->deleted || object->kind != "Surface")) return nullptr;
  auto it = s.dcs.find(value);
  // Making the stock objects can move the object list, so object above is stale from here on.
  if (it == s.dcs.end()) {
    // A new DC holds the black pen and the white brush.
    const DcState fresh{stock(s.stock_pen, "StockPen", 0x000000),
                        stock(s.stock_brush, "StockBrush", 0xFFFFFF), {0, 0}};
    it = s.dcs.emplace(value, fresh).first;
  }
  return &it->second;
}

bool selectedAnywhere(uintptr_t handle) {
  for (const auto& [_, d] : state().dcs)
    if (d.pen == handle || d.brush == handle) return true;
  return false;
}

std::u16string wideText(const char16_t* text, int length) {
  if (!text) return {};
  // A negative length means the text ends at its zero.
  if (length < 0) return std::u16string(text);
  return std::u16string(text, static_cast<size_t>(length));
}

std::string utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A surrogate pair becomes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
    // four bytes below. A lone half falls through to the three-byte form.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace draw_recorder

namespace headless {

using draw_recorder::state;

const std::vector<DrawOp>& drawOps() { return state().ops; }

std::vector<DrawOp> drawOpsNamed(const std::string& name) {
  std::vector<DrawOp> out;
  for (const auto& op : state().ops)
    if (op.name == name) out.push_back(op);
  return out;
}

void clearDrawOps() { state().ops.clear(); }

const std::vector<DrawObject>& drawObjects() { return state().objects; }

// Unlike live, this also finds deleted objects.
const DrawObject* findDrawObject(uintptr_t handle) {
  const auto& s = state();
  const auto it = s.index.find(handle);
  return it == s.index.end() ? nullptr : &s.objects[it->second];
}

const DrawObject* findDrawObject(const void* handle) { return findDrawObject(handleValue(handle)); }

// Stock objects are left out by their prefix, as nobody has to free them; what remains was made
// and not deleted.
std::vector<DrawObject> liveDrawObjects() {
  std::vector<DrawObject> out;
  for (const auto& object : state().objects)
    if (!object.deleted && object.kind.rfind("Stock", 0) != 0) out.push_back(object);
  return out;
}

// Handles start over at 0x100000, so one kept from before may name a new object.
void resetDraw() { state() = draw_recorder::State{}; }

}  // namespace headless
}  // namespace platform
