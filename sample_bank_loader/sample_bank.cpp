/*
 * Sets up, counts and empties the sample bank kept in host blocks. attachBank obtains the blocks
 * and lets the first opener mark every slot empty; registerSide then counts an instance, and
 * releaseBank takes it off again, emptying the slots after the last one. The counts and the loader
 * words are shared by the whole library, while the slot data stays in the blocks.
 */
#include "sample_bank.h"

#include "common/sample_link.h"
#include "common/shared_blocks.h"
#include "common/wav_reader.h"

#include <cstdio>
#include <cstring>

namespace sample_bank {
namespace {

LoaderWords g_words;

loading::SideCounts g_sides;

}  // namespace

LoaderWords& loaderWords() { return g_words; }


bool attachBank(SEModule_base& module, BankBlocks& b) {
  using shared_blocks::requestNamed;
  const unsigned n = module.hostId();
  shared_blocks::requestIdBlock(module, b.id, kIdBlockWords, "ZQsmID %x", n);
  requestNamed(module, b.info, kInfoBlockWords, "ZQsmINFO %x", n);
  requestNamed(module, b.mem, kOptionBlockWords, "ZQsmMem %x", n);
  requestNamed(module, b.cmpt, kOptionBlockWords, "ZQsmCmpt %x", n);
  requestNamed(module, b.stmd, kOptionBlockWords, "ZQsmSTmd %x", n);
  requestNamed(module, b.norm, kOptionBlockWords, "ZQsmNorm %x", n);
  requestNamed(module, b.buff, kBuffBlockWords, "ZQsmBUFF %x", n);
  requestNamed(module, b.file, kFileBlockWords, "ZQsmFILE %x", n);
  if (!b.complete()) return false;

  bool fresh = false;
  if (shared_blocks::openIdBlock(b.id, kBankMagic, kAudioPresent)) {
    // Every 32-bit word becomes -1, so each state_word reads empty.
    std::memset(b.info, 0xFF, kInfoBlockWords * sizeof(int32_t));
    for (int s = 0; s < kSlotCount; ++s) {
      b.norm[s] = b.stmd[s] = b.cmpt[s] = b.mem[s] = -1;
      b.buff[s] = nullptr;
      std::strcpy(b.fileEntry(s), kEmptySlotPath);
    }
    fresh = true;
  }
  // Set on every complete open, and only after the 0xFF fill, which would wipe this pointer.
  b.info[0].file_table = b.file;
  // Listed last, so a reader that finds the bank here sees initialised records.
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
  // When the last GUI instance goes while the audio half is still set, the buffers stay.
  if (!loading::clearPresence(b.presence(), half)) return;
  // The option blocks are left alone, since the GUI side gets here without their addresses.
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
