#include "sample_bank.h"

#include "common/wav_reader.h"

#include <cstdio>
#include <cstring>

namespace sample_bank {
namespace {

LoaderWords g_words;

// Sides per bank. The presence word holds one bit-half per side, not a
// count, so the library keeps the count for the banks its instances share.
struct SideCount {
  const uint32_t* id;
  int audio;
  int gui;
};
constexpr int kMaxBanks = 64;
SideCount g_sides[kMaxBanks];

SideCount* sidesOf(const uint32_t* id, bool create) {
  for (auto& s : g_sides)
    if (s.id == id) return &s;
  if (!create) return nullptr;
  for (auto& s : g_sides)
    if (!s.id) {
      s = {id, 0, 0};
      return &s;
    }
  return nullptr;
}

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

bool claimBusyFlag() {
  int32_t expected = kBusyFree;
  return g_words.busy.compare_exchange_strong(expected, kBusyClaimed);
}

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
  return fresh;
}

void registerSide(const BankBlocks& blocks, uint32_t half) {
  if (!blocks.id) return;
  SideCount* s = sidesOf(blocks.id, true);
  if (!s) return;
  (half == kAudioPresent ? s->audio : s->gui) += 1;
}

void freeSampleBuffer(void*& cell) {
  wav::freeSampleBuffer(cell, wav::kSampleBankForm);
  cell = nullptr;
}

void releaseBank(uint32_t half, const BankBlocks& b) {
  if (!b.releasable()) return;
  if (SideCount* s = sidesOf(b.id, false)) {
    int& count = half == kAudioPresent ? s->audio : s->gui;
    if (count > 0) --count;
    if (count > 0) return;  // another instance of this side still uses the bank
    if (s->audio == 0 && s->gui == 0) s->id = nullptr;
  }
  b.presence() &= ~half;
  if (b.presence() != 0) return;
  for (int s = 0; s < kSlotCount; ++s) {
    freeSampleBuffer(b.buff[s]);
    b.info[s].state_word = -1;
    std::strcpy(b.fileEntry(s), kEmptySlotPath);
  }
}

int32_t nextChangeSerial() {
  g_words.serial = (g_words.serial + 1) & 0x7FFFFFFF;
  return g_words.serial;
}

}  // namespace sample_bank
