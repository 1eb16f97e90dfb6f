// The unison oscillator through its process entry, 1024-sample blocks,
// in ns per voice-sample for Unison 1, 3 and 7, plain and pulse waveforms,
// sync off and High. Beside it: a minimal linear-interpolation wavetable
// loop over the same 1024 samples, the reference a plain voice is measured
// against.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_kit.h"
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

// The reference: one voice, one table, position in double with an int cast,
// linear interpolation, wrapped by a compare.
struct ReferenceLoop {
  std::vector<float> table = std::vector<float>(2049);
  std::vector<float> out = std::vector<float>(kBlock);
  double position = 0.0;
  ReferenceLoop() {
    for (int i = 0; i <= 2048; ++i) table[i] = static_cast<float>(std::sin(2 * 3.14159265358979 * i / 2048));
  }
  void block() {
    const double step = 311.13 / 44100 * 2048;
    const float* t = table.data();
    float* o = out.data();
    for (int j = 0; j < kBlock; ++j) {
      const int i = static_cast<int>(position);
      const float a = static_cast<float>(position - i);
      o[j] = t[i] + a * (t[i + 1] - t[i]);
      position += step;
      if (position >= 2048.0) position -= 2048.0;
    }
    bench::keep(out.data());
  }
};

ZQ_BENCH_CASE("oscillator") {
  for (const int voices : {1, 3, 7}) {
    for (const bool pulse : {false, true}) {
      for (const bool sync : {false, true}) {
        const std::string label = "Unison " + std::to_string(voices) + ", " + (pulse ? "pulse" : "plain") +
                                  (sync ? ", sync High" : ", sync off");
        Rig rig(voices, pulse ? kPulseSaw : kSaw, sync);
        if (!rig.library.loaded()) return run.fail("library did not load", label);
        ReferenceLoop reference;
        // Per voice-sample: the module renders voices x block samples a call.
        run.time(label, static_cast<double>(voices) * kBlock, [&] { rig.processBlock(); },
                 [&] { for (int v = 0; v < voices; ++v) reference.block(); });
      }
    }
  }
}

}  // namespace
