/*
 * Reads WAV data into one float vector per channel and writes such vectors back as 16-bit PCM or
 * 32-bit float. Parsing and building work on byte vectors in memory, and readWav() and writeWav()
 * add the file access around them. Failures return false and pass a short reason through the
 * optional error string.
 */
#include "testhost/wav_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace testhost {
namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 64;

uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  // The top byte is widened to unsigned first, since as a promoted int a value of 128 or more
  // would be shifted into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that callers can set the reason and leave in one statement.
bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Expects a size that parseWav() has accepted, as the default case takes whatever is left to be
// 32-bit integer. Integer samples are divided by half their range, giving -1.0 up to about 1.0,
// while float samples are passed on unscaled and may exceed that.
float sampleAt(const uint8_t* p, int bits, bool is_float) {
  if (is_float) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return static_cast<float>(d);
  }
  switch (bits) {
    // Eight-bit samples are unsigned with silence at 128: 0 becomes -1.0 and 255 becomes 127/128.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<int16_t>(le16(p)) / 32768.0f;
    case 24: {
      // The three bytes into the top of a word, then shifted back with the sign.
      const uint32_t top = (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                           (static_cast<uint32_t>(p[2]) << 24);
      // Bytes FF FF FF make FFFFFF00 in the word, and the shift brings that back to -1.
      return static_cast<float>((static_cast<int32_t>(top) >> 8) / 8388608.0);
    }
    default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
  }
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void putTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

// Walks the chunks until it meets the data chunk, which must come after a format chunk, and
// ignores those of other kinds. The output is cleared first and filled only once all checks have
// passed, so a failed parse leaves it empty.
bool parseWav(const uint8_t* data, size_t size, WavAudio& out, std::string* error) {
  out = WavAudio{};
  if (size < 12 || std::memcmp(data, "RIFF", 4) || std::memcmp(data + 8, "WAVE", 4))
    return fail(error, "not a RIFF WAVE file");
  int format = 0, channels = 0, bits = 0, block = 0;
  uint32_t rate = 0;
  bool have_format = false;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = data + at;
    const uint32_t length = le32(chunk + 4);
    const size_t body = at + 8;
    // Cannot wrap, because the loop condition guarantees that the eight header bytes fit.
    const size_t available = size - body;
    if (!std::memcmp(chunk, "fmt ", 4)) {
      // Both the stated length and the bytes really present are tested, since the length comes
      // from the file and may exceed what follows.
      if (length < 16 || available < 16) return fail(error, "format chunk too short");
      format = static_cast<int>(le16(data + body));
      channels = static_cast<int>(le16(data + body + 2));
      rate = le32(data + body + 4);
      block = static_cast<int>(le16(data + body + 12));
      bits = static_cast<int>(le16(data + body + 14));
      if (format == kFormatExtensible) {
        if (length < 40 || available < 40) return fail(error, "extensible format chunk too short");
        format = static_cast<int>(le16(data + body + 24));  // the sub-format's first word
      }
      have_format = true;
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (!have_format) return fail(error, "data before the format chunk");
      const bool is_float = format == kFormatFloat;
      if (format != kFormatPcm && !is_float) return fail(error, "neither PCM nor float samples");
      const bool bits_ok = is_float ? (bits == 32 || bits == 64)
                                    : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      if (!bits_ok) return fail(error, "unsupported sample size");
      if (channels < 1 || channels > kMaxChannels) return fail(error, "bad channel count");
      const int bytes = bits / 8;
      // With bits and channels already checked, this match also proves that the block size is not
      // zero before it is used as a divisor.
      if (block != bytes * channels) return fail(error, "block size does not match the samples");
      if (rate == 0 || rate > 0x7FFFFFFF) return fail(error, "bad sample rate");
      // A data chunk cut short is read as far as it goes. With 4-byte blocks, a stated length of
      // 1000 and 402 bytes present, 100 frames are read and the last 2 bytes dropped.
      const size_t usable = length < available ? length : available;
      const size_t frames = usable / static_cast<size_t>(block);
      out.sample_rate = static_cast<int>(rate);
      out.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames));
      for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
          const uint8_t* p = data + body + f * block + static_cast<size_t>(c) * bytes;
          out.channels[static_cast<size_t>(c)][f] = sampleAt(p, bits, is_float);
        }
      return true;
    }
    // Chunks are padded to an even length.
    const size_t next = body + static_cast<size_t>(length) + (length & 1);
    // The first test catches a sum that wrapped around, which would otherwise send the walk
    // backwards.
    if (next <= at || next > size) break;
    at = next;
  }
  return fail(error, have_format ? "no data chunk" : "no format chunk");
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  bytes.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(error, "cannot open the file");
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread() returns 0 both at the end of the file and on an error, so the stream is asked which it
  // was before it is closed.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok || fail(error, "cannot read the file");
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(error, "cannot create the file");
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes and can itself fail, so its result counts too. It has its own
  // statement so that the file is closed even after a failed write.
  const bool closed = std::fclose(f) == 0;
  return (wrote && closed) || fail(error, "cannot write the file");
}

