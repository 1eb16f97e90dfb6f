// A panel's GUI pins stored through rows naming their member, and the
// guard against a panel's own writes coming back.
#include <gtest/gtest.h>

#include "common/own_writes.h"
#include "common/panel_pins.h"

namespace {

// Pin numbers. The lamp's alpha pin does not follow its blue one, so a group has to name its four
// pins one by one; kNone appears in no row.
enum { kRed, kGreen, kBlue, kMode, kAlpha, kWireRed, kWireGreen, kWireBlue, kWireAlpha, kNone };

struct Panel {
  PinColour lamp, wire;
  int32_t mode = 0;
};

const ColourGroup<Panel> kGroups[] = {
    {kRed, kGreen, kBlue, kAlpha, &Panel::lamp, true},  // may be off
    {kWireRed, kWireGreen, kWireBlue, kWireAlpha, &Panel::wire, false},
};
const PanelValuePin<Panel> kValues[] = {{kMode, &Panel::mode}};

TEST(PanelPins, EachPinGoesIntoItsMemberWithTheColoursRule) {
  struct Case {
    const char* name;
    int pin;
    int32_t value;
    bool stored;
    // Red is in the lowest byte and blue in the third, so red 0x12 followed by blue 0x134 gives
    // 0x340012.
    int32_t lamp_packed;
    // Here red is in the third byte and alpha in the top one, so red 0xFF alone gives 0x00FF0000.
    uint32_t wire_argb;
    int32_t mode;
  };
  // The values pile up case after case on one panel.
  const Case cases[] = {
      {"LampRed", kRed, 0x12, true, 0x000012, 0u, 0},
      {"LampBlueKeepsItsLowBits", kBlue, 0x134, true, 0x340012, 0u, 0},
      {"LampGreenMinusOneTurnsItOff", kGreen, -1, true, PinColour::kNone, 0u, 0},
      {"LampGreenBackOn", kGreen, 0x56, true, 0x345612, 0u, 0},
      {"WireMinusOneIsOnlyItsLowBits", kWireRed, -1, true, 0x345612, 0x00FF0000u, 0},
      {"WireAlphaKeepsItsLowBits", kWireAlpha, 0x180, true, 0x345612, 0x80FF0000u, 0},
      {"AValuePin", kMode, 3, true, 0x345612, 0x80FF0000u, 3},
      {"APinNoRowNames", kNone, 7, false, 0x345612, 0x80FF0000u, 3},
  };
  Panel panel;
  // Computes wire.argb before the first case, which already compares it with 0 though no wire pin
  // has been stored.
  panel.wire.recompute(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value rows are tried only when no colour group took the pin. A pin that neither table
    // names gives false and changes nothing.
    const bool stored = storeColourPin(kGroups, panel, c.pin, c.value) ||
                        storePanelPin(kValues, panel, c.pin, c.value);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(panel.lamp.packed, c.lamp_packed);
    EXPECT_EQ(panel.wire.argb, c.wire_argb);
    EXPECT_EQ(panel.mode, c.mode);
  }
}

TEST(OwnWrites, ReportsOfOurWritesFindTheGuardUntilTheOutermostScopeEnds) {
  OwnWrites guard;
  EXPECT_FALSE(guard.active());
  {
    const OwnWrites::Scope outer(guard);
    EXPECT_TRUE(guard.active());
    {
      const OwnWrites::Scope inner(guard);
      EXPECT_TRUE(guard.active());
    }
    // The end of the inner scope must not lift the guard while the outer one lasts, so a plain
    // flag cleared by each scope would fail here.
    EXPECT_TRUE(guard.active());
  }
  EXPECT_FALSE(guard.active());
}

}  // namespace
