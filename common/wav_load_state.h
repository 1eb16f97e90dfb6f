#pragma once
// The WAV reader's working record, everything a load needs besides the
// sample buffer. The sample bank loader makes one for each load (one load
// runs at a time between its instances); the waveform display keeps one
// library-wide, used on its GUI thread only.

#include <cstdint>

#include "platform/platform.h"

namespace wav {

constexpr uint32_t kChunkBodyBytes = 32768;   // largest chunk read whole before the data
constexpr uint32_t kReadPieceBytes = 65536;   // data are read in pieces of this size...
constexpr uint32_t kReadPiece24Bytes = 65280; // ...or this for 24-bit: whole groups of frames
constexpr uint32_t kReadSpareBytes = 128;     // zeroed tail of a short piece: one largest group
constexpr uint32_t kReadBufferBytes = kReadPieceBytes + kReadSpareBytes;
constexpr uint32_t kSpareCells = 5;           // cells past the converted data in every buffer

struct WavLoadState {
  uint8_t chunk_header[12];  // the RIFF header, later each 8-byte chunk header
  uint8_t chunk_body[kChunkBodyBytes];
  platform::FileHandle file;
  uint32_t read_count;       // bytes the last read delivered
  uint32_t file_rate;        // "fmt " sample rate
  uint32_t data_bytes;       // "data" size, bounded by what the file holds
  double peak;               // largest finite magnitude produced, when normalising
  int32_t stereo_mode;       // 0 mix two channels into one, else keep both
  int32_t bits;
  int32_t lofi;              // decimation factor: 1, 2, 4, 8 or 16
  int32_t channels;
  int32_t storage_mode;
  float normalise_level;     // 0 = no normalising
  void* output;              // cell 0
  uint32_t sample_count;     // cells the conversion fills (S)
  int32_t format_tag;
  int32_t sample_start;      // loop fields in file frames; -1 = default
  int32_t sample_end;
  int32_t loop_start;
  int32_t loop_end;
  int32_t loop_mode;
  int32_t smpl_loop;         // 1 when the loop points came from "smpl"
  int32_t loop_extra;
  void** buffer_cell;
  float host_rate;
  int32_t right_offset;      // R: first right-channel cell; 0 for mono cells
  uint32_t cell_capacity;    // cells the buffer holds: S + kSpareCells
  uint32_t cells_converted;  // cells per channel the converter filled
  alignas(16) uint8_t read_buffer[kReadBufferBytes];
};

}  // namespace wav
