#include "wave_blocks.h"

#include <cstdio>

#include "common/wav_reader.h"

namespace waveform_display {
namespace {

DisplayWords g_words;
// The reader's working record: one per library, so one load at a time.
wav::WavLoadState g_reader;

bool requestBlock(SEModule_base& module, void* variable, int words, const char* format,
                  unsigned host_id) {
  char name[32];
  std::snprintf(name, sizeof name, format, host_id);
  return module.HostRequest(HR_SHARED_BLOCK, addressToInt(variable), words, name, -1.0f) != 0;
}

void freeWave(const WaveBlocks& b) {
  // Empty first: a reader that looks now finds no buffer to follow.
  b.info->state_word = -1;
  wav::freeSampleBuffer(*b.buff, wav::kWaveformForm);
  *b.buff = nullptr;
}

}  // namespace

DisplayWords& displayWords() { return g_words; }

void attachWaveBlocks(SEModule_base& module, unsigned n, WaveBlocks& b) {
  const bool id_created = requestBlock(module, &b.id, kWaveIdWords, "ZQsmwvID %x", n);
  // A new block must never show the magic, whatever the host left in it.
  if (id_created && b.id) b.id[0] = 0;
  requestBlock(module, &b.info, kWaveInfoWords, "ZQsmWvINFO %x", n);
  requestBlock(module, &b.buff, kWaveBuffWords, "ZQsmWvBUFF %x", n);
  if (!b.complete()) return;

  b.presence() |= sample_bank::kAudioPresent;
  b.id[2] = 0;
  if (b.id[0] != kWaveMagic) {
    b.id[0] = kWaveMagic;
    b.presence() = sample_bank::kAudioPresent;
    *b.buff = nullptr;
    b.info->state_word = -1;
  }
}

void enterWaveBlocks(const WaveBlocks& b, bool audio_side, bool& counted) {
  if (!b.complete()) return;
  b.presence() |= audio_side ? sample_bank::kAudioPresent : sample_bank::kGuiPresent;
  if (counted) return;
  g_words.sides.enter(b.id, audio_side);
  counted = true;
}

void leaveWaveBlocks(const WaveBlocks& b, bool audio_side, bool counted) {
  if (!b.complete()) return;
  if (counted && !g_words.sides.leave(b.id, audio_side)) return;
  const uint32_t half = audio_side ? sample_bank::kAudioPresent : sample_bank::kGuiPresent;
  if (loading::clearPresence(b.presence(), half) && *b.buff) freeWave(b);
}

int loadWaveform(const sample_bank::LoadRequest& r) {
  g_words.busy.store(loading::kBusyLoading);
  int result = -1;
  if (r.path && r.slot_info && r.buffer_cell) {
    // The record reads empty while its buffer is replaced, and stays so if
    // the load fails; the caller stamps a serial on success.
    r.slot_info->state_word = -1;
    result = wav::readWavFile(
        g_reader, r.path,
        wav::waveformReadOptions(r.lofi, r.stereo_mode, r.normalise_level, r.host_rate),
        r.slot_info, r.buffer_cell);
  }
  g_words.busy.store(loading::kBusyFree);
  return result;
}

}  // namespace waveform_display
