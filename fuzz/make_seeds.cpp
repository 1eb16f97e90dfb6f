// Writes the fuzz target's seed corpus: plain files of every source
// format, loop and header chunks, odd and lying sizes, truncated files.
// Each seed starts with the option byte the target reads.

#include <cstdio>
#include <string>
#include <vector>

#include "wav_fixture.h"

using namespace wav_fixture;

namespace {

// The name becomes the file name in the output folder. The options byte goes in front of the file
// bytes, where the WAV reader's fuzz target takes it as data[0].
struct Seed {
  const char* name;
  uint8_t options;
  Bytes file;
};

// Makes n 16-bit samples climbing from -32768 in steps of 2731. The modulo wraps the climb before
// it leaves the 16-bit range: i = 24 gives 65544, which wraps to 8 and is stored as -32760.
Bytes ramp16(int n) {
  std::vector<int32_t> v;
  for (int i = 0; i < n; ++i) v.push_back((i * 2731) % 65536 - 32768);
  return pcm16(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const Bytes ramp = ramp16(64);
  // The option bytes follow the target's bit layout, so a change there shifts what these seeds
  // reach. For example, 0x25 has bit 7 clear for the sample bank form, bits 5-6 pick storage
  // choice 1, and bits 2-4 pick index 1, a lo-fi value of 2.
  const Seed seeds[] = {
      {"pcm16-mono", 0x00, WavWriter().fmt(1, 1, 44100, 16).data(ramp).bytes()},
      {"pcm16-stereo-lofi2", 0x25, WavWriter().fmt(1, 2, 44100, 16).data(ramp).bytes()},
      {"pcm24-stereo-mixed", 0x48, WavWriter().fmt(1, 2, 48000, 24).data(pcm24({1, -2, 3, 0x7FFFFF, -0x800000, 5})).bytes()},
      {"pcm32-normalised", 0x02, WavWriter().fmt(1, 1, 44100, 32).data(pcm32({1000, -2000000, 3})).bytes()},
      {"float-int16", 0x21, WavWriter().fmt(3, 2, 44100, 32).data(float32({0.5f, -1.5f, 2.0f, 0.0f})).bytes()},
      {"smpl-loop", 0x00, WavWriter().fmt(1, 1, 44100, 16).data(ramp).chunk("smpl", smplBody({{1, 4, 40, 7}})).bytes()},
      {"loop-chunk-first", 0x40, WavWriter().chunk("ZQlp", loopBody({1, 50, 2, 30, 9, 0})).fmt(1, 1, 44100, 16).data(ramp).bytes()},
      {"header-chunk", 0x00, WavWriter().fmt(1, 1, 44100, 16).data(ramp).chunk("ZQch", Bytes(1500, 7)).bytes()},
      {"short-loop-chunks", 0x00, WavWriter().fmt(1, 1, 44100, 16).data(ramp).chunk("ZQlp", head(loopBody({1, 2, 3, 4, 5, 6}), 10)).chunk("smpl", head(smplBody({{0, 1, 9, 0}}), 50)).bytes()},
      {"odd-chunks", 0x00, WavWriter().chunk("JUNK", Bytes(3, 1)).fmt(1, 1, 44100, 24).data(pcm24({1, 2, 3})).chunk("ZQlp", loopBody({-1, -1, 1, 2, 0, 0})).bytes()},
      {"lying-data-size", 0x04, WavWriter().fmt(1, 2, 44100, 16).data(ramp, ChunkOptions{true, 0xFFFFFFFFu}).bytes()},
      {"truncated", 0x00, WavWriter().fmt(1, 2, 44100, 16).data(ramp).truncated(70)},
      {"waveform", 0xC1, WavWriter().fmt(1, 2, 44100, 24).data(pcm24({1, 2, 3, 4})).chunk("smpl", smplBody({{0, 0, 1, 0}})).bytes()},
  };
  for (const Seed& s : seeds) {
    // The braces make a vector holding the one option byte; parentheses would make that many zero
    // bytes instead.
    Bytes bytes{s.options};
    bytes.insert(bytes.end(), s.file.begin(), s.file.end());
    // The first failed write ends the run with 1, leaving the earlier seeds in place.
    if (!writeFile(std::string(argv[1]) + "/" + s.name, bytes)) {
      std::fprintf(stderr, "cannot write %s\n", s.name);
      return 1;
    }
  }
  return 0;
}
