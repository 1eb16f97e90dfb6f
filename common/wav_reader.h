#pragma once
// Reads one WAV file into a newly allocated sample buffer. The sample bank
// loader and the waveform display run the same walk: the bank keeps a
// sample header, loop points and guard samples in any storage; the display
// keeps bare 16-bit cells. Only the options differ.

#include <cstdint>

#include "common/sample_bank_layout.h"
#include "common/wav_load_state.h"

namespace wav {

// What a reading module keeps of a file besides its samples.
struct ReaderForm {
  bool sample_header;  // a SampleHeader before cell 0; a "ZQch" after the data replaces it
  bool loop_points;    // "smpl" and "ZQlp" read; frame addresses, loop mode and extra written
  bool guard_samples;  // each channel's loop-start sample copied past its last frame
};
inline constexpr ReaderForm kSampleBankForm{true, true, true};
inline constexpr ReaderForm kWaveformForm{false, false, false};

struct ReadOptions {
  ReaderForm form;
  int32_t storage_mode;   // sample_bank::StorageMode
  int32_t stereo_mode;    // sample_bank::StereoMode: 0 mixes two channels into one
  int32_t lofi;           // 1, 2, 4, 8 or 16; anything else reads as 1
  float normalise_level;  // linear; 0 (or anything not positive and finite) is off
  float host_rate;        // a rate that is not positive reads as 44100 Hz
};

// The sample bank's options for one request.
ReadOptions sampleBankReadOptions(const sample_bank::LoadRequest& request);
// The waveform display's: 16-bit cells, nothing but the samples.
ReadOptions waveformReadOptions(int32_t lofi, int32_t stereo_mode, float normalise_level,
                                float host_rate);

// Loads path. Frees the buffer *buffer_cell holds, whatever the outcome (a
// failed load discards the old sample too) and leaves the cell null on
// failure. On success stores the new cell-0 address in *buffer_cell and
// fills slot: sample_data, step, right_offset, frame_count, and with loop
// points the four frame addresses, loop_mode and loop_extra; never
// state_word or file_table. Returns 0, or -1 when the file cannot be used
// (slot untouched). Uses state as its only working memory.
int readWavFile(WavLoadState& state, const char* path, const ReadOptions& options,
                sample_bank::SlotInfo* slot, void** buffer_cell);

// Frees a buffer by its cell-0 address, as readWavFile allocated it.
void freeSampleBuffer(void* cells, const ReaderForm& form);

// The default header every new bank buffer starts with.
void initSampleHeader(sample_bank::SampleHeader* header);

// The loop words of the chunk body in state (read_count bytes of it).
void readLoopChunk(WavLoadState& state);
void readSmplChunk(WavLoadState& state);

}  // namespace wav
