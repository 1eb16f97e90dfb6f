/*
 * Reads a file into a bank slot behind two gates, the run flag and then the claimant's hold on the
 * busy flag. Each is given back on every path that took it, and a failed load leaves the slot with
 * the empty path and no buffer.
 */
#include "slot_loader.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "common/wav_reader.h"
#include "sample_bank.h"

namespace sample_bank_loader {
namespace {
std::atomic<int> g_load_running{0};
}

int loadSlot(const sample_bank::LoadRequest& request, const void* claimant) {
  using namespace sample_bank;
  if (!request.path || !request.slot_info || !request.buffer_cell) return -1;
  int idle = 0;
  if (!g_load_running.compare_exchange_strong(idle, 1)) return -1;
  LoaderWords& words = loaderWords();
  if (!words.busy.startReadingFor(claimant)) {
    g_load_running.store(0);
    return -1;
  }

  // The working record belongs to this call alone; it is too big for a stack.
  std::unique_ptr<wav::WavLoadState> state(new (std::nothrow) wav::WavLoadState);
  // Stays -1 if the allocation fails, so that case gets the same cleanup as a failed read.
  int result = -1;
  if (state)
    result = wav::readWavFile(*state, request.path, wav::sampleBankReadOptions(request),
                              request.slot_info, request.buffer_cell);
  if (result != 0) {
    std::strcpy(request.path, kEmptySlotPath);
    freeSampleBuffer(*request.buffer_cell);
  }

  words.busy.release();
  g_load_running.store(0);
  return result;
}

}  // namespace sample_bank_loader
