#include "wave_blocks.h"

#include "common/shared_blocks.h"
#include "common/wav_reader.h"

namespace waveform_display {
namespace {

DisplayWords g_words;
// The reader's working record: one per library, so one load at a time.
wav::WavLoadState g_reader;

void freeWave(const WaveBlocks& b) {
  // Empty first: a reader that looks now finds no buffer to follow.
  b.info->state_word = -1;
  wav::freeSampleBuffer(*b.buff, wav::kWaveformForm);
  *b.buff = nullptr;
}

}  // namespace

DisplayWords& displayWords() { return g_words; }

void attachWaveBlocks(SEModule_base& module, unsigned n, WaveBlocks& b) {
  shared_blocks::requestIdBlock(module, b.id, kWaveIdWords, "ZQsmwvID %x", n);
  shared_blocks::requestNamed(module, b.info, kWaveInfoWords, "ZQsmWvINFO %x", n);
  shared_blocks::requestNamed(module, b.buff, kWaveBuffWords, "ZQsmWvBUFF %x", n);
  if (!b.complete()) return;

  if (shared_blocks::openIdBlock(b.id, kWaveMagic, sample_bank::kAudioPresent)) {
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

int loadWaveform(const sample_bank::LoadRequest& r, const void* claimant) {
  if (!r.path || !r.slot_info || !r.buffer_cell) return -1;
  if (!g_words.busy.startReadingFor(claimant)) return -1;
  // The record reads empty while its buffer is replaced, and stays so if
  // the load fails; the caller stamps a serial on success.
  r.slot_info->state_word = -1;
  const int result = wav::readWavFile(
      g_reader, r.path,
      wav::waveformReadOptions(r.lofi, r.stereo_mode, r.normalise_level, r.host_rate),
      r.slot_info, r.buffer_cell);
  g_words.busy.release();
  return result;
}

}  // namespace waveform_display
