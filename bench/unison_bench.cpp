// The unison oscillator through its process entry at block sizes from 16
// to 4096, beside a plain loop of the renderers' formulas over the same
// input buffers, and beside a one-voice phase-accumulator read of the same
// table (the floor any wavetable voice costs). Before a row is timed the
// module and its plain loop render one block from the same state and must
// give the same bits.
//
// Rows: "unison <block>, U<count> <plain|pulse> [Low|High]" in ns per
// voice-sample against the plain loop, the same with "/ floor" against the
// floor (as many floor voices as the module renders; a ratio of 0.5 is a
// voice at twice the floor's cost), and "unison <block>, Off | HOLD" in ns
// per output sample against filling the outputs the plain way, the sleep
// request included.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_kit.h"
#include "dsp/wavetables.h"
#include "testhost/callback.h"
#include "testhost/host.h"
#include "tests/unison_oscillator/osc_pins.h"

namespace {

using namespace testhost;
using namespace osc_test;

constexpr float kRate = 44100.0f;
constexpr float kPitchValue = 0.45f;  // 4.5 V, about 311 Hz
constexpr float kLimitHz = 20000.0f;  // the Freq Limit default

enum class Mode { kRender, kOff, kHold };
enum class Sync { kOff, kLow, kHigh };

struct Case {
  Mode mode;
  int unison;
  bool pulse;
  Sync sync;
  int block;
};

// A rising Sync edge every 300 samples, so a block splits at each.
float syncWave(int clock) { return clock % 300 < 150 ? -0.5f : 0.5f; }

// ---- the module in the test host ----

struct Rig {
  Library library{UNISON_OSCILLATOR_LIBRARY};
  Host host;
  Instance* osc = nullptr;
  ModuleRecord* record = nullptr;

  // Opened and run for one block from the start state (phases 0, Sync last
  // seen -1), every input streaming but Drift Depth (static 0: no drift).
  explicit Rig(const Case& c) {
    host.setBlockSize(c.block);
    host.setSampleRate(kRate);
    osc = &host.addOpen(library, "osc");
    if (!library.loaded()) return;
    osc->setInt(kUnison, c.unison);
    for (int v = 0; v < kVoices; ++v) osc->setInt(kWaveform1 + v, c.pulse ? kPulseSaw : kSaw);
    osc->setInt(kSyncAccuracy, c.sync == Sync::kLow ? 0 : 1);
    osc->setAudio(kPitch, kPitchValue);
    osc->setAudio(kDetune, 0.1f);
    osc->setAudio(kStretch, 0.2f);
    // Widths below one half: the plain loop adds them unreduced.
    for (int v = 0; v < kVoices; ++v) osc->setAudio(kPulseWidth1 + v, 0.1f + 0.05f * v);
    if (c.sync != Sync::kOff) osc->setAudio(kSync, syncWave);
    osc->setInt(kActive, c.mode == Mode::kOff ? 0 : 1);
    osc->announceInputs(PS_STREAMING);
    osc->sendStatus(kDriftDepth, PS_ONE_CHANGE);
    if (c.sync == Sync::kOff) osc->sendStatus(kSync, PS_ONE_CHANGE);
    host.run(c.block);
    if (c.mode == Mode::kHold) {
      osc->setInt(kHold, 1);
      host.run(c.block);
    }
    record = osc->audioRecord();
  }
  bool loaded() const { return record != nullptr; }
  void processBlock(int count) { record->process_entry(record->object_ptr, 0, count); }
  const float* in(int pin) const { return osc->audioBuffer(pin)->data(); }
  const float* out(int voice) const { return osc->audioBuffer(kOut1 + voice)->data(); }
  const float* set(const char* name) { return static_cast<const float*>(host.sharedBlocks().find(name)); }
};

// ---- the plain loop: the renderers' formulas written straight out ----

struct PlainOscillator {
  dsp::PitchTables pitch_tables;
  const float* set = nullptr;  // the Saw set
  int unison = 1;
  bool pulse = false;
  Sync sync = Sync::kOff;
  const float* pitch = nullptr;
  const float* detune = nullptr;
  const float* stretch = nullptr;
  const float* sync_in = nullptr;
  const float* width[kVoices] = {};
  std::vector<float> out[kVoices];
  double phase[kVoices] = {};
  float last_sync = -1.0f;
  const float* table = nullptr;  // the one all voices read in the last call

