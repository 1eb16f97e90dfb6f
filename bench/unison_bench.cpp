// The unison oscillator through its process entry, 1024-sample blocks,
// reported in voice-samples per second for Unison 1, 3 and 7, plain and
// pulse waveforms, sync off and High. Beside it: a minimal linear-
// interpolation wavetable loop over the same 1024 samples, the reference a
// plain voice is measured against.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "testhost/host.h"

namespace {

using namespace testhost;

constexpr int kBlock = 1024;
enum Pin { kPitch = 0, kUnison = 4, kSync = 7, kOut1 = 8, kWaveform1 = 15, kSyncAccuracy = 34, kActive = 36 };
constexpr int kSaw = 1;
constexpr int kPulseSaw = 11;

struct Rig {
  Library library{UNISON_OSCILLATOR_LIBRARY};
  Host host;
  Instance* osc = nullptr;

  Rig(int unison, int waveform, bool sync) {
    host.setBlockSize(kBlock);
    host.setSampleRate(44100.0f);
    osc = &host.addOpen(library, "osc");
    osc->setInt(kUnison, unison);
    for (int v = 0; v < 7; ++v) osc->setInt(kWaveform1 + v, waveform);
    osc->setInt(kSyncAccuracy, 1);
    osc->setAudio(kPitch, 0.45f);  // 4.5 V, about 311 Hz
    // Sync: a rising edge every 300 samples, so a block splits three or four times.
    osc->setAudio(kSync, [](int clock) { return clock % 300 < 150 ? -0.5f : 0.5f; });
    osc->setInt(kActive, 1);
    osc->announceInputs();
    if (sync) osc->sendStatus(kSync, PS_STREAMING);
    host.run(2 * kBlock);  // events delivered, buffers filled
  }

  void processBlock() {
    ModuleRecord* r = osc->audioRecord();
    r->process_entry(r->object_ptr, 0, kBlock);
  }
};

void unison(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const bool pulse = state.range(1) != 0;
  const bool sync = state.range(2) != 0;
  Rig rig(voices, pulse ? kPulseSaw : kSaw, sync);
  if (!rig.library.loaded()) {
    state.SkipWithError("library did not load");
    return;
  }
  for (auto _ : state) {
    rig.processBlock();
    benchmark::ClobberMemory();
  }
  state.counters["voice_samples/s"] =
      benchmark::Counter(static_cast<double>(voices) * kBlock, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns/voice_sample"] = benchmark::Counter(
      static_cast<double>(voices) * kBlock,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::string(pulse ? "pulse" : "plain") + (sync ? ", sync High" : ", sync off"));
}
BENCHMARK(unison)
    ->ArgNames({"unison", "pulse", "sync"})
    ->ArgsProduct({{1, 3, 7}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The reference: one voice, one table, position in double with an int cast,
// linear interpolation, wrapped by a compare.
void referenceLoop(benchmark::State& state) {
  std::vector<float> table(2049);
  for (int i = 0; i <= 2048; ++i) table[i] = static_cast<float>(std::sin(2 * 3.14159265358979 * i / 2048));
  std::vector<float> out(kBlock);
  double position = 0.0;
  const double step = 311.13 / 44100 * 2048;
  for (auto _ : state) {
    const float* t = table.data();
    float* o = out.data();
    for (int j = 0; j < kBlock; ++j) {
      const int i = static_cast<int>(position);
      const float a = static_cast<float>(position - i);
      o[j] = t[i] + a * (t[i + 1] - t[i]);
      position += step;
      if (position >= 2048.0) position -= 2048.0;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["voice_samples/s"] =
      benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns/voice_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(referenceLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
