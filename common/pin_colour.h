#pragma once
// A colour a panel takes from its pins: three components and an alpha, in
// the two encodings the drawing layers take. A component of -1 turns a
// colour that may be off into none, and the part it paints is left out.

#include <cstdint>

struct PinColour {
  static constexpr int32_t kNone = -1;

  int32_t red = 0, green = 0, blue = 0;  // as the pins hold them, so that -1 stays visible
  int32_t packed = 0;                    // GDI: red | green << 8 | blue << 16, or kNone
  int32_t alpha = 0;
  uint32_t argb = 0xFF000000u;           // GDI+: alpha << 24 | red << 16 | green << 8 | blue; 0 for none

  bool none() const { return packed == kNone; }

  // Only the low 8 bits of each pin count.
  void recompute(bool may_be_off) {
    const bool off = may_be_off && (red == -1 || green == -1 || blue == -1);
    packed = off ? kNone : (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
    argb = off ? 0u
               : static_cast<uint32_t>(alpha & 0xFF) << 24 | static_cast<uint32_t>(red & 0xFF) << 16 |
                     static_cast<uint32_t>(green & 0xFF) << 8 | static_cast<uint32_t>(blue & 0xFF);
  }
};
