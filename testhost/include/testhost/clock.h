#pragma once
// The sample clock is a running 32-bit count: it may pass 0x7FFFFFFF and
// wrap, so clocks compare by their difference, never by value.

#include <cstdint>

namespace testhost {

// Samples from a to b (negative when b is earlier).
inline int32_t clockDistance(int a, int b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
}
inline bool clockBefore(int a, int b) { return clockDistance(a, b) > 0; }
inline int clockAdd(int clock, int samples) {
  return static_cast<int>(static_cast<uint32_t>(clock) + static_cast<uint32_t>(samples));
}

}  // namespace testhost
