#pragma once
// Loads fixture files through the reader and keeps a copy of what it made.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/sample_bank_layout.h"
#include "common/wav_load_state.h"
#include "common/wav_reader.h"
#include "wav_fixture.h"

namespace wav_test {

using wav_fixture::Bytes;

// A folder of its own under the system's temporary folder, removed with
// everything in it.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zq_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline wav::WavLoadState& sharedState() {
  static auto* state = new wav::WavLoadState();
  return *state;
}

// Slot fields the reader must leave alone keep this value.
constexpr uintptr_t kUntouched = 0x5A5A5A5A;

struct Loaded {
  int result = -1;
  sample_bank::SlotInfo slot{};
  bool int16_cells = false;
  uint32_t cell_count = 0;  // cells up to and including the last guard
  std::vector<float> floats;
  std::vector<int16_t> ints;
  sample_bank::SampleHeader header{};
  double peak = 0.0;

  // A cell of either storage, as a double.
  double cell(size_t i) const { return int16_cells ? ints.at(i) : floats.at(i); }
  // Offsets of the frame addresses from sample_data, in cells.
  long cellsAt(void* p) const {
    const long bytes = static_cast<long>(static_cast<char*>(p) - static_cast<char*>(slot.sample_data));
    return bytes / (int16_cells ? 2 : 4);
  }
};

inline sample_bank::SlotInfo untouchedSlot() {
  sample_bank::SlotInfo slot;
  std::memset(&slot, 0x5A, sizeof slot);
  return slot;
}

// Loads bytes as a file; copies the cells (with the spare ones) and the
// header, then frees the buffer.
inline Loaded loadBytes(const Bytes& file, const wav::ReadOptions& options) {
  TempFolder folder;
  const std::string path = folder.file("sample.wav");
  EXPECT_TRUE(wav_fixture::writeFile(path, file));
  Loaded out;
  out.slot = untouchedSlot();
  void* cell = nullptr;
  wav::WavLoadState& state = sharedState();
  out.result = wav::readWavFile(state, path.c_str(), options, &out.slot, &cell);
  out.peak = state.peak;
  if (out.result != 0) {
    EXPECT_EQ(cell, nullptr);
    return out;
  }
  EXPECT_EQ(cell, out.slot.sample_data);
  // 16-bit files keep 16 bits in Mixed storage too.
  const bool pcm16 = state.format_tag == 1 && state.bits == 16;
  out.int16_cells = pcm16 ? state.storage_mode >= sample_bank::kStorage16Bit
                          : state.storage_mode == sample_bank::kStorage16Bit;
  out.cell_count = state.cell_capacity;
  if (out.int16_cells) {
    out.ints.assign(static_cast<int16_t*>(cell), static_cast<int16_t*>(cell) + out.cell_count);
  } else {
    out.floats.assign(static_cast<float*>(cell), static_cast<float*>(cell) + out.cell_count);
  }
  if (options.form.sample_header)
    std::memcpy(&out.header, static_cast<char*>(cell) - sample_bank::kSampleHeaderBytes,
                sizeof out.header);
  wav::freeSampleBuffer(cell, options.form);
  return out;
}

inline wav::ReadOptions bankOptions(int32_t storage = sample_bank::kStorage32Bit,
                                    int32_t stereo = sample_bank::kStereo, int32_t lofi = 1,
                                    float normalise = 0.0f) {
  return wav::ReadOptions{wav::kSampleBankForm, storage, stereo, lofi, normalise, 44100.0f};
}

// A plain 16-bit file.
inline Bytes pcm16File(int channels, const std::vector<int32_t>& samples, uint32_t rate = 44100) {
  return wav_fixture::WavWriter().fmt(1, channels, rate, 16).data(wav_fixture::pcm16(samples)).bytes();
}

}  // namespace wav_test
