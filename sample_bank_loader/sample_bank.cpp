#include "sample_bank.h"

#include "common/sample_link.h"
#include "common/wav_reader.h"

#include <cstdio>
#include <cstring>

namespace sample_bank {
namespace {

LoaderWords g_words;

loading::SideCounts g_sides;

void requestBlock(SEModule_base& module, void* variable, int words, const char* format,
                  unsigned host_id, bool* created) {
  char name[32];
  std::snprintf(name, sizeof name, format, host_id);
  const int answer =
      module.HostRequest(HR_SHARED_BLOCK, addressToInt(variable), words, name, -1.0f);
  if (created) *created = answer != 0;
}

}  // namespace

LoaderWords& loaderWords() { return g_words; }

bool claimBusyFlag() { return loading::claimBusy(g_words.busy); }

bool attachBank(SEModule_base& module, BankBlocks& b) {
  const unsigned n = static_cast<unsigned>(module.HostRequest(HR_HOST_ID));
  bool id_created = false;
  requestBlock(module, &b.id, kIdBlockWords, "ZQsmID %x", n, &id_created);
  // A new block must never show the magic, whatever the host left in it.
  if (id_created && b.id) b.id[0] = 0;
  requestBlock(module, &b.info, kInfoBlockWords, "ZQsmINFO %x", n, nullptr);
  requestBlock(module, &b.mem, kOptionBlockWords, "ZQsmMem %x", n, nullptr);
  requestBlock(module, &b.cmpt, kOptionBlockWords, "ZQsmCmpt %x", n, nullptr);
  requestBlock(module, &b.stmd, kOptionBlockWords, "ZQsmSTmd %x", n, nullptr);
  requestBlock(module, &b.norm, kOptionBlockWords, "ZQsmNorm %x", n, nullptr);
  requestBlock(module, &b.buff, kBuffBlockWords, "ZQsmBUFF %x", n, nullptr);
  requestBlock(module, &b.file, kFileBlockWords, "ZQsmFILE %x", n, nullptr);
  if (!b.complete()) return false;

  b.presence() |= kAudioPresent;
  b.id[2] = 0;
  bool fresh = false;
  if (b.id[0] != kBankMagic) {
    b.id[0] = kBankMagic;
    b.presence() = kAudioPresent;
    std::memset(b.info, 0xFF, kInfoBlockWords * sizeof(int32_t));
    for (int s = 0; s < kSlotCount; ++s) {
      b.norm[s] = b.stmd[s] = b.cmpt[s] = b.mem[s] = -1;
      b.buff[s] = nullptr;
      std::strcpy(b.fileEntry(s), kEmptySlotPath);
    }
    fresh = true;
  }
  b.info[0].file_table = b.file;
  listBank(attachBankList(module, &b.list), b.info);
  return fresh;
}

void registerSide(const BankBlocks& blocks, uint32_t half) {
  g_sides.enter(blocks.id, half == kAudioPresent);
}

void freeSampleBuffer(void*& cell) {
  wav::freeSampleBuffer(cell, wav::kSampleBankForm);
  cell = nullptr;
}

void releaseBank(uint32_t half, const BankBlocks& b) {
  if (!b.releasable()) return;
  // Another instance of this side may still use the bank.
  if (!g_sides.leave(b.id, half == kAudioPresent)) return;
  if (!loading::clearPresence(b.presence(), half)) return;
  for (int s = 0; s < kSlotCount; ++s) {
    freeSampleBuffer(b.buff[s]);
    b.info[s].state_word = -1;
    std::strcpy(b.fileEntry(s), kEmptySlotPath);
  }
}

int32_t nextChangeSerial() {
  g_words.serial = loading::serialAfter(g_words.serial);
  return g_words.serial;
}

}  // namespace sample_bank
