// The two filter modules through their process entries, 1024-sample blocks,
// in ns per sample: the coefficient generator in Realtime with a
// streaming pitch (LPF A, LPF E, Notch, Parametric) and in Economy, the
// allpass with a static and with a per-sample pitch. Beside each, a plain
// loop of the same formulas over the same buffers, the reference it is
// measured against.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_kit.h"
#include "testhost/generators.h"
#include "testhost/host.h"

namespace {

using namespace testhost;

constexpr int kBlock = 1024;
constexpr double kPi = 3.14159265358979323846;

// A pitch that sweeps a few octaves around 5 V, new at every sample.
float sweptPitch(int clock) { return 0.3f + 0.0003f * static_cast<float>(clock % kBlock); }
float sweptRes(int clock) { return 0.2f + 0.0005f * static_cast<float>(clock % kBlock); }

// ---- the coefficient generator ----

enum BiquadPin { kPitch, kRes, kGain, kFilterType, kQuality, kActive, kA0 = 6, kEngineOutput = 13 };
// Values in the Filter Type list.
enum BiquadType { kLpfA = 2, kLpfE = 6, kNotch = 14, kParametric = 16 };

struct BiquadRig {
  Library library{BIQUAD_COEFFICIENTS_LIBRARY};
  Host host;
  Instance* m = nullptr;

