#pragma once
// The library-wide words through which the instances of one deliverable
// take turns at loading and tell readers that a load has finished: the
// busy flag, the change serial, and how many instances of each side share
// one set of host blocks. The sample bank loader and the waveform display
// each keep a set of their own.

#include <atomic>
#include <cstdint>

namespace loading {

// Busy flag values.
constexpr int32_t kBusyFree = 0;
constexpr int32_t kBusyClaimed = -1;  // a scanner or an outstanding request holds it
constexpr int32_t kBusyLoading = -2;  // the reader is running

// The claim 0 -> -1: the one locked operation on the flag.
inline bool claimBusy(std::atomic<int32_t>& flag) {
  int32_t expected = kBusyFree;
  return flag.compare_exchange_strong(expected, kBusyClaimed);
}

// Frees a claim whose request was never answered; a running reader keeps its -2.
inline void releaseStaleClaim(std::atomic<int32_t>& flag) {
  int32_t expected = kBusyClaimed;
  flag.compare_exchange_strong(expected, kBusyFree);
}

// The serial after last, within 0..0x7FFFFFFF: a state word holding one
// never reads as empty (-1). Counted unsigned, so the step past the top
// wraps to 0 instead of overflowing.
constexpr int32_t serialAfter(int32_t last) {
  return static_cast<int32_t>((static_cast<uint32_t>(last) + 1u) & 0x7FFFFFFFu);
}

// The presence word of a block set holds one half per side (audio
// 0xFFFF0000, GUI 0x0000FFFF), not a count; instances of one library that
// share the blocks are counted here, so that the last of them to leave,
// not the first, frees what the blocks hold.
class SideCounts {
 public:
  void enter(const void* blocks, bool audio_side) {
    if (Entry* e = find(blocks, true)) (audio_side ? e->audio : e->gui) += 1;
  }

  // False while another instance of this side still uses the blocks; then
  // the caller leaves its presence half set. Blocks never entered count as
  // left at once.
  bool leave(const void* blocks, bool audio_side) {
    Entry* e = find(blocks, false);
    if (!e) return true;
    int& count = audio_side ? e->audio : e->gui;
    if (count > 0) --count;
    if (count > 0) return false;
    if (e->audio == 0 && e->gui == 0) e->blocks = nullptr;
    return true;
  }

 private:
  struct Entry {
    const void* blocks;
    int audio;
    int gui;
  };
  static constexpr int kMaxSets = 64;

  Entry* find(const void* blocks, bool create) {
    if (!blocks) return nullptr;
    for (Entry& e : entries_)
      if (e.blocks == blocks) return &e;
    if (!create) return nullptr;
    for (Entry& e : entries_)
      if (!e.blocks) {
        e = {blocks, 0, 0};
        return &e;
      }
    return nullptr;
  }

  Entry entries_[kMaxSets] = {};
};

// Clears one side's half of a presence word; true when neither side is left.
inline bool clearPresence(uint32_t& presence, uint32_t half) {
  presence &= ~half;
  return presence == 0;
}

}  // namespace loading
