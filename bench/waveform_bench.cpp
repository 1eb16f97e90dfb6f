// The waveform display's Peak paint of a whole mono 16-bit file at 200 x 100,
// for 10 s, 60 s and 600 s files, each paint rebuilding the lane points (a
// colour pin change before it, as streaming inputs cause). Beside it: a plain
// loop that scans every sample of the file for its extremes, as a paint that
// rescans the file would.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless_draw.h"
#include "testhost/host.h"
#include "testhost/paint.h"
#include "wav_fixture.h"

namespace {

using namespace testhost;

enum Pin { kFileName = 2, kWaveformRed = 16, kWaveMode = 23, kDisplayActive = 24 };

std::vector<int32_t> noise(uint32_t count) {
  std::vector<int32_t> samples(count);
  uint32_t x = 1;
  for (int32_t& s : samples) {
    x = x * 1664525u + 1013904223u;
    s = static_cast<int16_t>(x >> 16);
  }
  return samples;
}

std::string peakFile(uint32_t seconds, std::vector<int32_t>& samples) {
  samples = noise(44100 * seconds);
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/zq_peak_bench_" + std::to_string(seconds) + "s.wav";
  wav_fixture::writeFile(path, wav_fixture::WavWriter().fmt(1, 1, 44100, 16).data(wav_fixture::pcm16(samples)).bytes());
  return path;
}

void PeakPaint(benchmark::State& state) {
  std::vector<int32_t> samples;
  const std::string path = peakFile(static_cast<uint32_t>(state.range(0)), samples);
  Library library{WAVEFORM_DISPLAY_LIBRARY};
  Host host;
  Instance& d = host.add(library, "display");
  d.queryPins();
  d.setConnected(kFileName, true);
  d.open();
  d.openGui();
  d.setGuiInt(kDisplayActive, 1);
  d.setGuiInt(kWaveMode, 1);
  d.announceInputs();
  d.setText(kFileName, path);
  host.run(4 * host.blockSize());
  d.window().width = 200;
  d.window().height = 100;
  int colour = 0;
  std::string error;
  // The wave must be there to be painted: one paint, and its lane's polygon.
  platform::headless::clearDrawOps();
  paintPanel(d, "", &error);
  if (platform::headless::drawOpsNamed("Polygon").size() != 1) {
    state.SkipWithError("the wave was not painted");
    return;
  }
  for (auto _ : state) {
    d.setGuiInt(kWaveformRed, ++colour & 0xFF);  // the next paint rebuilds the points
    paintPanel(d, "", &error);
    platform::headless::clearDrawOps();
  }
}

void PlainScan(benchmark::State& state) {
  std::vector<int32_t> wide;
  peakFile(static_cast<uint32_t>(state.range(0)), wide);
  const std::vector<int16_t> cells(wide.begin(), wide.end());
  for (auto _ : state) {
    int16_t lo = 0, hi = 0;
    for (int16_t s : cells) {
      if (s > hi) hi = s;
      if (s < lo) lo = s;
    }
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
  }
}

BENCHMARK(PeakPaint)->Arg(10)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainScan)->Arg(10)->Arg(60)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
