#pragma once
// Sets of blocks the host shares by name under its own number, headed by
// an ID block (magic word, presence word, a third word). The sample bank
// and the waveform display's blocks are both set up through this.

#include <cstdint>
#include <cstdio>

#include "host_interface/se_module_base.h"

namespace shared_blocks {

// The block named format with the host's number in it ("ZQsmID %x"); true
// when this request created it.
template <class T>
bool requestNamed(SEModule_base& module, T*& variable, int words, const char* format,
                  unsigned host_id) {
  char name[32];
  std::snprintf(name, sizeof name, format, host_id);
  return module.sharedBlock(variable, words, name);
}

// The ID block. One this request created must never show the magic,
// whatever the host left in it.
inline void requestIdBlock(SEModule_base& module, uint32_t*& id, int words, const char* format,
                           unsigned host_id) {
  const bool created = requestNamed(module, id, words, format, host_id);
  if (created && id) id[0] = 0;
}

// Called by an audio side once the whole set is there: sets its presence
// half and clears the third word. True when the magic was missing: the set
// now carries the magic and the audio half alone, and the caller
// initialises the rest.
inline bool openIdBlock(uint32_t* id, uint32_t magic, uint32_t audio_half) {
  id[1] |= audio_half;
  id[2] = 0;
  if (id[0] == magic) return false;
  id[0] = magic;
  id[1] = audio_half;
  return true;
}

}  // namespace shared_blocks