  BiquadRig(int type, int quality, int engine_output) {
    host.setBlockSize(kBlock);
    m = &host.addOpen(library, "biquad");
    m->setInt(kFilterType, type);
    m->setInt(kQuality, quality);
    m->setInt(kEngineOutput, engine_output);
    m->setAudio(kPitch, sweptPitch);
    m->setAudio(kRes, sweptRes);
    m->setAudio(kGain, 0.7f);
    m->announceInputs();
    m->sendStatus(kPitch, PS_STREAMING);
    host.run(2 * kBlock);  // events delivered, buffers filled
  }
  void processBlock() {
    ModuleRecord* r = m->audioRecord();
    r->process_entry(r->object_ptr, 0, kBlock);
  }
};

// The reference: the octave tables as plain arrays and each formula written
// straight into one loop, no clamping of Res or Gain.
struct PlainTables {
  std::vector<float> tan_t, cot_t, sin_t, cos_t;
  PlainTables() : tan_t(2049), cot_t(2049), sin_t(2049), cos_t(2049) {
    for (int i = 0; i <= 2048; ++i) {
      double f = 13.75 * std::exp2(i / 68.26667 - 10.0);
      if (f >= 22050.0) f = 21939.75;
      const double w = kPi * f / 44100.0;
      tan_t[i] = static_cast<float>(std::tan(w));
      cot_t[i] = static_cast<float>(1.0 / std::tan(w));
      sin_t[i] = static_cast<float>(std::sin(2 * w));
      cos_t[i] = static_cast<float>(std::cos(2 * w));
    }
  }
};

struct PlainBuffers {
  std::vector<float> pitch, res, a0, a1, a2, b1, b2;
  PlainBuffers() : pitch(kBlock), res(kBlock), a0(kBlock), a1(kBlock), a2(kBlock), b1(kBlock), b2(kBlock) {
    for (int k = 0; k < kBlock; ++k) {
      pitch[k] = sweptPitch(k);
      res[k] = sweptRes(k);
    }
  }
};

inline double lookup(const float* t, double x, int& i, double& frac) {
  if (!(x < 2048.0)) {
    i = 2047;
    frac = 1.0;
  } else {
    i = static_cast<int>(x);
    frac = x - i;
  }
  return t[i] + frac * (static_cast<double>(t[i + 1]) - t[i]);
}

template <class Formula>
struct PlainLoop {
  PlainTables tables;
  PlainBuffers b;
  Formula formula;
  void block() {
    for (int k = 0; k < kBlock; ++k) formula(tables, b, k);
    bench::keep(b.a0.data());
  }
};

// The generator in Realtime beside its plain loop.
template <class Formula>
void biquad(bench::Run& run, int type, Formula formula) {
  BiquadRig rig(type, 0, 1);
  if (!rig.library.loaded()) return run.fail("library did not load");
  PlainLoop<Formula> plain{PlainTables(), PlainBuffers(), formula};
  run.time(kBlock, [&] { rig.processBlock(); }, [&] { plain.block(); });
}

ZQ_BENCH_CASE("biquad realtime LPF A") {
  biquad(run, kLpfA, [](const PlainTables& t, PlainBuffers& b, int k) {
    const double rb = b.res[0];  // Res once per call
    const double d = 1.5 * (1.01f - rb);
    const double kk = 0.5 * (1.01f - rb) + 0.5;
    int i;
    double frac;
    const double u = lookup(t.cot_t.data(), std::fabs(b.pitch[k] + 1.0) * 682.6667f, i, frac);
    const double n = 1.0 / (1.0 + d * u + u * u);
    b.a0[k] = static_cast<float>(kk * n);
    b.a1[k] = static_cast<float>(2 * kk * n);
    b.a2[k] = static_cast<float>(kk * n);
    b.b1[k] = static_cast<float>(2 * (1 - u * u) * n);
    b.b2[k] = static_cast<float>((1 - d * u + u * u) * n);
  });
}

ZQ_BENCH_CASE("biquad realtime LPF E") {
  biquad(run, kLpfE, [](const PlainTables& t, PlainBuffers& b, int k) {
    const double r = b.res[0];
    const double q2 = (1.0 + r * r) * (1.0 + r * r);
    const double q = q2 * q2 * q2 * q2;
    int i;
    double frac;
    const double x = std::fabs(b.pitch[k] + 1.0) * 682.6667f;
    const double s = lookup(t.sin_t.data(), x, i, frac);
    const double c = t.cos_t[i] + frac * (static_cast<double>(t.cos_t[i + 1]) - t.cos_t[i]);
    const double alpha = s / q;
    const double h = 0.5 / (1 + alpha);
    b.a0[k] = static_cast<float>((1 - c) * h);
    b.a1[k] = static_cast<float>(2 * h * (1 - c));
    b.a2[k] = static_cast<float>((1 - c) * h);
    b.b1[k] = static_cast<float>(-2 * c * 2 * h);
    b.b2[k] = static_cast<float>((1 - alpha) * 2 * h);
  });
}

ZQ_BENCH_CASE("biquad realtime Notch") {
  biquad(run, kNotch, [](const PlainTables& t, PlainBuffers& b, int k) {
    int i;
    double frac;
    const double c = lookup(t.cos_t.data(), std::fabs(b.pitch[k] + 1.0) * 682.6667f, i, frac);
    const double R = 0.9999f - b.res[k];  // Res at every sample
    const double m = -2 * c;
    const double g = R + (1 - R) * (1 - R) / (std::fabs(m) + 2);
    b.a0[k] = static_cast<float>(g);
    b.a1[k] = static_cast<float>(g * m);
    b.a2[k] = static_cast<float>(g);
    b.b1[k] = static_cast<float>(m * R);
    b.b2[k] = static_cast<float>(R * R);
  });
}

ZQ_BENCH_CASE("biquad realtime Parametric") {
  biquad(run, kParametric, [](const PlainTables& t, PlainBuffers& b, int k) {
    int i;
    double frac;
    const double tt = lookup(t.tan_t.data(), std::fabs(b.pitch[k] + 1.0) * 682.6667f, i, frac);
    const double r = b.res[k];
    const double g = 0.7f;
    const double qp = 10 * (r * r * r * r + 0.001f);
    const double nn = g * tt / qp;
    const double dd = (1.001f - g) * tt / qp;
    const double t2 = tt * tt;
    const double n = 1 / (1 + dd + t2);
    b.a0[k] = static_cast<float>((1 + t2 + nn) * n);
    b.a1[k] = static_cast<float>(2 * (t2 - 1) * n);
    b.a2[k] = static_cast<float>((1 + t2 - nn) * n);
    b.b1[k] = static_cast<float>(2 * (t2 - 1) * n);
    b.b2[k] = static_cast<float>((1 + t2 - dd) * n);
  });
}

ZQ_BENCH_CASE("biquad economy LPF A") {
  for (const int engine_output : {1, 0}) {
    BiquadRig rig(kLpfA, 1, engine_output);
    if (!rig.library.loaded()) return run.fail("library did not load");
    run.time(engine_output ? "whole block" : "single sample", kBlock, [&] { rig.processBlock(); });
  }
}

// ---- the allpass ----

enum AllpassPin { kInput, kAllpassPitch, kAllpassRes, kOutput };

struct AllpassRig {
  Library library{ALLPASS_FILTER_LIBRARY};
  Host host;
  Instance* m = nullptr;

