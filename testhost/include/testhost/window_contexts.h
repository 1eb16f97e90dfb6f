#pragma once
// The host's drawing contexts as a panel sees them: each has a parent and
// maybe a window handle, so the popup walk finds its owner window.

#include <cstdint>
#include <map>

namespace testhost {

class WindowContexts {
 public:
  // The default chain: panel -> frame (no window) -> editor (window).
  static constexpr intptr_t kPanel = 0x1000;
  static constexpr intptr_t kFrame = 0x2000;
  static constexpr intptr_t kEditor = 0x3000;
  static constexpr intptr_t kEditorWindow = 0x7000;

  WindowContexts();
  void set(intptr_t context, intptr_t parent, intptr_t window);
  void clear() { nodes_.clear(); }
  // Unknown contexts have no parent and no window.
  intptr_t parentOf(intptr_t context) const;
  intptr_t windowOf(intptr_t context) const;

  // What GR_TO_SCREEN adds to a point.
  void setScreenOffset(int dx, int dy) {
    dx_ = dx;
    dy_ = dy;
  }
  int screenDx() const { return dx_; }
  int screenDy() const { return dy_; }

 private:
  struct Node {
    intptr_t parent;
    intptr_t window;
  };
  std::map<intptr_t, Node> nodes_;
  int dx_ = 100;
  int dy_ = 200;
};

}  // namespace testhost
