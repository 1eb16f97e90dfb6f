#pragma once
// The sample link as the bank's readers take it: the INFO block's address
// in the bits of one link sample, and the FILE block that record 0 names.

#include <cstdint>

#include "common/sample_bank_layout.h"
#include "host_interface/se_module_base.h"

namespace sample_bank {

// Record 0 of the bank the link carries at the current clock; null for none.
// Read as bits: the address may well be a signalling-NaN pattern.
inline const SlotInfo* linkedBank(SEPin& link) {
  return intToAddress<const SlotInfo>(static_cast<int>(link.currentSampleBits()));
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
