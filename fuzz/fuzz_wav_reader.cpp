// Fuzz target for the WAV reader. The first input byte picks the load
// options (pin values out of their lists included); the rest is the file.
// Besides what the sanitizers catch, every successful load is checked
// against the layout sample players rely on, and every cell is read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/sample_bank_layout.h"
#include "common/wav_reader.h"
#include "memory_files.h"

namespace {

constexpr int32_t kStorageChoices[4] = {0, 1, 2, 7};
constexpr int32_t kLoFiChoices[8] = {1, 2, 4, 8, 16, 0, 3, 32};

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) broken(what);
}

wav::WavLoadState g_state;
void* g_cell = nullptr;  // kept across inputs, as a slot keeps its buffer between loads
bool g_cell_has_header = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  const bool waveform = pick & 0x80;
  wav::ReadOptions options =
      waveform ? wav::waveformReadOptions(kLoFiChoices[(pick >> 2) & 7], pick & 1,
                                          pick & 0x40 ? 0.5f : 0.0f, 44100.0f)
               : wav::ReadOptions{wav::kSampleBankForm, kStorageChoices[(pick >> 5) & 3], pick & 1,
                                  kLoFiChoices[(pick >> 2) & 7], pick & 2 ? 1.0f : 0.0f, 48000.0f};
  // The old buffer must have been made in the same form to be freed by it.
  if (g_cell && g_cell_has_header != options.form.sample_header) {
    wav::freeSampleBuffer(g_cell, {g_cell_has_header, false, false});
    g_cell = nullptr;
  }

  memory_files::serve(data + 1, size - 1);
  sample_bank::SlotInfo slot;
  std::memset(&slot, 0, sizeof slot);
  const int result = wav::readWavFile(g_state, memory_files::kInputPath, options, &slot, &g_cell);
  check(memory_files::openCount() == 0, "the file is closed");

  if (result != 0) {
    check(result == -1, "failure is -1");
    check(g_cell == nullptr, "a failed load leaves no buffer");
    return 0;
  }
  g_cell_has_header = options.form.sample_header;
  check(g_cell != nullptr && slot.sample_data == g_cell, "the cell holds the new buffer");
  const uint32_t capacity = g_state.cell_capacity;
  const int32_t frames = slot.frame_count;
  const int32_t right = slot.right_offset;
  check(frames >= 0 && right >= 0, "counts are not negative");
  check(static_cast<uint32_t>(right) + frames < capacity, "both channels and their guards fit");
  check(right == 0 || right >= frames, "the right channel follows the left");

  // The reduced form keeps 16-bit cells only; the full form says so in the mode word.
  const bool int16_cells =
      !options.form.loop_points || (slot.loop_mode & sample_bank::kLoop16BitSamples) != 0;
  if (options.storage_mode == sample_bank::kStorage16Bit) check(int16_cells, "16-bit storage is flagged");
  if (options.storage_mode == sample_bank::kStorage32Bit) check(!int16_cells, "float storage is not");
  const size_t cell_bytes = int16_cells ? 2 : 4;
  if (options.form.loop_points) {
    const auto* cells = static_cast<const uint8_t*>(slot.sample_data);
    const uint8_t* end = cells + static_cast<size_t>(frames) * cell_bytes;
    for (void* p : {slot.start_ptr, slot.end_ptr, slot.loop_start_ptr, slot.loop_end_ptr}) {
      const auto* q = static_cast<const uint8_t*>(p);
      check(q >= cells && q <= end && (q - cells) % cell_bytes == 0, "frame addresses lie in the cells");
    }
    check((slot.loop_mode & 0xFF) != 0, "a loop kind is always set");
  }
  // Read every cell the buffer claims to hold: a short allocation shows up here.
  uint32_t sum = 0;
  const auto* bytes = static_cast<const uint8_t*>(g_cell);
  for (size_t i = 0; i < capacity * cell_bytes; ++i) sum += bytes[i];
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}
