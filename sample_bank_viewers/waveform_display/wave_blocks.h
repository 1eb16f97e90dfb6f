#pragma once
// The display's own host blocks, shared by every display instance under one
// host number: the wave ID block (magic and presence word), the wave record
// and the cell holding its sample buffer. The audio side obtains them at
// open; the GUI side learns them from the load requests, runs the file
// reader into them and paints from them.

#include <atomic>
#include <cstdint>

#include "common/loading_words.h"
#include "common/sample_bank_layout.h"
#include "host_interface/se_module_base.h"

namespace waveform_display {

constexpr uint32_t kWaveMagic = 0x76543210u;
constexpr int kWaveIdWords = 3;
constexpr int kWaveInfoWords = 12;  // one record of the SlotInfo layout
constexpr int kWaveBuffWords = 1;

struct WaveBlocks {
  uint32_t* id = nullptr;
  sample_bank::SlotInfo* info = nullptr;  // the wave record
  void** buff = nullptr;                  // cell 0 of the 16-bit sample buffer, or null

  bool complete() const { return id && info && buff; }
  uint32_t& presence() const { return id[1]; }
};

// One set per library, shared by all display instances; separate from the
// sample bank loader's.
struct DisplayWords {
  loading::BusyFlag busy;
  int32_t serial = 0;  // stamped on the next successful load, then advanced
  float host_rate = 44100.0f;
  loading::SideCounts sides;
};
DisplayWords& displayWords();

// Requests the three blocks under the host's number (HR_HOST_ID) and sets
// the audio presence half; the first opener initialises them to an empty
// record. Leaves blocks incomplete when the host gives none.
void attachWaveBlocks(SEModule_base& module, unsigned host_id, WaveBlocks& blocks);

// One instance of a side starts using the blocks: its presence half is set
// every time, and the instance is counted once (counted says whether it was).
void enterWaveBlocks(const WaveBlocks& blocks, bool audio_side, bool& counted);

// One instance of a side leaves. When no instance of either side is left,
// the sample buffer is freed and the record reads empty, so that nothing
// draws from freed memory.
void leaveWaveBlocks(const WaveBlocks& blocks, bool audio_side, bool counted);

// Reads the file the request names into the wave record and its buffer:
// 16-bit cells and nothing but the samples. 0 loaded; -1 failed, the old
// buffer freed and the cell null. The reader takes over the claim that
// claimant (the sender's request record) holds on the busy flag, or the
// free flag when that claim was given up meanwhile; the flag reads -2 while
// it runs and 0 afterwards, whatever the outcome. While another claim or
// reader holds the flag, or when the request names no record (withdrawn),
// it answers -1 and touches nothing. GUI thread only.
int loadWaveform(const sample_bank::LoadRequest& request, const void* claimant);

}  // namespace waveform_display
