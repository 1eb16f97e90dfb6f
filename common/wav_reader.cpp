#include "common/wav_reader.h"

#include <cfloat>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "common/sample_convert.h"
#include "common/sample_options.h"
#include "common/wav_format.h"
#include "platform/platform.h"

namespace wav {

using sample_bank::kSampleHeaderBytes;
using sample_bank::SampleHeader;
using sample_bank::SlotInfo;

namespace {

constexpr uint64_t kMaxBufferBytes = 0x7FFFFFFF;  // one allocation in a 32-bit address space
constexpr float kDefaultHostRate = 44100.0f;      // what a host reports before it sets a rate
constexpr float kInt16NormalPeak = 32766.0f;
constexpr float kFloatNormalPeak = 0.99998f;
constexpr int32_t kLoopKindMask = 0xFF;

// Default header contents.
constexpr uint8_t kHeaderTableFill[3] = {1, 163, 97};
constexpr float kHeaderValueFill = 100.0f;
constexpr int kHeaderZeroValues[2] = {0, 129};

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool sourceFor(int32_t format_tag, int32_t bits, SampleSource* source) {
  if (format_tag == kFormatPcm && bits == 16) *source = SampleSource::kPcm16;
  else if (format_tag == kFormatPcm && bits == 24) *source = SampleSource::kPcm24;
  else if (format_tag == kFormatPcm && bits == 32) *source = SampleSource::kPcm32;
  else if (format_tag == kFormatFloat && bits == 32) *source = SampleSource::kFloat32;
  else return false;
  return true;
}

uint32_t bytesPerSample(SampleSource source) {
  return source == SampleSource::kPcm16 ? 2 : source == SampleSource::kPcm24 ? 3 : 4;
}

// 16-bit sources keep 16 bits in Mixed storage; the others keep float.
bool storesInt16(SampleSource source, int32_t storage_mode) {
  return source == SampleSource::kPcm16 ? storage_mode >= sample_bank::kStorage16Bit
                                        : storage_mode == sample_bank::kStorage16Bit;
}

void* bufferStart(void* cells, const ReaderForm& form) {
  return form.sample_header ? static_cast<uint8_t*>(cells) - kSampleHeaderBytes : cells;
}

// Loop points in cells, computed from the file's frames.
struct LoopCells {
  int32_t sample_start;
  int32_t sample_end;
  int32_t loop_start;
  int32_t loop_end;
  int32_t mode;
};

int32_t clampFrame(int64_t frame, int32_t frames) {
  return frame < 0 ? 0 : frame > frames ? frames : static_cast<int32_t>(frame);
}

LoopCells loopCells(const WavLoadState& s, int32_t frames, bool int16_cells) {
  const int32_t lofi = s.lofi;
  LoopCells c{};
  c.mode = s.loop_mode;
  // 64-bit: a loop end near the top of the int32 range must not wrap.
  if (s.smpl_loop == 1 && int64_t{s.loop_end} / lofi + 1 >= frames)
    c.mode = (c.mode & ~kLoopKindMask) | sample_bank::kLoopToEnd;
  const int64_t loop_start = s.loop_start == -1 ? 0 : s.loop_start / lofi;
  const int64_t loop_end = s.loop_end == -1 ? frames : s.loop_end / lofi;
  if (loop_start < 0 || loop_start >= frames || loop_end < 1 || loop_end > frames) {
    c.mode = sample_bank::kLoopNone;
    c.loop_start = 0;
    c.loop_end = frames;
  } else {
    c.loop_start = static_cast<int32_t>(loop_start);
    c.loop_end = static_cast<int32_t>(loop_end);
  }
  // Sample start and end come from the file unchecked; kept inside the
  // cells so that the frame addresses never point outside the buffer.
  c.sample_start = clampFrame(s.sample_start == -1 ? 0 : s.sample_start / lofi, frames);
  c.sample_end = clampFrame(s.sample_end == -1 ? frames : s.sample_end / lofi, frames);
  if ((c.mode & kLoopKindMask) == 0) c.mode += sample_bank::kLoopForward;
  // The 16-bit flag tells players the cell size; only the storage sets it.
  c.mode &= ~sample_bank::kLoop16BitSamples;
  if (int16_cells) c.mode |= sample_bank::kLoop16BitSamples;
  return c;
}

class WavFileReader {
 public:
  WavFileReader(WavLoadState& s, const ReadOptions& o, void** buffer_cell)
      : s_(s), form_(o.form), buffer_cell_(buffer_cell) {
    s_.stereo_mode = o.stereo_mode;
    s_.lofi = sample_bank::lofiFactor(o.lofi);
    s_.storage_mode = o.storage_mode;
    s_.normalise_level =
        o.normalise_level > 0.0f && o.normalise_level <= FLT_MAX ? o.normalise_level : 0.0f;
    s_.host_rate = o.host_rate > 0.0f && o.host_rate <= FLT_MAX ? o.host_rate : kDefaultHostRate;
    s_.buffer_cell = buffer_cell;
    s_.file = platform::kFileError;
    s_.peak = 0.0;
    s_.output = nullptr;
    s_.right_offset = 0;
    s_.sample_count = 0;
    s_.cell_capacity = 0;
    s_.cells_converted = 0;
    s_.smpl_loop = 0;
    s_.sample_start = s_.sample_end = s_.loop_start = s_.loop_end = -1;
    s_.loop_mode = sample_bank::kLoopNone;
    s_.loop_extra = 0;
  }

