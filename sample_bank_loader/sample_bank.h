#pragma once
// The loader's view of the sample bank: the eight host-shared blocks, the
// presence word, and the library-wide words that serialise loading.

#include <atomic>
#include <cstdint>

#include "common/loading_words.h"
#include "common/sample_bank_layout.h"
#include "common/sample_link.h"
#include "host_interface/se_module_base.h"

namespace sample_bank {

// Block addresses; the host writes each one into its member.
struct BankBlocks {
  uint32_t* id = nullptr;
  SlotInfo* info = nullptr;
  int8_t* mem = nullptr;
  int8_t* cmpt = nullptr;
  int8_t* stmd = nullptr;
  int8_t* norm = nullptr;
  void** buff = nullptr;
  char* file = nullptr;
  BankList* list = nullptr;  // where the INFO block is listed for the readers

  bool complete() const { return releasable() && mem && cmpt && stmd && norm; }
  // The GUI side knows only these four, which are all a release needs.
  bool releasable() const { return id && info && buff && file; }
  char* fileEntry(int slot) const { return file + kPathBytes * slot; }
  uint32_t& presence() const { return id[1]; }
};

// Loader busy flag values.
using loading::kBusyClaimed;
using loading::kBusyFree;
using loading::kBusyLoading;
// Round-trip flag values.
constexpr int32_t kRoundTripNone = 0;
constexpr int32_t kRoundTripHandshake = -1;
constexpr int32_t kRoundTripRequestOut = 12345678;

// One set per library: every loader instance in the process shares them.
struct LoaderWords {
  loading::BusyFlag busy;
  int32_t round_trip = kRoundTripNone;
  int32_t serial = 0;
  float host_rate = 44100.0f;
};
LoaderWords& loaderWords();

// Requests the eight blocks under the host's number and attaches to the
// bank, initialising it when this open is the first. True for a fresh bank.
// Leaves blocks incomplete (and the bank untouched) when the host gives none.
bool attachBank(SEModule_base& module, BankBlocks& blocks);

// Counts the sides that use one bank, so that the last of several loader
// instances sharing it (not the first) frees the sample memory.
void registerSide(const BankBlocks& blocks, uint32_t half);
// Clears this side's presence half once its last instance has gone, and
// frees every buffer when neither side is left.
void releaseBank(uint32_t half, const BankBlocks& blocks);

// Frees one slot's buffer, given its BUFF cell.
void freeSampleBuffer(void*& cell);

// The next change serial: 1 first, never -1, wrapping after 0x7FFFFFFF to 0.
int32_t nextChangeSerial();

}  // namespace sample_bank
