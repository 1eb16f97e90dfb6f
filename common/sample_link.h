#pragma once
// The sample link as the bank's readers take it: the INFO block's address
// in the bits of one link sample, and the FILE block that record 0 names.
//
// Users wire anything into a link input: silence (-0.0), an audio signal,
// NaN. A link value is therefore taken as a bank only once it is proven to
// be one: every loader lists the INFO block it publishes in one more host
// block under a fixed name, the bank list, and a reader accepts only a
// listed address. The name carries no host number, so the proof holds
// whatever HR_HOST_ID identifies. A value that is not listed is no bank,
// and nothing is read through it.

#include <cstdint>

#include "common/sample_bank_layout.h"
#include "host_interface/se_module_base.h"

namespace sample_bank {

constexpr char kBankListName[] = "ZQsmBanks";
constexpr uint32_t kBankListMagic = 0x5A51424Bu;  // set by whoever creates the list
constexpr int kMaxListedBanks = 254;

// The bank list: the INFO block addresses of every bank a loader has
// published in this host, in the order they first opened.
struct BankList {
  uint32_t magic;
  uint32_t count;
  uint32_t banks[kMaxListedBanks];
};
constexpr int kBankListWords = 2 + kMaxListedBanks;
static_assert(sizeof(BankList) == kBankListWords * 4);

// Obtains the list from the host (the host writes its address into
// *variable), and starts it empty when this request created it: a new block
// may hold anything. Null when the host gives no block.
inline BankList* attachBankList(SEModule_base& module, BankList** variable) {
  const bool created = module.sharedBlock(*variable, kBankListWords, kBankListName);
  BankList* list = *variable;
  if (list && (created || list->magic != kBankListMagic)) {
    list->count = 0;
    list->magic = kBankListMagic;
  }
  return list;
}

// Entries past the list's capacity are never read, whatever its count says.
inline uint32_t listedCount(const BankList& list) {
  return list.count < kMaxListedBanks ? list.count : kMaxListedBanks;
}

// Lists a loader's INFO block once. The entry is written before the count
// that makes it visible. A full list leaves the bank unlisted: its readers
// then show nothing, which is safe.
inline void listBank(BankList* list, const SlotInfo* info) {
  if (!list || !info || list->magic != kBankListMagic) return;
  const uint32_t address = static_cast<uint32_t>(addressToInt(info));
  const uint32_t n = listedCount(*list);
  for (uint32_t i = 0; i < n; ++i)
    if (list->banks[i] == address) return;
  if (n >= kMaxListedBanks) return;
  list->banks[n] = address;
  list->count = n + 1;
}

// Record 0 of the bank whose address the link value's bits give, when the
// list holds it; null for anything else. Only the list is read.
inline const SlotInfo* provenBank(const BankList* list, uint32_t link_bits) {
  if (!list || link_bits == 0 || list->magic != kBankListMagic) return nullptr;
  const uint32_t n = listedCount(*list);
  for (uint32_t i = 0; i < n; ++i)
    if (list->banks[i] == link_bits) return intToAddress<const SlotInfo>(static_cast<int>(link_bits));
  return nullptr;
}

// The bank the link carries at the current clock, proven; null for none.
// Read as bits: the address may well be a signalling-NaN pattern.
inline const SlotInfo* linkedBank(const BankList* list, SEPin& link) {
  return provenBank(list, link.currentSampleBits());
}

// The FILE block of a bank, or null where record 0 holds no address: 0, or
// the -1 every word of a record holds before a loader has written it.
inline const char* fileTable(const SlotInfo* bank) {
  if (!bank) return nullptr;
  const void* table = bank->file_table;
  if (!table || addressToInt(table) == -1) return nullptr;
  return static_cast<const char*>(table);
}

}  // namespace sample_bank
