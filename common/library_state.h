#pragma once
// State that every instance of one library shares: busy flags, and how
// many instances of each side use a set of host blocks. The rule for all
// of it: an instance that goes away releases what it holds, so no other
// instance waits on one that is gone.
// Each library keeps its own objects of these, one per purpose.

#include <atomic>
#include <cstdint>

namespace library_state {

// Busy flag values.
constexpr int32_t kBusyFree = 0;
constexpr int32_t kBusyClaimed = -1;  // an instance's scan or outstanding request holds it
constexpr int32_t kBusyLoading = -2;  // the reader is running

// A flag the instances take turns at. The claim 0 -> -1 is the one locked
// operation; the claimer is remembered, so that one removed with its
// request outstanding frees the flag again.
class BusyFlag {
 public:
  bool claim(const void* owner) {
    int32_t expected = kBusyFree;
    if (!word_.compare_exchange_strong(expected, kBusyClaimed)) return false;
    owner_.store(owner);
    return true;
  }
  // The claimer takes the flag again after its own reader freed it.
  void holdAgain(const void* owner) {
    owner_.store(owner);
    word_.store(kBusyClaimed);
  }
  // The reader runs; the claim stays with whoever made it.
  void startReading() { word_.store(kBusyLoading); }
  // The work is done, whoever did it.
  void release() {
    owner_.store(nullptr);
    word_.store(kBusyFree);
  }
  // Frees the claim owner holds while no reader runs: its request timed
  // out, or the instance goes away. A running reader keeps its -2, and a
  // claim of another instance stays.
  void releaseHeldBy(const void* owner) {
    if (owner_.load() != owner) return;
    int32_t expected = kBusyClaimed;
    if (word_.compare_exchange_strong(expected, kBusyFree)) owner_.store(nullptr);
  }
  // Frees a claim whoever holds it (a user's reset); a reader keeps its -2.
  void releaseAnyClaim() {
    int32_t expected = kBusyClaimed;
    if (word_.compare_exchange_strong(expected, kBusyFree)) owner_.store(nullptr);
  }
  int32_t value() const { return word_.load(); }
  bool heldBy(const void* owner) const { return owner_.load() == owner && value() == kBusyClaimed; }

 private:
  std::atomic<int32_t> word_{kBusyFree};
  std::atomic<const void*> owner_{nullptr};
};

// How many instances of each side use one set of host blocks, so that the
// last of them to leave, not the first, frees what the blocks hold.
class SideCounts {
 public:
  void enter(const void* blocks, bool audio_side) {
    if (Entry* e = find(blocks, true)) (audio_side ? e->audio : e->gui) += 1;
  }

  // False while another instance of this side still uses the blocks.
  // Blocks never entered count as left at once.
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

}  // namespace library_state