  PlainOscillator(const Case& c, Rig& rig) : unison(c.unison), pulse(c.pulse), sync(c.sync) {
    dsp::buildLimitPitchTable(pitch_tables);
    dsp::buildPitchTables(pitch_tables, 13.75 / kRate);
    set = rig.set("ZQ_OSC_A_SAW_2k");
    pitch = rig.in(kPitch);
    detune = rig.in(kDetune);
    stretch = rig.in(kStretch);
    sync_in = rig.in(kSync);
    for (int v = 0; v < kVoices; ++v) width[v] = rig.in(kPulseWidth1 + v);
    for (std::vector<float>& o : out) o.assign(static_cast<size_t>(c.block), 0.0f);
    selectTable(pitch[0]);
  }

  double incrementOf(float v) const {
    v = v < -3.0f ? -3.0f : (v > 3.0f ? 3.0f : v);
    const double x = v * 2560.0;
    const double n = std::rint(x);
    const int ni = static_cast<int>(n);
    const dsp::PitchStep& s = pitch_tables.step[ni & 255];
    return (s.base + (x - n) * s.slope) * pitch_tables.octave[(ni >> 8) + 30];
  }

  void selectTable(float p) {
    float x = std::rint(p * 1200.0f + 3600.0f);
    x = x < 0.0f ? 0.0f : (x > 7199.0f ? 7199.0f : x);
    const float ratio = kLimitHz / pitch_tables.limitPitch[static_cast<int>(x)];
    int limit = ratio >= 256.0f || ratio < 0.0f ? 256 : static_cast<int>(ratio);
    if (limit < 1) limit = 1;
    table = set + (limit - 1) * 2052;
  }

  // T(x): floor, fraction, index masked to the cycle, linear interpolation.
  static float at(const float* t, double x) {
    int i = static_cast<int>(x);
    if (i > x) --i;
    const float a = static_cast<float>(x - i);
    const int k = i & 2047;
    return t[k] + a * (t[k + 1] - t[k]);
  }

  void render(int start, int count) {
    const float p = pitch[start];
    const double f = incrementOf(p);
    double inc[kVoices];
    const float det = detune[start], st = stretch[start];
    if (unison == 1) {
      inc[0] = f * (1.0 + det * 0.01);
    } else {
      const float d = static_cast<float>(det * 0.01);
      float factor = 1.0f + st;
      int v = 0;
      if (unison % 2 == 1) inc[v++] = f;
      for (int k = 1; v < unison; ++k) {
        inc[v++] = f * (1.0 + static_cast<double>(k * d) * factor);
        factor += st;
        inc[v++] = f / (1.0 + static_cast<double>(k * d) * factor);
        factor += st;
      }
    }
    selectTable(p);
    for (int v = 0; v < unison; ++v) {
      const double step = inc[v] * 2048.0;
      double pos = phase[v] * 2048.0;
      float* o = out[v].data() + start;
      const float* w = width[v] + start;
      for (int j = 0; j < count; ++j) {
        if (pulse) {
          o[j] = at(table, pos + w[j] * 2048.0) - at(table, pos);
        } else {
          o[j] = at(table, pos);
        }
        pos += step;
      }
      const double cycles = pos / 2048.0;
      phase[v] = cycles - std::floor(cycles);
    }
  }

  void processBlock(int count) {
    if (sync == Sync::kOff) {
      render(0, count);
      bench::keep(out[0].data());
      return;
    }
    float prev = last_sync;
    int seg = 0;
    for (int j = 0; j < count; ++j) {
      const float cur = sync_in[j];
      if (prev <= 0.0f && cur > 0.0f) {
        if (j > seg) render(seg, j - seg);
        const double r = sync == Sync::kLow
                             ? 0.0
                             : static_cast<float>(incrementOf(pitch[j]) * cur / (cur - prev));
        for (double& ph : phase) ph = r;
        seg = j;
      }
      prev = cur;
    }
    last_sync = prev;
    if (count > seg) render(seg, count - seg);
    bench::keep(out[0].data());
  }
};

// ---- the floor: one voice, a 32-bit phase accumulator, the same table ----

struct Floor {
  const float* table;
  std::vector<float> out;
  uint32_t phase = 0;
  uint32_t increment = static_cast<uint32_t>(311.13 / kRate * 4294967296.0);

