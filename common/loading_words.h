#pragma once
// The library-wide words through which the instances of one deliverable
// take turns at loading and tell readers that a load has finished: the
// busy flag (common/library_state.h), the change serial, and the presence
// halves of a block set. The sample bank loader and the waveform display
// each keep a set of their own.

#include <cstdint>

#include "common/library_state.h"

namespace loading {

using library_state::BusyFlag;
using library_state::kBusyClaimed;
using library_state::kBusyFree;
using library_state::kBusyLoading;
using library_state::SideCounts;

// The serial after last, within 0..0x7FFFFFFF: a state word holding one
// never reads as empty (-1). Counted unsigned, so the step past the top
// wraps to 0 instead of overflowing.
constexpr int32_t serialAfter(int32_t last) {
  return static_cast<int32_t>((static_cast<uint32_t>(last) + 1u) & 0x7FFFFFFFu);
}

// Clears one side's half of a presence word; true when neither side is left.
inline bool clearPresence(uint32_t& presence, uint32_t half) {
  presence &= ~half;
  return presence == 0;
}

}  // namespace loading
