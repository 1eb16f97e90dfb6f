#pragma once
// Writes WAV files for tests, the fuzz corpus and the benchmark: any chunk
// in any order, odd sizes with or without their pad byte, sizes that lie
// about their bodies, and files cut short anywhere. Sample encoders give
// the data bodies.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace wav_fixture {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put24(Bytes& out, uint32_t v) {
  put16(out, v);
  out.push_back(static_cast<uint8_t>(v >> 16));
}
inline void put32(Bytes& out, uint32_t v) {
  put16(out, v);
  put16(out, v >> 16);
}
inline void putFloat(Bytes& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  put32(out, bits);
}

// Sample data, interleaved as given.
inline Bytes pcm16(const std::vector<int32_t>& samples) {
  Bytes out;
  for (int32_t s : samples) put16(out, static_cast<uint32_t>(s));
  return out;
}
inline Bytes pcm24(const std::vector<int32_t>& samples) {  // 24-bit values
  Bytes out;
  for (int32_t s : samples) put24(out, static_cast<uint32_t>(s));
  return out;
}
inline Bytes pcm32(const std::vector<int32_t>& samples) {
  Bytes out;
  for (int32_t s : samples) put32(out, static_cast<uint32_t>(s));
  return out;
}
inline Bytes float32(const std::vector<float>& samples) {
  Bytes out;
  for (float s : samples) putFloat(out, s);
  return out;
}

// Chunk bodies.
inline Bytes fmtBody(int format_tag, int channels, uint32_t rate, int bits) {
  Bytes out;
  const uint32_t block = static_cast<uint32_t>(channels * ((bits + 7) / 8));
  put16(out, static_cast<uint32_t>(format_tag));
  put16(out, static_cast<uint32_t>(channels));
  put32(out, rate);
  put32(out, rate * block);
  put16(out, block);
  put16(out, static_cast<uint32_t>(bits));
  return out;
}

struct SmplLoop {
  uint32_t type;   // bit 0: alternating
  uint32_t start;
  uint32_t end;    // inclusive
  uint32_t fraction;
};

// The published sampler chunk: 36 bytes of header, 24 per loop.
inline Bytes smplBody(const std::vector<SmplLoop>& loops, uint32_t declared_loops) {
  Bytes out;
  for (int word = 0; word < 7; ++word) put32(out, 0);
  put32(out, declared_loops);
  put32(out, 0);  // sampler data
  uint32_t cue = 0;
  for (const SmplLoop& loop : loops) {
    put32(out, cue++);
    put32(out, loop.type);
    put32(out, loop.start);
    put32(out, loop.end);
    put32(out, loop.fraction);
    put32(out, 0);  // play count
  }
  return out;
}
inline Bytes smplBody(const std::vector<SmplLoop>& loops) {
  return smplBody(loops, static_cast<uint32_t>(loops.size()));
}

// "ZQlp": sample start, sample end, loop start, loop end, extra, mode.
inline Bytes loopBody(const std::array<int32_t, 6>& words) {
  Bytes out;
  for (int32_t w : words) put32(out, static_cast<uint32_t>(w));
  return out;
}

// The first `size` bytes of a body: a chunk shorter than its format.
inline Bytes head(Bytes body, size_t size) {
  if (size < body.size()) body.resize(size);
  return body;
}

struct ChunkOptions {
  bool lie = false;           // write declared_size instead of the body's size
  uint32_t declared_size = 0;
  bool pad = true;            // a pad byte after an odd-sized body
};

class WavWriter {
 public:
  WavWriter() = default;

  // The 12-byte RIFF header's id and form; the size is filled in by bytes().
  // Ids are the first four characters of the text given.
  WavWriter& riff(const char* id, const char* form) {
    std::memcpy(riff_id_, id, 4);
    std::memcpy(form_, form, 4);
    return *this;
  }
  WavWriter& riffSize(uint32_t size) {
    riff_size_ = size;
    riff_size_set_ = true;
    return *this;
  }

  WavWriter& chunk(const char* id, const Bytes& body, ChunkOptions options = {}) {
    body_.insert(body_.end(), id, id + 4);
    put32(body_, options.lie ? options.declared_size : static_cast<uint32_t>(body.size()));
    body_.insert(body_.end(), body.begin(), body.end());
    if ((body.size() & 1) && options.pad) body_.push_back(0);
    return *this;
  }
  WavWriter& fmt(int format_tag, int channels, uint32_t rate, int bits) {
    return chunk("fmt ", fmtBody(format_tag, channels, rate, bits));
  }
  WavWriter& data(const Bytes& samples, ChunkOptions options = {}) {
    return chunk("data", samples, options);
  }
  // Bytes as they are: half a header, stray padding, anything.
  WavWriter& raw(const Bytes& bytes) {
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  Bytes bytes() const {
    Bytes out(riff_id_, riff_id_ + 4);
    put32(out, riff_size_set_ ? riff_size_ : static_cast<uint32_t>(body_.size() + 4));
    out.insert(out.end(), form_, form_ + 4);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }
  // The file cut after its first `size` bytes.
  Bytes truncated(size_t size) const {
    Bytes out = bytes();
    if (size < out.size()) out.resize(size);
    return out;
  }

 private:
  char riff_id_[4] = {'R', 'I', 'F', 'F'};
  char form_[4] = {'W', 'A', 'V', 'E'};
  uint32_t riff_size_ = 0;
  bool riff_size_set_ = false;
  Bytes body_;
};

inline bool writeFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace wav_fixture
