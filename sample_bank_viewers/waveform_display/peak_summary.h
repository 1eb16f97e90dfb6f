#pragma once
// The smallest and largest cell of any run of a loaded buffer, without
// reading the run: levels of minima and maxima over blocks of 16, 256,
// 4096 ... cells, built once when a buffer is loaded. A Peak paint asks one
// run per column, so it costs the same for a ten-second file as for a
// ten-minute one, and sees exactly the extremes a scan would have found.

#include <cstdint>
#include <cstdlib>

namespace waveform_display {

class PeakSummary {
 public:
  PeakSummary() = default;
  ~PeakSummary() { clear(); }
  PeakSummary(const PeakSummary&) = delete;
  PeakSummary& operator=(const PeakSummary&) = delete;

  // Summarises count cells; tag says which load they belong to. False (and
  // no summary) when the memory cannot be had.
  bool build(const int16_t* cells, uint32_t count, int32_t tag) {
    clear();
    if (!cells || count == 0) return false;
    uint32_t entries = 0;
    for (uint32_t n = count; n > kFanOut; n = (n + kFanOut - 1) / kFanOut) entries += (n + kFanOut - 1) / kFanOut;
    store_ = static_cast<int16_t*>(std::malloc(2 * sizeof(int16_t) * (entries ? entries : 1)));
    if (!store_) return false;
    int16_t* next = store_;
    const int16_t* below_min = cells;
    const int16_t* below_max = cells;
    uint32_t below = count;
    while (below > kFanOut && levels_ < kMaxLevels) {
      const uint32_t n = (below + kFanOut - 1) / kFanOut;
      Level& level = level_[levels_++];
      level.min = next;
      level.max = next + n;
      level.count = n;
      next += 2 * n;
      for (uint32_t b = 0; b < n; ++b) {
        const uint32_t from = b * kFanOut;
        const uint32_t to = from + kFanOut < below ? from + kFanOut : below;
        int16_t lo = below_min[from], hi = below_max[from];
        for (uint32_t i = from + 1; i < to; ++i) {
          if (below_min[i] < lo) lo = below_min[i];
          if (below_max[i] > hi) hi = below_max[i];
        }
        level.min[b] = lo;
        level.max[b] = hi;
      }
      below_min = level.min;
      below_max = level.max;
      below = n;
    }
    cells_ = cells;
    count_ = count;
    tag_ = tag;
    return true;
  }

  void clear() {
    std::free(store_);
    store_ = nullptr;
    levels_ = 0;
    cells_ = nullptr;
    count_ = 0;
  }

  // Summarises these cells of that load.
  bool holds(const int16_t* cells, uint32_t count, int32_t tag) const {
    return cells_ && cells == cells_ && count == count_ && tag == tag_;
  }

  // The extremes of cells first..last, both included (last < count).
  void range(uint32_t first, uint32_t last, int16_t& lo, int16_t& hi) const {
    lo = INT16_MAX;
    hi = INT16_MIN;
    const int16_t* mins = cells_;
    const int16_t* maxs = cells_;
    for (int level = 0;; ++level) {
      // Short runs, or the top level: read what is left.
      if (last - first < 2 * kFanOut || level == levels_) {
        for (uint32_t i = first; i <= last; ++i) take(mins[i], maxs[i], lo, hi);
        return;
      }
      // The partial blocks at both ends here, the whole ones a level up.
      for (; first % kFanOut != 0; ++first) take(mins[first], maxs[first], lo, hi);
      for (; (last + 1) % kFanOut != 0; --last) take(mins[last], maxs[last], lo, hi);
      first /= kFanOut;
      last = (last + 1) / kFanOut - 1;
      mins = level_[level].min;
      maxs = level_[level].max;
    }
  }

 private:
  static constexpr uint32_t kFanOut = 16;
  static constexpr int kMaxLevels = 8;  // 16^8 cells: more than any buffer holds

  struct Level {
    int16_t* min;
    int16_t* max;
    uint32_t count;
  };

  static void take(int16_t min, int16_t max, int16_t& lo, int16_t& hi) {
    if (min < lo) lo = min;
    if (max > hi) hi = max;
  }

  int16_t* store_ = nullptr;
  Level level_[kMaxLevels] = {};
  int levels_ = 0;
  const int16_t* cells_ = nullptr;
  uint32_t count_ = 0;
  int32_t tag_ = 0;
};

}  // namespace waveform_display
