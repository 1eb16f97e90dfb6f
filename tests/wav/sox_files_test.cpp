// Files written by sox, made at test time from samples we know: the plain
// formats as another program lays them out (fmt extensions, "fact").

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wav_test_support.h"

namespace {

using wav_fixture::Bytes;
using wav_test::bankOptions;
using wav_test::Loaded;

// The command runs once per process, and its result is kept in the static. Where sox cannot be run
// the tests skip instead of failing.
bool haveSox() {
#if defined(_WIN32)
  static const bool have = std::system("sox --version >NUL 2>&1") == 0;
#else
  static const bool have = std::system("sox --version >/dev/null 2>&1") == 0;
#endif
  return have;
}

// Success is an exit status of zero. The output is thrown away, so a failure leaves no message
// from sox. The arguments go through a shell, so the caller has to quote paths that may hold
// spaces.
bool runSox(const std::string& arguments) {
#if defined(_WIN32)
  return std::system(("sox " + arguments + " >NUL 2>&1").c_str()) == 0;
#else
  return std::system(("sox " + arguments + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

Bytes readAll(const std::string& path) {
  Bytes out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int keeps a 0xFF byte apart from EOF. A file that cannot be opened gives empty bytes.
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return out;
}

// The "data" body of a well-formed file, by a plain walk of its chunks.
Bytes dataBody(const Bytes& file) {
  // The RIFF id, its size and the form type take 12 bytes; the first chunk header follows.
  size_t at = 12;
  while (at + 8 <= file.size()) {
    uint32_t size;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "data", 4) == 0)
      return Bytes(file.begin() + at + 8, file.begin() + std::min(file.size(), at + 8 + size));
    // Chunks start on even offsets, so an odd body is followed by a pad byte its size does not
    // count: 5 bytes move the walk by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

struct SoxFormat {
  const char* name;
  // Handed to sox as it stands. Its first letter also decides here whether the samples are treated
  // as floats.
  const char* encoding;
  int bits;
  int channels;
};

class SoxFiles : public ::testing::TestWithParam<SoxFormat> {};

// Samples covering the range of the format, as values and as they are
// written: full scale both ways, zero, and a ramp in between.
std::vector<double> knownValues(const SoxFormat& f, int count) {
  std::vector<double> v;
  const double full = f.encoding[0] == 'f' ? 1.0 : std::ldexp(1.0, f.bits - 1);
  for (int i = 0; i < count; ++i) {
    const double x = (i * 2.0 / (count - 1)) - 1.0;  // -1 .. 1
    // Float values stay within 0.9 of full scale and are cast first, so the list holds exactly
    // what gets written. Integer values run from -(full - 1) to full - 1, in 16 bits from -32767
    // to 32767; the next line moves the first one to -32768. count must be at least 2.
    double s = f.encoding[0] == 'f' ? static_cast<float>(x * 0.9) : std::floor(x * (full - 1));
    if (i == 0 && f.encoding[0] != 'f') s = -full;
    v.push_back(s);
  }
  return v;
}

Bytes encode(const SoxFormat& f, const std::vector<double>& values) {
  std::vector<int32_t> ints;
  std::vector<float> floats;
  for (double v : values) {
    // Both lists are filled for any format, but just the one that fits is written out.
    ints.push_back(static_cast<int32_t>(v));
    floats.push_back(static_cast<float>(v));
  }
  if (f.encoding[0] == 'f') return wav_fixture::float32(floats);
  if (f.bits == 16) return wav_fixture::pcm16(ints);
  if (f.bits == 24) return wav_fixture::pcm24(ints);
  return wav_fixture::pcm32(ints);
}

TEST_P(SoxFiles, LoadAsTheirSamples) {
  if (!haveSox()) GTEST_SKIP() << "sox is not on PATH";
  const SoxFormat& f = GetParam();
  const int frames = 301;
  const std::vector<double> values = knownValues(f, frames * f.channels);
  wav_test::TempFolder folder;
  const std::string raw = folder.file("in.raw");
  const std::string wav = folder.file("out.wav");
  ASSERT_TRUE(wav_fixture::writeFile(raw, encode(f, values)));
  // wavpcm: the plain format tags; sox writes the extensible one otherwise.
  ASSERT_TRUE(runSox("-t raw -r 48000 -e " + std::string(f.encoding) + " -b " + std::to_string(f.bits) +
                     " -c " + std::to_string(f.channels) + " -L \"" + raw + "\" -t wavpcm \"" + wav + "\""));
  const Bytes file = readAll(wav);
  // sox copies integer samples; float ones pass through its integer format,
  // so the file, not our input, holds the values to expect.
  const Bytes body = dataBody(file);
  // The size is checked first, since the loop below indexes the body by the number of values.
  ASSERT_EQ(body.size(), values.size() * (f.bits / 8));
  std::vector<double> stored(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const uint8_t* p = &body[i * (f.bits / 8)];
    if (f.encoding[0] == 'f') {
      float v;
      std::memcpy(&v, p, 4);
      stored[i] = v;
      ASSERT_NEAR(v, values[i], 1e-6);
    } else {
      uint32_t w = 0;
      std::memcpy(&w, p, f.bits / 8);
      // Shifting up and back down copies the sign bit into the upper bits: 24-bit 0x800000 becomes
      // 0x80000000 and then -8388608. At 32 bits both shifts are by zero.
      stored[i] = static_cast<int32_t>(w << (32 - f.bits)) >> (32 - f.bits);
      ASSERT_EQ(stored[i], values[i]);
    }
  }

  const bool is_float = f.encoding[0] == 'f';
  // What a sample reads as before scaling (24-bit values sit in the top of 32 bits).
  const double unit = f.bits == 24 ? 256.0 : 1.0;
  const double float_scale = is_float ? 1.0 : f.bits == 16 ? 0.99998 / 32768 : 0.99998 / 2147483648.0;
  const double int16_scale = is_float ? 32767.0 : f.bits == 16 ? 1.0 : 32767.0 / 2147483648.0;

  // The same file is loaded into both cell types, and each cell is compared with the product
  // computed in long double and rounded once.
  for (int32_t storage : {sample_bank::kStorage32Bit, sample_bank::kStorage16Bit}) {
    SCOPED_TRACE(storage == sample_bank::kStorage32Bit ? "float cells" : "16-bit cells");
    const Loaded got = wav_test::loadBytes(file, bankOptions(storage));
    ASSERT_EQ(got.result, 0);
    ASSERT_EQ(got.slot.frame_count, frames);
    EXPECT_EQ(got.slot.step, static_cast<float>(48000.0 / 44100.0));
    const int32_t right = got.slot.right_offset;
    // Stereo leaves one cell between the channels, which holds the left channel's guard; 301
    // frames put the right channel at 302.
    EXPECT_EQ(right, f.channels == 2 ? frames + 1 : 0);
    for (int i = 0; i < frames; ++i) {
      for (int ch = 0; ch < f.channels; ++ch) {
        const long double v = static_cast<long double>(stored[i * f.channels + ch]) * unit;
        const double cell = got.cell(static_cast<size_t>(i + ch * right));
        if (storage == sample_bank::kStorage32Bit) {
          ASSERT_EQ(cell, static_cast<float>(v * static_cast<long double>(float_scale))) << i;
        } else {
          ASSERT_EQ(cell, std::nearbyintl(v * static_cast<long double>(int16_scale))) << i;
        }
      }
    }
  }
}

// The names become test names, so they hold letters and digits only.
const SoxFormat kSoxFormats[] = {
    {"Pcm16Mono", "signed-integer", 16, 1},   {"Pcm16Stereo", "signed-integer", 16, 2},
    {"Pcm24Mono", "signed-integer", 24, 1},   {"Pcm24Stereo", "signed-integer", 24, 2},
    {"Pcm32Mono", "signed-integer", 32, 1},   {"Pcm32Stereo", "signed-integer", 32, 2},
    {"Float32Mono", "floating-point", 32, 1}, {"Float32Stereo", "floating-point", 32, 2},
};

INSTANTIATE_TEST_SUITE_P(Formats, SoxFiles, ::testing::ValuesIn(kSoxFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// This call does not ask for wavpcm, so sox writes 24-bit samples under the extensible tag, which
// the reader refuses with -1.
TEST(SoxFiles, ExtensibleFormatIsRefused) {
  if (!haveSox()) GTEST_SKIP() << "sox is not on PATH";
  wav_test::TempFolder folder;
  const std::string wav = folder.file("ext.wav");
  ASSERT_TRUE(runSox("-n -r 44100 -c 2 -b 24 -e signed-integer \"" + wav + "\" synth 0.01 sine 440"));
  EXPECT_EQ(wav_test::loadBytes(readAll(wav), bankOptions()).result, -1);
}

// 0.1 seconds at 48000 Hz are 4800 frames. The last option, 1.0, turns normalising on, so the
// largest cell must be exactly the float 0.99998, however loud sox made the sine.
TEST(SoxFiles, SynthesisedSineLoadsWithItsLength) {
  if (!haveSox()) GTEST_SKIP() << "sox is not on PATH";
  wav_test::TempFolder folder;
  const std::string wav = folder.file("sine.wav");
  ASSERT_TRUE(runSox("-n -r 48000 -c 1 -b 32 -e floating-point \"" + wav + "\" synth 0.1 sine 440"));
  const Loaded got = wav_test::loadBytes(readAll(wav), bankOptions(sample_bank::kStorage32Bit, 1, 1, 1.0f));
  ASSERT_EQ(got.result, 0);
  EXPECT_EQ(got.slot.frame_count, 4800);
  float peak = 0;
  for (int i = 0; i < 4800; ++i) peak = std::fmax(peak, std::fabs(got.floats[i]));
  EXPECT_EQ(peak, 0.99998f);
}

}  // namespace
