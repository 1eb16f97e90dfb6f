#pragma once
// The sample bank as every reader sees it: slot records, sample buffers and
// the load request. Sample players outside these modules read the same
// bytes, so every layout here is fixed.

#include <cstddef>
#include <cstdint>

namespace sample_bank {

constexpr int kSlotCount = 255;
constexpr int kPathBytes = 512;             // one FILE block entry
constexpr int kSampleHeaderBytes = 1416;    // before the first sample of a buffer
constexpr uint32_t kBankMagic = 0x87654321u;
constexpr uint32_t kAudioPresent = 0xFFFF0000u;
constexpr uint32_t kGuiPresent = 0x0000FFFFu;
constexpr char kEmptySlotPath[] = "C:\\<empty>.wav";

// Block sizes in 32-bit words, as requested from the host.
constexpr int kIdBlockWords = 3;
constexpr int kInfoBlockWords = 3072;
constexpr int kOptionBlockWords = 64;
constexpr int kBuffBlockWords = 255;
constexpr int kFileBlockWords = 32640;

// Loop mode word.
constexpr int32_t kLoopNone = 3;
constexpr int32_t kLoopForward = 4;
constexpr int32_t kLoopToEnd = 5;
constexpr int32_t kLoopAlternating = static_cast<int32_t>(0x80000000u);
constexpr int32_t kLoop16BitSamples = 0x10000;

struct SlotInfo {
  void* sample_data;
  float step;
  int32_t right_offset;
  int32_t frame_count;
  int32_t state_word;  // -1 empty or loading, else the serial of the last load
  void* start_ptr;
  void* end_ptr;
  void* loop_start_ptr;
  void* loop_end_ptr;
  int32_t loop_mode;
  int32_t loop_extra;
  void* file_table;  // record 0 only: the FILE block
};
static_assert(sizeof(SlotInfo) == 48);
static_assert(offsetof(SlotInfo, step) == 4);
static_assert(offsetof(SlotInfo, state_word) == 16);
static_assert(offsetof(SlotInfo, start_ptr) == 20);
static_assert(offsetof(SlotInfo, loop_end_ptr) == 32);
static_assert(offsetof(SlotInfo, loop_mode) == 36);
static_assert(offsetof(SlotInfo, file_table) == 44);

struct SampleHeader {
  uint8_t table1[128];
  uint8_t table2[128];
  uint8_t table3[128];
  float values[258];
};
static_assert(sizeof(SampleHeader) == kSampleHeaderBytes);
static_assert(offsetof(SampleHeader, values) == 384);

// What the audio side hands the loader (or its GUI side) for one load.
struct LoadRequest {
  char* path;  // the slot's FILE entry
  SlotInfo* slot_info;
  void** buffer_cell;
  int32_t reserved;
  float normalise_level;
  float host_rate;
  int32_t lofi;
  int32_t stereo_mode;
  int32_t normalise_index;
  int32_t slot;
  uint32_t* id_block;
  void** buff_block;
  SlotInfo* info_block;
  char* file_block;
  int32_t storage_mode;
};
static_assert(sizeof(LoadRequest) == 60);
static_assert(offsetof(LoadRequest, normalise_level) == 16);
static_assert(offsetof(LoadRequest, slot) == 36);
static_assert(offsetof(LoadRequest, id_block) == 40);
static_assert(offsetof(LoadRequest, file_block) == 52);
static_assert(offsetof(LoadRequest, storage_mode) == 56);

// Storage choices and stereo modes, as the pins give them.
enum StorageMode : int32_t { kStorage32Bit = 0, kStorage16Bit = 1, kStorageMixed = 2 };
enum StereoMode : int32_t { kMono = 0, kStereo = 1 };

}  // namespace sample_bank
