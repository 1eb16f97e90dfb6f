#pragma once
// A panel's GUI pins as rows naming the member each one goes into: plain
// values, and colour groups whose red, green, blue and alpha pins go into
// one PinColour. guiPinChanged and guiOpen store through the rows, so no
// panel keeps a switch over its pin numbers.

#include <cstddef>
#include <cstdint>

#include "common/pin_colour.h"

template <class G>
struct PanelValuePin {
  int pin;
  int32_t G::*member;
};

template <class G>
struct ColourGroup {
  int red, green, blue, alpha;  // pin numbers
  PinColour G::*colour;
  // A component of -1 turns the colour off; otherwise only the low 8 bits
  // of a component count. Alpha always keeps its low 8 bits.
  bool may_be_off;
};

// Stores value into the row that names pin; false when none does.
template <class G, size_t N>
bool storePanelPin(const PanelValuePin<G> (&rows)[N], G& panel, int pin, int32_t value) {
  for (const PanelValuePin<G>& row : rows) {
    if (row.pin != pin) continue;
    panel.*row.member = value;
    return true;
  }
  return false;
}

template <class G, size_t N>
bool storeColourPin(const ColourGroup<G> (&groups)[N], G& panel, int pin, int32_t value) {
  for (const ColourGroup<G>& group : groups) {
    PinColour& c = panel.*group.colour;
    const int32_t component = group.may_be_off ? value : value & 0xFF;
    if (pin == group.red)
      c.red = component;
    else if (pin == group.green)
      c.green = component;
    else if (pin == group.blue)
      c.blue = component;
    else if (pin == group.alpha)
      c.alpha = value & 0xFF;
    else
      continue;
    c.recompute(group.may_be_off);
    return true;
  }
  return false;
}