  explicit AllpassRig(bool swept) {
    host.setBlockSize(kBlock);
    m = &host.addOpen(library, "allpass");
    m->setAudio(kInput, noiseGenerator(0.5f, 3));
    if (swept) m->setAudio(kAllpassPitch, sweptPitch);
    m->announceInputs();
    m->sendStatus(kInput, PS_STREAMING);
    if (swept) m->sendStatus(kAllpassPitch, PS_STREAMING);
    host.run(2 * kBlock);
  }
  void processBlock() {
    ModuleRecord* r = m->audioRecord();
    r->process_entry(r->object_ptr, 0, kBlock);
  }
};

struct PlainAllpass {
  std::vector<double> pitch_t, sine_t, q_t;
  std::vector<float> in, pitch, out;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

  PlainAllpass() : pitch_t(7002), sine_t(473), q_t(514), in(kBlock), pitch(kBlock), out(kBlock) {
    for (int i = 0; i < 7002; ++i) pitch_t[i] = std::fmin(440 * std::exp2((i - 1000) * 0.002 - 5), 21829.5);
    for (int i = 0; i < 473; ++i) sine_t[i] = std::sin(0.01 * i);
    for (int i = 0; i < 514; ++i) q_t[i] = std::exp(0.05 * std::exp(4.5 * i / 512)) - 0.6;
    const AudioGenerator noise = noiseGenerator(0.5f, 3);
    for (int k = 0; k < kBlock; ++k) {
      in[k] = noise(k);
      pitch[k] = sweptPitch(k);
    }
    coefficients(0.5f, 0.5f);
  }
  static double at(const std::vector<double>& t, double p, int last) {
    int k = static_cast<int>(p);
    const double frac = p - k;
    k = k < 0 ? 0 : k > last ? last : k;
    return t[k] + (t[k + 1] - t[k]) * frac;
  }
  void coefficients(float p, float r) {
    double f = at(pitch_t, p * 5000.0 + 1000.0, 7000);
    double q = at(q_t, r * 512.0, 512);
    f = f > 1.0 ? f : 1.0;
    f = f < 22050.0 ? f : 22050.0;
    q = q > 0.001 ? q : 0.001;
    const double t = f * (6.283185307179586 / 44100.0) * 100.0;
    const double s = at(sine_t, t, 471);
    const double c = at(sine_t, t + 157.07963267948966, 471);
    const double alpha = s / (2 * q);
    const double b = 1 / (1 + alpha) + 1e-150;
    b0 = (1 - alpha) * b;
    b1 = -2 * c * b;
    b2 = (1 + alpha) * b;
    a1 = b1;
    a2 = b0;
  }
  void sample(int n) {
    const double x = in[n];
    const double y = b2 * x2 + b1 * x1 + b0 * x - a1 * y1 - a2 * y2 + 1e-150;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    out[n] = static_cast<float>(y + 1e-37);
  }
};

// The allpass beside its plain loop, with a static or a per-sample pitch.
void allpass(bench::Run& run, bool swept) {
  AllpassRig rig(swept);
  if (!rig.library.loaded()) return run.fail("library did not load");
  PlainAllpass a;
  const float* pitch = swept ? a.pitch.data() : nullptr;
  float cached_pitch = 0.5f, cached_res = 0.5f;
  const float res = 0.5f;
  const auto plain = [&] {
    for (int n = 0; n < kBlock; ++n) {
      const float p = pitch ? pitch[n] : 0.5f;
      if (p != cached_pitch || res != cached_res) {
        cached_pitch = p;
        a.coefficients(p, res);
      }
      a.sample(n);
    }
    bench::keep(a.out.data());
  };
  run.time(kBlock, [&] { rig.processBlock(); }, plain);
}
ZQ_BENCH_CASE("allpass static pitch") { allpass(run, false); }
ZQ_BENCH_CASE("allpass per-sample pitch") { allpass(run, true); }

}  // namespace
