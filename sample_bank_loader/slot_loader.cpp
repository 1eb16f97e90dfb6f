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

int loadSlot(sample_bank::LoadRequest* request) {
  using namespace sample_bank;
  int idle = 0;
  if (!request || !g_load_running.compare_exchange_strong(idle, 1)) return -1;
  LoaderWords& words = loaderWords();
  words.busy.startReading();

  // The working record belongs to this call alone; it is too big for a stack.
  std::unique_ptr<wav::WavLoadState> state(new (std::nothrow) wav::WavLoadState);
  int result = -1;
  if (state && request->path && request->slot_info && request->buffer_cell)
    result = wav::readWavFile(*state, request->path, wav::sampleBankReadOptions(*request),
                              request->slot_info, request->buffer_cell);
  if (result != 0) {
    if (request->path) std::strcpy(request->path, kEmptySlotPath);
    if (request->buffer_cell) freeSampleBuffer(*request->buffer_cell);
  }

  words.busy.release();
  g_load_running.store(0);
  return result;
}

}  // namespace sample_bank_loader
