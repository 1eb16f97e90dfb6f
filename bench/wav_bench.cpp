// Loading stereo 44.1 kHz files of 60 s and 600 s, every source format
// into float and into 16-bit cells at LoFi 1, in ns per sample of the
// file. Each load goes as the sample bank loader's does, from a load
// request to a filled slot. Beside it, in the same run and alternating with
// it repetition by repetition:
//  - a plain loop that reads the same data through the same file functions
//    and converts it the simplest way into planar cells;
//  - libsndfile reading the whole file into one buffer, when it was found
//    at configure time (the Linux build only).
// The files are written once into $ZQ_BENCH_FILES (else $TMPDIR or /tmp);
// the Windows build reads the same ones through Wine's Z: drive.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_kit.h"
#include "common/sample_bank_layout.h"
#include "common/wav_reader.h"
#include "platform/platform.h"

#if defined(ZQ_BENCH_SNDFILE)
#include <sndfile.h>
#endif

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kHeaderBytes = 12 + 8 + 16 + 8;  // RIFF header, "fmt ", "data" header
constexpr uint32_t kPieceBytes = 65280;             // whole frames of every format

enum Source { kPcm16, kPcm24, kPcm32, kFloat32 };
constexpr const char* kSourceNames[] = {"Pcm16", "Pcm24", "Pcm32", "Float32"};
constexpr uint32_t kSourceBytes[] = {2, 3, 4, 4};

void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

std::string benchFolder() {
  const char* folder = std::getenv("ZQ_BENCH_FILES");
  if (!folder) folder = std::getenv("TMPDIR");
  const std::string unix_folder = folder ? folder : "/tmp";
#if defined(_WIN32)
  return "Z:" + unix_folder;  // Wine's view of the Unix root
#else
  return unix_folder;
#endif
}

// A file of noise, written once and kept in the page cache.
std::string benchFile(Source source, uint32_t seconds) {
  const std::string path = benchFolder() + "/zq_wav_bench_" + kSourceNames[source] + "_" +
                           std::to_string(seconds) + "s.wav";
  const uint32_t bytes = kSourceBytes[source];
  const uint32_t data = kRate * seconds * 2 * bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    if (size == static_cast<long>(kHeaderBytes + data)) return path;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  uint8_t header[kHeaderBytes];
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, 36 + data);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, source == kFloat32 ? 3 : 1);
  put16(header + 22, 2);
  put32(header + 24, kRate);
  put32(header + 28, kRate * 2 * bytes);
  put16(header + 32, static_cast<uint16_t>(2 * bytes));
  put16(header + 34, static_cast<uint16_t>(8 * bytes));
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, data);
  std::fwrite(header, 1, sizeof header, f);
  std::vector<uint8_t> piece(kPieceBytes);
  uint32_t x = 1;
  for (uint32_t done = 0; done < data; done += kPieceBytes) {
    const uint32_t n = std::min(kPieceBytes, data - done);
    for (uint32_t i = 0; i < n; i += bytes) {
      x = x * 1664525u + 1013904223u;
      if (source == kFloat32) {
        const float v = static_cast<float>(static_cast<int32_t>(x)) / 2147483648.0f;
        std::memcpy(&piece[i], &v, 4);
      } else {
        const uint32_t v = x >> (32 - 8 * bytes);
        std::memcpy(&piece[i], &v, bytes);
      }
    }
    std::fwrite(piece.data(), 1, n, f);
  }
  std::fclose(f);
  return path;
}

// The loader's own road: a load request, a working record of its own, the
// slot's cell and record filled.
bool loaderLoad(const std::string& path, int32_t storage_mode) {
  static char file_entry[sample_bank::kPathBytes];
  std::snprintf(file_entry, sizeof file_entry, "%s", path.c_str());
  sample_bank::SlotInfo slot{};
  void* cell = nullptr;
  sample_bank::LoadRequest request{};
  request.path = file_entry;
  request.slot_info = &slot;
  request.buffer_cell = &cell;
  request.host_rate = 44100.0f;
  request.lofi = 1;
  request.stereo_mode = sample_bank::kStereo;
  request.storage_mode = storage_mode;
  auto state = std::make_unique<wav::WavLoadState>();
  const int result = wav::readWavFile(*state, request.path, wav::sampleBankReadOptions(request),
                                      request.slot_info, request.buffer_cell);
  bench::keep(&slot);
  wav::freeSampleBuffer(cell, wav::kSampleBankForm);
  return result == 0;
}

