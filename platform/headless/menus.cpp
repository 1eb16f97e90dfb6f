/*
 * Keeps popup menus as plain records in one shared state, so a test can read what was built and
 * script what gets chosen. Creating, appending and destroying edit the menu list; tracking takes
 * the next scripted answer and logs the call.
 */
#include <deque>
#include <memory>

#include "platform/headless.h"

namespace platform {
namespace {

struct MenuState {
  std::vector<headless::Menu> menus;
  std::deque<int> answers;
  std::vector<headless::TrackedMenu> tracked;
  // resetMenus leaves this alone, so handles run on as 0x1000, 0x1010, 0x1020 and one from before
  // a reset matches no later menu.
  uintptr_t next_handle = 0x1000;
};

MenuState& state() {
  static MenuState s;
  return s;
}

headless::Menu* find(MenuHandle handle) {
  for (auto& m : state().menus)
    if (m.handle == handle && !m.destroyed) return &m;
  return nullptr;
}

}  // namespace

MenuHandle createPopupMenu() {
  auto& s = state();
  auto handle = reinterpret_cast<MenuHandle>(s.next_handle);
  s.next_handle += 0x10;
  s.menus.push_back({handle, {}, false});
  return handle;
}

bool appendMenu(MenuHandle menu, unsigned flags, uintptr_t id, const char* text) {
  auto* m = find(menu);
  if (!m) return false;
  m->items.push_back({flags, id, text ? text : ""});
  return true;
}

int trackPopupMenu(MenuHandle menu, unsigned flags, int x, int y, WindowHandle owner) {
  auto& s = state();
  int answer = 0;
  // An unknown or destroyed menu answers 0 and uses up no scripted answer.
  if (find(menu) && !s.answers.empty()) {
    answer = s.answers.front();
    s.answers.pop_front();
  }
  s.tracked.push_back({menu, flags, x, y, owner, answer});
  return answer;
}

bool destroyMenu(MenuHandle menu) {
  auto* m = find(menu);
  if (!m) return false;
  // The record stays listed: find() skips it, headless::findMenu still returns it.
  m->destroyed = true;
  return true;
}

namespace headless {

const std::vector<Menu>& menus() { return state().menus; }

const Menu* findMenu(MenuHandle handle) {
  for (auto& m : state().menus)
    if (m.handle == handle) return &m;
  return nullptr;
}

void scriptMenuChoice(int id) { state().answers.push_back(id); }
const std::vector<TrackedMenu>& trackedMenus() { return state().tracked; }

void resetMenus() {
  auto& s = state();
  s.menus.clear();
  s.answers.clear();
  s.tracked.clear();
}

}  // namespace headless
}  // namespace platform