bool readWav(const std::string& path, WavAudio& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, bytes, error)) return false;
  return parseWav(bytes.data(), bytes.size(), out, error);
}

// Builds the whole file in memory. Samples take 2 or 4 bytes, so the data length is always even
// and needs no padding byte.
std::vector<uint8_t> buildWav(const WavAudio& audio, WavSampleFormat format) {
  const bool is_float = format == WavSampleFormat::Float32;
  const uint32_t channels = static_cast<uint32_t>(audio.channels.size());
  const uint32_t bytes = is_float ? 4 : 2;
  const size_t frames = audio.frames();
  const uint32_t data_size = static_cast<uint32_t>(frames * channels * bytes);
  std::vector<uint8_t> b;
  // The PCM header takes 44 bytes; float adds 2 for the size word and 12 for the fact chunk, which
  // the spare 16 cover.
  b.reserve(44 + data_size + 16);
  putTag(b, "RIFF");
  // Float files carry the format's size word and a fact chunk, as the
  // format asks of samples that are not integer PCM.
  const uint32_t format_size = is_float ? 18 : 16;
  // Counts everything after this field. For 100 stereo 16-bit frames that is 4 + 24 + 0 + 8 + 400
  // = 436, in a file of 444 bytes.
  put32(b, 4 + (8 + format_size) + (is_float ? 12 : 0) + 8 + data_size);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, format_size);
  put16(b, is_float ? kFormatFloat : kFormatPcm);
  put16(b, channels);
  put32(b, static_cast<uint32_t>(audio.sample_rate));
  put32(b, static_cast<uint32_t>(audio.sample_rate) * channels * bytes);
  put16(b, channels * bytes);
  put16(b, bytes * 8);
  if (is_float) {
    put16(b, 0);
    putTag(b, "fact");
    put32(b, 4);
    put32(b, static_cast<uint32_t>(frames));
  }
  putTag(b, "data");
  put32(b, data_size);
  for (size_t f = 0; f < frames; ++f)
    for (const std::vector<float>& ch : audio.channels) {
      // A channel shorter than the frame count is filled up with silence.
      const float v = f < ch.size() ? ch[f] : 0.0f;
      if (is_float) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(b, bits);
      } else {
        // Only NaN differs from itself, and it is written as silence. The clamp keeps the scaled
        // value within -32767 to 32767, so the cast to 16 bits cannot wrap.
        const float clamped = !(v == v) ? 0.0f : v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
        const long s = std::lround(clamped * 32767.0f);
        put16(b, static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xFFFF);
      }
    }
  return b;
}

bool writeWav(const std::string& path, const WavAudio& audio, WavSampleFormat format,
              std::string* error) {
  // Refused before the file is opened, so an existing file at that path is not emptied.
  if (audio.channels.empty()) return fail(error, "no channels to write");
  return writeFileBytes(path, buildWav(audio, format), error);
}

}  // namespace testhost
