#pragma once
// The WAV file as the sample readers take it: RIFF chunk ids, the "fmt "
// fields, the published "smpl" loop and our own "ZQlp" loop chunk. All
// numbers in the file are little-endian; the records are read with memcpy
// from the chunk body, never through a cast pointer.

#include <cstddef>
#include <cstdint>

namespace wav {

// A chunk id as the little-endian word its four characters make.
constexpr uint32_t chunkId(const char (&id)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

constexpr uint32_t kWaveId = chunkId("WAVE");
constexpr uint32_t kFmtId = chunkId("fmt ");
constexpr uint32_t kDataId = chunkId("data");
constexpr uint32_t kSmplId = chunkId("smpl");
constexpr uint32_t kLoopChunkId = chunkId("ZQlp");
constexpr uint32_t kHeaderChunkId = chunkId("ZQch");

constexpr uint32_t kRiffHeaderBytes = 12;   // "RIFF", size, "WAVE"
constexpr uint32_t kRiffFormOffset = 8;     // where "WAVE" sits in it
constexpr uint32_t kChunkHeaderBytes = 8;   // id, body size

constexpr int32_t kFormatPcm = 1;
constexpr int32_t kFormatFloat = 3;

// The first 16 bytes of a "fmt " body; anything after them is ignored.
struct FmtFields {
  int16_t format_tag;
  int16_t channels;
  uint32_t sample_rate;
  uint32_t byte_rate;     // not used
  uint16_t block_align;   // not used
  int16_t bits_per_sample;
};
static_assert(sizeof(FmtFields) == 16);
static_assert(offsetof(FmtFields, channels) == 2);
static_assert(offsetof(FmtFields, sample_rate) == 4);
static_assert(offsetof(FmtFields, bits_per_sample) == 14);

// "ZQlp": six words, each -1 for "default". Positions are file frames,
// before decimation.
struct LoopChunk {
  int32_t sample_start;
  int32_t sample_end;
  int32_t loop_start;
  int32_t loop_end;  // exclusive
  int32_t loop_extra;
  int32_t loop_mode;
};
static_assert(sizeof(LoopChunk) == 24);
static_assert(offsetof(LoopChunk, loop_mode) == 20);

// The words of a "smpl" chunk that the reader takes: the loop count, and
// type, start, end (inclusive) and fraction of the first loop record.
constexpr uint32_t kSmplLoopCountWord = 7;
constexpr uint32_t kSmplLoopTypeWord = 10;
constexpr uint32_t kSmplLoopStartWord = 11;
constexpr uint32_t kSmplLoopEndWord = 12;
constexpr uint32_t kSmplLoopFractionWord = 13;
constexpr uint32_t kSmplLoopAlternatingBit = 1;

}  // namespace wav