  Floor(const float* t, int block) : table(t), out(static_cast<size_t>(block)) {}
  // Out of line, so the loop has the registers to itself.
  [[gnu::noinline]] void processBlock(int count) {
    const float* t = table;
    float* o = out.data();
    uint32_t ph = phase;
    for (int j = 0; j < count; ++j) {
      const uint32_t i = ph >> 21;
      const float a = static_cast<float>(ph & 0x1FFFFF) * (1.0f / 2097152.0f);
      o[j] = t[i] + a * (t[i + 1] - t[i]);
      ph += increment;
    }
    phase = ph;
    bench::keep(o);
  }
};

// ---- the plain fill of constant and held outputs ----

// The count down to the sleep request, the request through the host's
// callback on every call once it has run out, and the outputs filled.
struct PlainFill {
  Instance* osc;
  std::vector<float> out[kVoices];
  float value[kVoices] = {};
  int outputs = kVoices;
  int countdown;

  PlainFill(const Case& c, Rig& rig)
      : osc(rig.osc), outputs(c.mode == Mode::kOff ? 1 : kVoices), countdown(c.block) {
    for (int v = 0; v < kVoices; ++v) {
      out[v].assign(static_cast<size_t>(c.block), 0.0f);
      value[v] = c.mode == Mode::kOff ? 0.0f : rig.out(v)[c.block - 1];
    }
  }
  void processBlock(int count) {
    countdown = countdown - count < -1 ? -1 : countdown - count;
    if (countdown <= 0) hostCallback(osc->audioRecord(), HR_SLEEP, 0, 0, nullptr, 0.0f);
    for (int v = 0; v < outputs; ++v) std::fill(out[v].begin(), out[v].begin() + count, value[v]);
    bench::keep(out[0].data());
  }
};

bool sameBits(const float* a, const float* b, int count) {
  return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(count)) == 0;
}

void renderRows(bench::Run& run, int block) {
  for (const int unison : {1, 3, 7})
    for (const bool pulse : {false, true})
      for (const Sync sync : {Sync::kOff, Sync::kLow, Sync::kHigh}) {
        const Case c{Mode::kRender, unison, pulse, sync, block};
        const std::string label = "U" + std::to_string(unison) + (pulse ? " pulse" : " plain") +
                                  (sync == Sync::kOff ? "" : sync == Sync::kLow ? " Low" : " High");
        Rig rig(c);
        if (!rig.loaded()) return run.fail("library did not load", label);
        PlainOscillator plain(c, rig);
        plain.processBlock(block);
        for (int v = 0; v < unison; ++v)
          if (!sameBits(rig.out(v), plain.out[v].data(), block))
            return run.fail("voice " + std::to_string(v + 1) + " differs from the plain loop", label);
        Floor floor(plain.table, block);
        rig.osc->log().setEnabled(false);  // a record of every call would grow with every rep
        const double voice_samples = static_cast<double>(unison) * block;
        run.time(label, voice_samples, [&] { rig.processBlock(block); },
                 [&] { plain.processBlock(block); });
        run.time(label + " / floor", voice_samples, [&] { rig.processBlock(block); }, [&] {
          for (int v = 0; v < unison; ++v) floor.processBlock(block);
        });
      }
}

void heldRows(bench::Run& run, int block) {
  for (const Mode mode : {Mode::kOff, Mode::kHold}) {
    const Case c{mode, kVoices, false, Sync::kOff, block};
    const std::string label = mode == Mode::kOff ? "Off" : "HOLD";
    Rig rig(c);
    if (!rig.loaded()) return run.fail("library did not load", label);
    PlainFill plain(c, rig);
    rig.processBlock(block);
    plain.processBlock(block);
    for (int v = 0; v < kVoices; ++v)
      if (!sameBits(rig.out(v), plain.out[v].data(), block))
        return run.fail("output " + std::to_string(v + 1) + " differs from the plain fill", label);
    rig.osc->log().setEnabled(false);
    run.time(label, static_cast<double>(plain.outputs) * block, [&] { rig.processBlock(block); },
             [&] { plain.processBlock(block); });
  }
}

void rows(bench::Run& run, int block) {
  renderRows(run, block);
  heldRows(run, block);
}

ZQ_BENCH_CASE("unison 16") { rows(run, 16); }
ZQ_BENCH_CASE("unison 32") { rows(run, 32); }
ZQ_BENCH_CASE("unison 64") { rows(run, 64); }
ZQ_BENCH_CASE("unison 256") { rows(run, 256); }
ZQ_BENCH_CASE("unison 1024") { rows(run, 1024); }
ZQ_BENCH_CASE("unison 4096") { rows(run, 4096); }

}  // namespace
