// The test host's WAV files: what it writes reads back, the formats it
// reads, and the files it refuses.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "test_folder.h"
#include "testhost/wav_file.h"

namespace testhost_tests {
namespace {

using namespace testhost;

// Samples are compared as bits because NaN equals nothing, itself included, and -0.0 equals 0.0,
// so a plain comparison would report or miss the wrong differences.
uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

float fromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// Seven frames of samples that a careless conversion would change: values beyond full scale,
// negative zero, a NaN with a payload bit, and 1e-40, which is below the smallest normal float.
WavAudio stereo() {
  WavAudio a;
  a.sample_rate = 48000;
  a.channels = {{0.0f, 0.5f, -1.0f, 1.5f, -0.0f, fromBits(0x7FC00001u), 1e-40f},
                {1.0f, -0.5f, 0.25f, -2.0f, 3.0517578125e-05f, 0.999f, -0.999f}};
  return a;
}

TEST(WavFile, FloatSamplesComeBackToTheBit) {
  const WavAudio a = stereo();
  const std::vector<uint8_t> bytes = buildWav(a, WavSampleFormat::Float32);
  WavAudio b;
  std::string error;
  ASSERT_TRUE(parseWav(bytes.data(), bytes.size(), b, &error)) << error;
  EXPECT_EQ(b.sample_rate, 48000);
  ASSERT_EQ(b.channels.size(), 2u);
  for (size_t c = 0; c < 2; ++c)
    for (size_t k = 0; k < a.frames(); ++k)
      EXPECT_EQ(bitsOf(b.channels[c][k]), bitsOf(a.channels[c][k])) << c << " " << k;
}

TEST(WavFile, SixteenBitSamplesAreClampedAndRounded) {
  WavAudio a;
  a.sample_rate = 44100;
  a.channels = {{0.0f, 1.0f, -1.0f, 2.0f, -2.0f, std::nanf(""), 0.5f, 1.0f / 32767.0f * 0.49f}};
  const std::vector<uint8_t> bytes = buildWav(a, WavSampleFormat::Pcm16);
  // The headers take 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, and 8 for the data
  // chunk's name and size.
  ASSERT_EQ(bytes.size(), 44u + 2 * 8);
  // Values are clamped to -1..1 and scaled by 32767, so 0.5 gives 16383.5 and rounds to 16384,
  // 0.49 of a step rounds to 0, and NaN becomes 0.
  const int16_t expected[] = {0, 32767, -32767, 32767, -32767, 0, 16384, 0};
  for (size_t k = 0; k < 8; ++k) {
    int16_t s;
    std::memcpy(&s, bytes.data() + 44 + 2 * k, 2);
    EXPECT_EQ(s, expected[k]) << k;
  }
  WavAudio b;
  ASSERT_TRUE(parseWav(bytes.data(), bytes.size(), b));
  // Reading divides by 32768, not 32767, so full scale comes back slightly below 1.
  EXPECT_EQ(b.channels[0][1], 32767.0f / 32768.0f);
}

TEST(WavFile, AFileOnDiskRoundTrips) {
  TestFolder folder{"testhost_wav_"};
  const std::string path = (folder.path() / "round.wav").string();
  ASSERT_TRUE(writeWav(path, stereo(), WavSampleFormat::Float32));
  WavAudio b;
  ASSERT_TRUE(readWav(path, b));
  EXPECT_EQ(b.frames(), 7u);
  std::string error;
  EXPECT_FALSE(readWav((folder.path() / "missing.wav").string(), b, &error));
  EXPECT_EQ(error, "cannot open the file");
}

// A file of the given format word, channels, bits and data bytes, with an
// odd-length chunk before the format to test the padding.
std::vector<uint8_t> file(int format, int channels, int bits, std::vector<uint8_t> data,
                          bool extensible = false) {
  auto put16 = [](std::vector<uint8_t>& b, int v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  // The RIFF size stays 0, so these files are read only if the parser does not rely on it.
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // The chunk size 3 leaves out the padding byte; a parser that skipped 3 bytes instead of 4 would
  // look for the format chunk one byte early.
  b.insert(b.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
  b.insert(b.end(), {'f', 'm', 't', ' '});
  put32(b, extensible ? 40 : 16);
  put16(b, extensible ? 0xFFFE : format);
  put16(b, channels);
  put32(b, 22050);
  put32(b, 22050u * channels * bits / 8);
  put16(b, channels * bits / 8);
  put16(b, bits);
  if (extensible) {
    // These 22 bytes are the valid bits (2), the channel mask (4) and the subformat (16), whose
    // first two bytes hold the real format word. The chunk is then 16 + 2 + 22 = 40 bytes long.
    put16(b, 22);
    put16(b, bits);
    put32(b, 3);
    put16(b, format);
    b.insert(b.end(), 14, 0);
  }
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(WavFile, ReadsEveryPlainFormat) {
  // 8-bit samples are unsigned around 0x80, so 0xFF gives (255 - 128) / 128. Wider ones are signed
  // and little-endian: the 24-bit bytes 00 00 C0 read as -4194304 / 8388608 = -0.5. In the stereo
  // case the fifth byte begins a frame that is never completed, and it is dropped.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<float> samples;
  } cases[] = {
      {"8-bit", file(1, 1, 8, {0x80, 0xFF, 0x00}), {0.0f, 127 / 128.0f, -1.0f}},
      {"16-bit", file(1, 1, 16, {0x00, 0x40, 0x00, 0x80}), {0.5f, -1.0f}},
      {"24-bit", file(1, 1, 24, {0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F}),
       {-0.5f, static_cast<float>(8388607 / 8388608.0)}},
      {"32-bit", file(1, 1, 32, {0, 0, 0, 0x40}), {0.5f}},
      {"float", file(3, 1, 32, {0, 0, 0x80, 0x3E}), {0.25f}},
      {"double", file(3, 1, 64, {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}), {-0.5f}},
      {"extensible 16-bit", file(1, 1, 16, {0x00, 0xC0}, true), {-0.5f}},
      {"stereo, cut inside a frame", file(1, 2, 16, {0x00, 0x40, 0x00, 0xC0, 0x00}), {0.5f}},
  };
  for (const auto& c : cases) {
    WavAudio a;
    std::string error;
    ASSERT_TRUE(parseWav(c.bytes.data(), c.bytes.size(), a, &error)) << c.what << ": " << error;
    EXPECT_EQ(a.sample_rate, 22050) << c.what;
    EXPECT_EQ(a.channels[0], c.samples) << c.what;
  }
}

TEST(WavFile, RefusesWhatItCannotRead) {
  std::vector<uint8_t> cut = file(1, 1, 16, {1, 2, 3, 4});
  // The format chunk's body starts at byte 32, so only 4 of its 16 declared bytes remain.
  cut.resize(36);  // inside the format chunk
  std::vector<uint8_t> no_data = file(1, 1, 16, {});
  // An empty data chunk is just its 8-byte header, so this removes it whole.
  no_data.resize(no_data.size() - 8);
  // 16 bits are refused for float samples though they are fine for PCM, so the size check depends
  // on the format.
  const struct {
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {{'R', 'I', 'F', 'F'}, "not a RIFF WAVE file"},
      {file(2, 1, 16, {0, 0}), "neither PCM nor float samples"},
      {file(1, 1, 12, {0, 0}), "unsupported sample size"},
      {file(3, 1, 16, {0, 0}), "unsupported sample size"},
      {file(1, 0, 16, {0, 0}), "bad channel count"},
      {cut, "format chunk too short"},
      {no_data, "no data chunk"},
  };
  for (const auto& c : cases) {
    WavAudio a;
    std::string error;
    EXPECT_FALSE(parseWav(c.bytes.data(), c.bytes.size(), a, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace testhost_tests