  int read(const char* path, SlotInfo* slot) {
    NearestRounding rounding;
    s_.file = platform::fileOpen(path, platform::kOpenRead);
    if (s_.file == platform::kFileError) return fail();
    file_bytes_ = platform::fileSize(s_.file);

    if (!take(s_.chunk_header, kRiffHeaderBytes) ||
        load32(s_.chunk_header + kRiffFormOffset) != kWaveId)
      return fail();

    uint32_t size = 0;
    if (!walkTo(kFmtId, &size) || size < sizeof(FmtFields) || !readBody(size)) return fail();
    FmtFields fmt;
    std::memcpy(&fmt, s_.chunk_body, sizeof fmt);
    s_.format_tag = fmt.format_tag;
    s_.channels = fmt.channels;
    s_.file_rate = fmt.sample_rate;
    s_.bits = fmt.bits_per_sample;
    if (s_.channels != 1 && s_.channels != 2) return fail();
    if (s_.format_tag != kFormatPcm && s_.format_tag != kFormatFloat) return fail();

    uint32_t declared = 0;
    if (!walkTo(kDataId, &declared) || declared == 0) return fail();
    SampleSource source;
    if (!sourceFor(s_.format_tag, s_.bits, &source)) return fail();
    // A size the file cannot back is cut to what follows: a lying header
    // makes a short load, not a huge allocation.
    s_.data_bytes = declared;
    if (file_bytes_ != platform::kFileSizeUnknown) {
      const uint64_t left = file_bytes_ > position_ ? file_bytes_ - position_ : 0;
      if (left < declared) s_.data_bytes = static_cast<uint32_t>(left);
    }
    const bool int16_cells = storesInt16(source, s_.storage_mode);
    freeOldBuffer();
    if (!allocate(source, int16_cells)) return fail();

    sampleConverter(source, int16_cells, s_.lofi)(s_);
    if (int16_cells) {
      finishCells(static_cast<int16_t*>(s_.output), kInt16NormalPeak);
    } else {
      finishCells(static_cast<float*>(s_.output), kFloatNormalPeak);
    }

    if (form_.sample_header || form_.loop_points) {
      if (declared & 1) skipPadByte();
      walkAfterData();
    }
    platform::fileClose(s_.file);
    s_.file = platform::kFileError;

    publish(slot, int16_cells);
    return 0;
  }

 private:
  // Exactly bytes from the file, or false.
  bool take(void* into, uint32_t bytes) {
    const uint32_t got = platform::fileRead(s_.file, into, bytes);
    if (got <= bytes) position_ += got;
    return got == bytes;
  }

  // RIFF pads an odd-sized chunk to an even length; the pad byte is no
  // part of the next header.
  void skipPadByte() {
    uint8_t pad;
    take(&pad, 1);
  }

  bool readChunkHeader(uint32_t* id, uint32_t* size) {
    if (!take(s_.chunk_header, kChunkHeaderBytes)) return false;
    *id = load32(s_.chunk_header);
    *size = load32(s_.chunk_header + 4);
    s_.read_count = *size;
    return true;
  }

  // The body whole into chunk_body; read_count is its length.
  bool readBody(uint32_t size) {
    if (size > kChunkBodyBytes || !take(s_.chunk_body, size)) return false;
    s_.read_count = size;
    if (size & 1) skipPadByte();
    return true;
  }

  // The walks before the data: every chunk up to the wanted id is read whole
  // (none may exceed the body buffer) and the loop chunks among them taken.
  bool walkTo(uint32_t wanted, uint32_t* size) {
    for (;;) {
      uint32_t id;
      if (!readChunkHeader(&id, size)) return false;
      if (id == wanted) return true;
      if (!readBody(*size)) return false;
      if (form_.loop_points && id == kLoopChunkId) readLoopChunk(s_);
      if (form_.loop_points && id == kSmplId) readSmplChunk(s_);
    }
  }

