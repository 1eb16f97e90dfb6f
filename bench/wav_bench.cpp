// Loading a 60-second stereo 24-bit 44.1 kHz file, into float and into
// 16-bit cells, reported in MB/s of WAV data. Beside each: a plain loop that
// reads the same data through the same file functions and converts it the
// simplest way, as the floor the reader is measured against.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/sample_bank_layout.h"
#include "common/wav_reader.h"
#include "platform/platform.h"
#include "wav_fixture.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 60;
constexpr uint32_t kFrames = kRate * kSeconds;
constexpr uint32_t kDataBytes = kFrames * 2 * 3;
constexpr uint32_t kDataOffset = 12 + 8 + 16 + 8;  // RIFF header, "fmt ", "data" header
constexpr uint32_t kPieceBytes = 65280;

const std::string& benchFile() {
  static const std::string path = [] {
    std::vector<int32_t> samples(2 * kFrames);
    uint32_t x = 1;
    for (int32_t& s : samples) {
      x = x * 1664525u + 1013904223u;
      s = static_cast<int32_t>(x) >> 8;
    }
    const std::string p = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/zq_wav_bench_60s_stereo24.wav";
    const wav_fixture::Bytes file =
        wav_fixture::WavWriter().fmt(1, 2, kRate, 24).data(wav_fixture::pcm24(samples)).bytes();
    if (!wav_fixture::writeFile(p, file)) std::abort();
    return p;
  }();
  return path;
}

wav::WavLoadState g_state;

void loadWithReader(benchmark::State& state, int32_t storage_mode) {
  const std::string& path = benchFile();
  const wav::ReadOptions options{wav::kSampleBankForm, storage_mode, sample_bank::kStereo, 1, 0.0f,
                                 44100.0f};
  for (auto _ : state) {
    void* cell = nullptr;
    sample_bank::SlotInfo slot{};
    if (wav::readWavFile(g_state, path.c_str(), options, &slot, &cell) != 0) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(cell);
    wav::freeSampleBuffer(cell, options.form);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}

// The floor: header skipped by its known length, pieces read and
// deinterleaved with one multiply (or shift) per sample, nothing else.
template <class Cell>
void plainLoop(benchmark::State& state) {
  const std::string& path = benchFile();
  std::vector<uint8_t> piece(kPieceBytes + 4);
  for (auto _ : state) {
    auto* cells = static_cast<Cell*>(std::malloc(sizeof(Cell) * (2 * kFrames + 5)));
    Cell* left = cells;
    Cell* right = cells + kFrames + 1;
    const platform::FileHandle file = platform::fileOpen(path.c_str(), platform::kOpenRead);
    uint8_t header[kDataOffset];
    platform::fileRead(file, header, kDataOffset);
    uint32_t remaining = kDataBytes;
    while (remaining > 0) {
      const uint32_t got =
          platform::fileRead(file, piece.data(), remaining < kPieceBytes ? remaining : kPieceBytes);
      if (got == 0 || got > kPieceBytes) break;
      remaining -= got;
      for (uint32_t i = 0; i + 6 <= got; i += 6) {
        uint32_t l, r;
        std::memcpy(&l, &piece[i], 4);
        std::memcpy(&r, &piece[i + 3], 4);
        const auto lv = static_cast<int32_t>(l << 8);
        const auto rv = static_cast<int32_t>(r << 8);
        if constexpr (sizeof(Cell) == 4) {
          *left++ = static_cast<float>(lv) * (1.0f / 2147483648.0f);
          *right++ = static_cast<float>(rv) * (1.0f / 2147483648.0f);
        } else {
          *left++ = static_cast<int16_t>(lv >> 16);
          *right++ = static_cast<int16_t>(rv >> 16);
        }
      }
    }
    platform::fileClose(file);
    benchmark::DoNotOptimize(cells);
    benchmark::ClobberMemory();
    std::free(cells);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}

void Stereo24ToFloat_Reader(benchmark::State& state) { loadWithReader(state, sample_bank::kStorage32Bit); }
void Stereo24ToFloat_PlainLoop(benchmark::State& state) { plainLoop<float>(state); }
void Stereo24ToInt16_Reader(benchmark::State& state) { loadWithReader(state, sample_bank::kStorage16Bit); }
void Stereo24ToInt16_PlainLoop(benchmark::State& state) { plainLoop<int16_t>(state); }

BENCHMARK(Stereo24ToFloat_Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo24ToFloat_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo24ToInt16_Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo24ToInt16_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
