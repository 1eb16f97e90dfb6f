// Finding the window a popup menu belongs to, and placing it on screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "case_name.h"
#include "gui_fixture.h"

namespace {

// One chain of contexts, given as small numbers, with the window the walk should end on. Either
// map may leave a context out, which the handlers turn into the host's answer of 0.
struct WalkCase {
  const char* name;
  int start;
  std::map<int, int> parents;  // context -> parent context; missing answers 0
  std::map<int, int> windows;  // context -> window handle; missing answers 0
  // Expected handle, with 0 meaning that no owner was found.
  int owner;
  // Contexts whose parent is asked for, in order, starting with the start itself.
  std::vector<int> parent_queries;
  PRINTS_AS_ITS_NAME(WalkCase)
};

// The walk steps to the parent before it looks for a window, so the start's own handle 111 is
// passed over. In the climbing case 10 leads to 20, which has no window, then to 30, which answers
// 333; 40 is not reached. A parent of 0 ends the walk without an owner. Since -2 counts as a
// window, the test for a handle must be "not zero", not "above zero".
const WalkCase kWalkCases[] = {
    {"FirstStepAlwaysMovesToTheParent", 10, {{10, 20}}, {{10, 111}, {20, 222}}, 222, {10}},
    {"WalkClimbsToTheFirstContextWithAWindow", 10, {{10, 20}, {20, 30}, {30, 40}},
     {{30, 333}, {40, 444}}, 333, {10, 20}},
    {"NullParentMeansNoOwner", 10, {{10, 20}}, {}, 0, {10, 20}},
    {"NoParentAtAllMeansNoOwner", 10, {}, {{10, 111}}, 0, {10}},
    {"NegativeHandleIsAWindow", 10, {{10, 20}}, {{20, -2}}, -2, {10}},
};

class PopupWalk : public GuiTest, public testing::WithParamInterface<WalkCase> {};

TEST_P(PopupWalk, Finds) {
  const WalkCase& c = GetParam();
  host.handle(GR_PARENT_CONTEXT, [&](const HostCall& call) {
    auto p = c.parents.find(call.index);
    return p == c.parents.end() ? 0 : p->second;
  });
  host.handle(GR_WINDOW_HANDLE, [&](const HostCall& call) {
    auto w = c.windows.find(call.index);
    return w == c.windows.end() ? 0 : w->second;
  });
  // The start number is disguised as a context pointer, so it comes back as call.index when the
  // walk asks the host.
  WindowInfo window{10, 10, fakeAddress(c.start)};
  ProbeGui& gui = newGui();

  EXPECT_EQ(gui.findOwnerWindow(&window), c.owner);

  std::vector<int> asked;
  for (const HostCall& call : host.callsOf(GR_PARENT_CONTEXT)) asked.push_back(call.index);
  EXPECT_EQ(asked, c.parent_queries);
  // Each context reached is asked for its window once, the start never.
  std::vector<int> windows_asked;
  for (const HostCall& call : host.callsOf(GR_WINDOW_HANDLE)) windows_asked.push_back(call.index);
  std::vector<int> reached;
  // Rebuilds the contexts the walk moved to: the parent of each one queried, unless it was 0.
  // Queries 10 and 20 in the climbing case give 20 and 30.
  for (const int q : c.parent_queries) {
    auto p = c.parents.find(q);
    if (p != c.parents.end() && p->second != 0) reached.push_back(p->second);
  }
  EXPECT_EQ(windows_asked, reached);
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupWalk, testing::ValuesIn(kWalkCases), CaseName());

using PopupPlacement = GuiTest;

// None of these chains offers a parent of 0 or a window, so only a limit inside the walk can end
// it.
TEST_F(PopupPlacement, EndlessParentChainEndsWithNoOwner) {
  struct Chain {
    const char* name;
    std::function<int(int)> parent;
  };
  const Chain chains[] = {
      {"climbing forever", [](int c) { return c + 1; }},
      {"its own parent", [](int c) { return c; }},
      {"two in a loop", [](int c) { return c == 10 ? 11 : 10; }},
  };
  ProbeGui& gui = newGui();
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    // Each chain gets its own call count, which the limit below relies on.
    host.forget();
    host.handle(GR_PARENT_CONTEXT, [&](const HostCall& call) { return chain.parent(call.index); });
    host.answer(GR_WINDOW_HANDLE, 0);
    WindowInfo window{10, 10, fakeAddress(10)};

    EXPECT_EQ(gui.findOwnerWindow(&window), 0);

    // The bound covers parent and window requests together.
    EXPECT_LE(host.calls().size(), 1000u);
  }
}

// The handler writes through the pointer it receives, so the caller's point itself changes: 3
// becomes 1003 and -4 becomes 1996.
TEST_F(PopupPlacement, ToScreenConvertsThePointInPlaceForTheEventsContext) {
  host.handle(GR_TO_SCREEN, [](const HostCall& call) {
    auto* p = static_cast<Point*>(call.ptr);
    p->x += 1000;
    p->y += 2000;
    return 0;
  });
  WindowInfo window{10, 10, fakeAddress(0x55)};
  Point point{3, -4};
  ProbeGui& gui = newGui();

  gui.toScreen(&window, &point);

  EXPECT_EQ(point.x, 1003);
  EXPECT_EQ(point.y, 1996);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].opcode, GR_TO_SCREEN);
  EXPECT_EQ(host.calls()[0].index, 0x55);
  EXPECT_EQ(host.calls()[0].value, 0);
  EXPECT_EQ(host.calls()[0].ptr, &point);
}

}  // namespace