  // After the data nothing fails: the walk ends at the first chunk that
  // cannot be read whole, and the load keeps what it has.
  void walkAfterData() {
    for (;;) {
      uint32_t id, size;
      if (!readChunkHeader(&id, &size) || !readBody(size)) return;
      if (form_.sample_header && id == kHeaderChunkId) {
        const uint32_t bytes = size < kSampleHeaderBytes ? size : kSampleHeaderBytes;
        std::memcpy(bufferStart(s_.output, form_), s_.chunk_body, bytes);
      }
      if (form_.loop_points && id == kLoopChunkId) readLoopChunk(s_);
      if (form_.loop_points && id == kSmplId) readSmplChunk(s_);
    }
  }

  void freeOldBuffer() {
    if (*buffer_cell_) freeSampleBuffer(*buffer_cell_, form_);
    *buffer_cell_ = nullptr;
  }

  // Counts in 64 bits: a buffer that would not fit the address space fails
  // the load instead of wrapping to a small allocation.
  bool allocate(SampleSource source, bool int16_cells) {
    const uint64_t samples = s_.data_bytes / bytesPerSample(source);
    uint64_t cells = samples / static_cast<uint32_t>(s_.lofi);
    uint64_t right = 0;
    if (s_.channels == 2) {
      if (s_.stereo_mode != 0) {
        right = cells / 2 + 1;
      } else {
        cells /= 2;
      }
    }
    const uint64_t capacity = cells + kSpareCells;
    const uint64_t header = form_.sample_header ? kSampleHeaderBytes : 0;
    const uint64_t bytes = header + capacity * (int16_cells ? sizeof(int16_t) : sizeof(float));
    if (bytes > kMaxBufferBytes) return false;
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (!block) return false;
    // Every cell is written: mapped at once where the system can, which
    // costs less than faulting the pages in one by one as they are filled.
    platform::commitPages(block, static_cast<size_t>(bytes));
    if (form_.sample_header) initSampleHeader(reinterpret_cast<SampleHeader*>(block));
    s_.output = block + header;
    s_.sample_count = static_cast<uint32_t>(cells);
    s_.right_offset = static_cast<int32_t>(right);
    s_.cell_capacity = static_cast<uint32_t>(capacity);
    return true;
  }

  // Zero what the file did not fill, close the gap between planar
  // channels, normalise.
  template <class Cell>
  void finishCells(Cell* cells, float normal_peak) {
    const uint32_t done = s_.cells_converted;
    const uint32_t capacity = s_.cell_capacity;
    const auto right = static_cast<uint32_t>(s_.right_offset);
    if (right != 0) {
      for (uint32_t i = done; i < right; ++i) cells[i] = 0;
      for (uint32_t i = right + done; i < capacity; ++i) cells[i] = 0;
      cells[right - 1] = 0;
      ++s_.sample_count;
    } else {
      for (uint32_t i = done; i < capacity; ++i) cells[i] = 0;
    }
    if (s_.normalise_level != 0.0f && s_.peak != 0.0) {
      const Normaliser normalise(normal_peak, s_.normalise_level, s_.peak);
      for (uint32_t i = 0; i < s_.sample_count; ++i) cells[i] = normalise(cells[i]);
    }
  }

  template <class Cell>
  void copyGuards(Cell* cells, int32_t loop_start) {
    const uint32_t right = static_cast<uint32_t>(s_.right_offset);
    const uint32_t last = s_.sample_count;
    const uint32_t start = static_cast<uint32_t>(loop_start);
    if (right != 0) {
      cells[right - 1] = cells[start];
      cells[last] = cells[start + right];
    } else {
      cells[last] = cells[start];
    }
  }

  void publish(SlotInfo* slot, bool int16_cells) {
    *buffer_cell_ = s_.output;
    slot->sample_data = s_.output;
    slot->step = static_cast<float>(static_cast<Extended>(s_.file_rate) / s_.host_rate / s_.lofi);
    const int32_t frames = static_cast<int32_t>(s_.right_offset != 0 ? s_.sample_count / 2
                                                                     : s_.sample_count);
    slot->right_offset = s_.right_offset;
    slot->frame_count = frames;

    LoopCells loop{};
    if (form_.loop_points) {
      loop = loopCells(s_, frames, int16_cells);
      const size_t cell_bytes = int16_cells ? sizeof(int16_t) : sizeof(float);
      auto* cells = static_cast<uint8_t*>(s_.output);
      slot->start_ptr = cells + loop.sample_start * cell_bytes;
      slot->end_ptr = cells + loop.sample_end * cell_bytes;
      slot->loop_start_ptr = cells + loop.loop_start * cell_bytes;
      slot->loop_end_ptr = cells + loop.loop_end * cell_bytes;
      slot->loop_mode = loop.mode;
      slot->loop_extra = s_.loop_extra;
    }
    if (form_.guard_samples) {
      if (int16_cells) {
        copyGuards(static_cast<int16_t*>(s_.output), loop.loop_start);
      } else {
        copyGuards(static_cast<float*>(s_.output), loop.loop_start);
      }
    }
  }

