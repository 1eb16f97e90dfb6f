#pragma once
// A sample bank written straight into memory, as a loader leaves it: the
// INFO records and the FILE block that the bank's readers follow through a
// sample link, without a loader in the patch.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/sample_bank_layout.h"
#include "common/sample_link.h"
#include "testhost/host.h"

namespace testhost {

struct BankImage {
  sample_bank::SlotInfo* info = nullptr;  // 255 records, then 48 bytes of no slot
  char* file = nullptr;                   // 255 entries of 512 bytes

  bool valid() const { return info && file; }
  char* entry(int slot) const { return file + sample_bank::kPathBytes * slot; }

  // A fresh bank: every INFO word -1, every entry the empty-slot path, and
  // record 0's file_table the FILE block.
  void initialise() const {
    std::memset(info, 0xFF, sample_bank::kInfoBlockWords * sizeof(uint32_t));
    for (int s = 0; s < sample_bank::kSlotCount; ++s) setPath(s, sample_bank::kEmptySlotPath, -1);
    info[0].file_table = file;
  }

  // The entry holds path, cut at 511 characters; the state word says loaded
  // (any serial) or empty (-1).
  void setPath(int slot, std::string_view path, int32_t state_word = 1) const {
    char* e = entry(slot);
    std::memset(e, 0, sample_bank::kPathBytes);
    std::memcpy(e, path.data(), path.size() < 511 ? path.size() : 511);
    info[slot].state_word = state_word;
  }

  // The link value: the INFO block's address as a sample's bits.
  int32_t linkBits() const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(info)); }
};

// Lists a bank in the host's bank list, as a loader lists the bank it
// publishes: the readers take no other link value as a bank.
inline void listBank(Host& host, const BankImage& bank) {
  const SharedBlocks::Answer a = host.sharedBlocks().request(sample_bank::kBankListName, sample_bank::kBankListWords);
  auto* list = static_cast<sample_bank::BankList*>(a.address);
  if (!list) return;
  if (a.created || list->magic != sample_bank::kBankListMagic) {
    list->count = 0;
    list->magic = sample_bank::kBankListMagic;
  }
  sample_bank::listBank(list, bank.info);
}

// The bank under a host number in the host's shared blocks, initialised by
// whichever call made the blocks, and listed.
inline BankImage hostBank(Host& host, int host_id) {
  char info_name[32], file_name[32];
  std::snprintf(info_name, sizeof info_name, "ZQsmINFO %x", static_cast<unsigned>(host_id));
  std::snprintf(file_name, sizeof file_name, "ZQsmFILE %x", static_cast<unsigned>(host_id));
  const SharedBlocks::Answer info = host.sharedBlocks().request(info_name, sample_bank::kInfoBlockWords);
  const SharedBlocks::Answer file = host.sharedBlocks().request(file_name, sample_bank::kFileBlockWords);
  BankImage bank{static_cast<sample_bank::SlotInfo*>(info.address), static_cast<char*>(file.address)};
  if (bank.valid() && (info.created || file.created)) bank.initialise();
  if (bank.valid()) listBank(host, bank);
  return bank;
}

inline BankImage hostBank(Host& host) { return hostBank(host, host.hostId()); }

}  // namespace testhost