// The floor: header skipped by its known length, pieces read and
// deinterleaved with one multiply or shift per sample, nothing else.
template <Source kSource, class Cell>
void plainCells(const uint8_t* in, uint32_t got, Cell*& left, Cell*& right) {
  constexpr uint32_t kFrame = 2 * kSourceBytes[kSource];
  for (uint32_t i = 0; i + kFrame <= got; i += kFrame) {
    for (int channel = 0; channel < 2; ++channel) {
      const uint8_t* p = in + i + channel * kSourceBytes[kSource];
      Cell v;
      if constexpr (kSource == kPcm16) {
        int16_t s;
        std::memcpy(&s, p, 2);
        if constexpr (sizeof(Cell) == 4) v = s * (1.0f / 32768.0f); else v = s;
      } else if constexpr (kSource == kPcm24 || kSource == kPcm32) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        const auto s = static_cast<int32_t>(kSource == kPcm24 ? w << 8 : w);
        if constexpr (sizeof(Cell) == 4) v = static_cast<float>(s) * (1.0f / 2147483648.0f);
        else v = static_cast<int16_t>(s >> 16);
      } else {
        float s;
        std::memcpy(&s, p, 4);
        if constexpr (sizeof(Cell) == 4) v = s; else v = static_cast<int16_t>(s * 32767.0f);
      }
      *(channel == 0 ? left : right)++ = v;
    }
  }
}

template <Source kSource, class Cell>
bool plainLoad(const std::string& path, uint32_t data_bytes) {
  static std::vector<uint8_t> piece(kPieceBytes + 4);
  const uint32_t frames = data_bytes / (2 * kSourceBytes[kSource]);
  auto* cells = static_cast<Cell*>(std::malloc(sizeof(Cell) * (2 * frames + 5)));
  if (!cells) return false;
  Cell* left = cells;
  Cell* right = cells + frames + 1;
  const platform::FileHandle file = platform::fileOpen(path.c_str(), platform::kOpenRead);
  uint8_t header[kHeaderBytes];
  platform::fileRead(file, header, kHeaderBytes);
  uint32_t remaining = data_bytes;
  while (remaining > 0) {
    const uint32_t got = platform::fileRead(file, piece.data(), std::min(remaining, kPieceBytes));
    if (got == 0 || got > kPieceBytes) break;
    remaining -= got;
    plainCells<kSource, Cell>(piece.data(), got, left, right);
  }
  platform::fileClose(file);
  bench::keep(cells);
  std::free(cells);
  return remaining == 0;
}

#if defined(ZQ_BENCH_SNDFILE)
template <class Cell>
bool sndfileLoad(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  auto* cells = static_cast<Cell*>(std::malloc(sizeof(Cell) * info.frames * info.channels));
  sf_count_t got = 0;
  if (cells) {
    if constexpr (sizeof(Cell) == 4) got = sf_readf_float(f, cells, info.frames);
    else got = sf_readf_short(f, cells, info.frames);
  }
  sf_close(f);
  bench::keep(cells);
  std::free(cells);
  return got == info.frames;
}
#endif

// One file: the loader beside the plain loop and beside libsndfile, each
// pair timed rep by rep.
template <Source kSource, class Cell>
void load(bench::Run& run, uint32_t seconds) {
  const std::string path = benchFile(kSource, seconds);
  const uint32_t data_bytes = kRate * seconds * 2 * kSourceBytes[kSource];
  const double samples = data_bytes / kSourceBytes[kSource];
  const int32_t storage = sizeof(Cell) == 4 ? sample_bank::kStorage32Bit : sample_bank::kStorage16Bit;
  run.repetitions = seconds > 60 ? 3 : 9;
  bool ok = true;
  const auto loader = [&] { ok = loaderLoad(path, storage) && ok; };
  run.time(std::to_string(seconds) + " s vs plain", samples, loader,
           [&] { ok = plainLoad<kSource, Cell>(path, data_bytes) && ok; });
#if defined(ZQ_BENCH_SNDFILE)
  run.time(std::to_string(seconds) + " s vs libsndfile", samples, loader, [&] { ok = sndfileLoad<Cell>(path) && ok; });
#endif
  if (!ok) run.fail("a load failed");
}

#define ZQ_LOAD_CASE(source, cell, name)            \
  ZQ_BENCH_CASE("load " name) {                     \
    load<source, cell>(run, 60);                    \
    load<source, cell>(run, 600);                   \
  }

ZQ_LOAD_CASE(kPcm16, int16_t, "Pcm16ToInt16")
ZQ_LOAD_CASE(kPcm16, float, "Pcm16ToFloat")
ZQ_LOAD_CASE(kPcm24, int16_t, "Pcm24ToInt16")
ZQ_LOAD_CASE(kPcm24, float, "Pcm24ToFloat")
ZQ_LOAD_CASE(kPcm32, int16_t, "Pcm32ToInt16")
ZQ_LOAD_CASE(kPcm32, float, "Pcm32ToFloat")
ZQ_LOAD_CASE(kFloat32, int16_t, "Float32ToInt16")
ZQ_LOAD_CASE(kFloat32, float, "Float32ToFloat")

}  // namespace