  int fail() {
    freeOldBuffer();
    if (s_.file != platform::kFileError) platform::fileClose(s_.file);
    s_.file = platform::kFileError;
    return -1;
  }

  WavLoadState& s_;
  const ReaderForm form_;
  void** const buffer_cell_;
  uint64_t position_ = 0;
  uint64_t file_bytes_ = platform::kFileSizeUnknown;
};

}  // namespace

ReadOptions sampleBankReadOptions(const sample_bank::LoadRequest& request) {
  return ReadOptions{kSampleBankForm, request.storage_mode,    request.stereo_mode,
                     request.lofi,    request.normalise_level, request.host_rate};
}

ReadOptions waveformReadOptions(int32_t lofi, int32_t stereo_mode, float normalise_level,
                                float host_rate) {
  return ReadOptions{kWaveformForm, sample_bank::kStorage16Bit, stereo_mode, lofi,
                     normalise_level, host_rate};
}

int readWavFile(WavLoadState& state, const char* path, const ReadOptions& options,
                SlotInfo* slot, void** buffer_cell) {
  WavFileReader reader(state, options, buffer_cell);
  return reader.read(path, slot);
}

void freeSampleBuffer(void* cells, const ReaderForm& form) {
  if (cells) std::free(bufferStart(cells, form));
}

void initSampleHeader(SampleHeader* header) {
  std::memset(header->table1, kHeaderTableFill[0], sizeof header->table1);
  std::memset(header->table2, kHeaderTableFill[1], sizeof header->table2);
  std::memset(header->table3, kHeaderTableFill[2], sizeof header->table3);
  for (float& v : header->values) v = kHeaderValueFill;
  for (int i : kHeaderZeroValues) header->values[i] = 0.0f;
}

void readLoopChunk(WavLoadState& s) {
  struct Word {
    size_t offset;
    int32_t WavLoadState::*field;
  };
  static constexpr Word kWords[] = {
      {offsetof(LoopChunk, sample_start), &WavLoadState::sample_start},
      {offsetof(LoopChunk, sample_end), &WavLoadState::sample_end},
      {offsetof(LoopChunk, loop_start), &WavLoadState::loop_start},
      {offsetof(LoopChunk, loop_end), &WavLoadState::loop_end},
      {offsetof(LoopChunk, loop_extra), &WavLoadState::loop_extra},
      {offsetof(LoopChunk, loop_mode), &WavLoadState::loop_mode},
  };
  // A short chunk sets only the words it holds whole: the body buffer past
  // them still holds an earlier chunk.
  for (const Word& w : kWords) {
    if (w.offset + sizeof(int32_t) <= s.read_count)
      std::memcpy(&(s.*w.field), s.chunk_body + w.offset, sizeof(int32_t));
  }
  s.smpl_loop = 0;
}

void readSmplChunk(WavLoadState& s) {
  // Words past the end of a short chunk are not there to read.
  const auto word = [&s](uint32_t index, int32_t* value) {
    if ((index + 1) * sizeof(int32_t) > s.read_count) return false;
    std::memcpy(value, s.chunk_body + index * sizeof(int32_t), sizeof(int32_t));
    return true;
  };
  int32_t loops, type, start, end;
  if (s.loop_start != -1 || !word(kSmplLoopCountWord, &loops) || loops == 0) return;
  if (!word(kSmplLoopTypeWord, &type) || !word(kSmplLoopStartWord, &start) ||
      !word(kSmplLoopEndWord, &end))
    return;
  s.loop_start = start;
  s.loop_end = static_cast<int32_t>(static_cast<uint32_t>(end) + 1);  // inclusive to exclusive
  if (end > start) {
    s.loop_mode = sample_bank::kLoopForward;
    if (type & kSmplLoopAlternatingBit) s.loop_mode |= sample_bank::kLoopAlternating;
    word(kSmplLoopFractionWord, &s.loop_extra);
    s.smpl_loop = 1;
  } else {
    s.loop_start = s.loop_end = -1;
  }
}

}  // namespace wav
