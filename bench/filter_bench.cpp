// The two filter modules through their process entries, blocks of 16 to
// 4096 samples, in ns per sample: the coefficient generator in Realtime
// with a streaming pitch (LPF A, LPF E, Notch, Parametric), its constant
// writes (Economy, Off, Bypass, a static Realtime), the allpass with a
// static and with a per-sample pitch. Beside each, a plain loop of the same
// formulas over the same buffers, or a plain fill of the outputs for the
// constant writes: the reference it is measured against. Before timing,
// each case and its reference run one block from the same state and must
// agree.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_kit.h"
#include "dsp/table_math.h"
#include "testhost/generators.h"
#include "testhost/host.h"

namespace {

using namespace testhost;
using dsp::table_math::SinCosOf;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

constexpr int kSizes[] = {16, 64, 256, 1024, 4096};
std::string blockLabel(int size) { return "block " + std::to_string(size); }

// A pitch that sweeps a few octaves around 5 V, new at every sample.
float sweptPitch(int clock) { return 0.3f + 0.0003f * static_cast<float>(clock % 1024); }
float sweptRes(int clock) { return 0.2f + 0.0005f * static_cast<float>(clock % 1024); }
constexpr float kGain = 0.7f;

// Within a few float steps: the references may round their doubles in
// another order than the modules.
bool agree(const float* a, const float* b, int size) {
  for (int k = 0; k < size; ++k)
    if (!(std::fabs(a[k] - b[k]) <= 4e-7f * std::fabs(b[k]) + 1e-30f)) return false;
  return true;
}

// A host reaches a module through its process entry: a call through a
// pointer. Each plain loop is reached the same way, so that the call is
// timed on both sides and no plain loop is folded into the timing loop.
template <class F>
auto throughEntry(F& body) {
  using Entry = void (*)(void*);
  static Entry volatile entry = [](void* p) { (*static_cast<F*>(p))(); };
  return [&body] { entry(&body); };
}

// ---- the coefficient generator ----

enum BiquadPin { kPitch, kRes, kGainPin, kFilterType, kQuality, kActive, kA0 = 6, kEngineOutput = 13 };
// Values in the Filter Type list.
enum BiquadType { kOff = 0, kBypass = 1, kLpfA = 2, kLpfE = 6, kNotch = 14, kParametric = 16 };

// A static module writes one block size of samples after each input change,
// asks to sleep, and is called no more until the next change. Timed call
// after call it would ask again at every call, and the test host records
// every request (some 75 ns a call, most of a 16-sample call): a cost of
// calls no host makes. Told of blocks this long, the module stays in its
// first block for the whole run, and every timed call is one a host makes.
constexpr int kAwakeBlockSize = 1 << 30;

struct BiquadRig {
  Library library{BIQUAD_COEFFICIENTS_LIBRARY};
  Host host;
  Instance* m = nullptr;
  int size;

  BiquadRig(int type, int quality, int engine_output, bool streaming, int block,
            bool kept_awake = false)
      : size(block) {
    host.setBlockSize(size);
    host.setSampleRate(static_cast<float>(kRate));
    m = &host.add(library, "biquad");
    if (kept_awake) m->setAnnouncedBlockSize(kAwakeBlockSize);
    m->open();
    m->setInt(kFilterType, type);
    m->setInt(kQuality, quality);
    m->setInt(kEngineOutput, engine_output);
    m->setAudio(kPitch, sweptPitch);
    m->setAudio(kRes, sweptRes);
    m->setAudio(kGainPin, kGain);
    m->announceInputs();
    if (streaming) m->sendStatus(kPitch, PS_STREAMING);
    host.run(2 * size);  // events delivered, buffers filled
  }
  void processBlock() {
    ModuleRecord* r = m->audioRecord();
    r->process_entry(r->object_ptr, 0, size);
  }
  const float* in(int pin) const { return m->audioBuffer(pin)->data(); }
  const float* out(int i) const { return m->audioBuffer(kA0 + i)->data(); }
};

// The octave tables as plain arrays, from the same sine and cosine series
// as the module's, so both read the same entries.
struct PlainTables {
  std::vector<float> tan_t, cot_t, sin_t, cos_t;
  PlainTables() : tan_t(2049), cot_t(2049), sin_t(2049), cos_t(2049) {
    for (int i = 0; i <= 2048; ++i) {
      double f = 13.75 * dsp::table_math::Exp2(i / static_cast<double>(68.26667f) - 10.0);
      if (f >= kRate * 0.5) f = static_cast<double>(22050.0f * 0.995f);
      const double w = kPi * f / kRate;
      const dsp::table_math::SinCos half = SinCosOf(w), whole = SinCosOf(2.0 * w);
      tan_t[i] = static_cast<float>(half.sin / half.cos);
      cot_t[i] = static_cast<float>(half.cos / half.sin);
      sin_t[i] = static_cast<float>(whole.sin);
      cos_t[i] = static_cast<float>(whole.cos);
    }
  }
};

// Inputs copied from a rig's buffers, outputs of the same size.
struct PlainBuffers {
  std::vector<float> pitch, res, a0, a1, a2, b1, b2;
  explicit PlainBuffers(const BiquadRig& rig)
      : pitch(rig.in(kPitch), rig.in(kPitch) + rig.size),
        res(rig.in(kRes), rig.in(kRes) + rig.size),
        a0(rig.size), a1(rig.size), a2(rig.size), b1(rig.size), b2(rig.size) {}
  float* out(int i) {
    float* o[] = {a0.data(), a1.data(), a2.data(), b1.data(), b2.data()};
    return o[i];
  }
};

// The octave position of a pitch and the entry and fraction it reads.
struct Position {
  int i;
  double frac;
  bool top;
};
inline Position positionOf(float pitch) {
  const double x = __builtin_fabs(pitch + 1.0) * 682.6667f;
  if (!(x < 2048.0)) return {2048, 0.0, true};
  const int i = static_cast<int>(x);
  return {i, x - i, false};
}
inline double read(const std::vector<float>& t, const Position& p) {
  if (p.top) return t[2048];
  return t[p.i] + p.frac * (static_cast<double>(t[p.i + 1]) - t[p.i]);
}

using PlainFormula = void (*)(const PlainTables&, PlainBuffers&, int k);

void plainLpfA(const PlainTables& t, PlainBuffers& b, int k) {
  const double rb = b.res[0];  // Res once per call
  const double d = 1.5 * (1.01f - rb);
  const double kk = 0.5 * (1.01f - rb) + 0.5;
  const double u = read(t.cot_t, positionOf(b.pitch[k]));
  const double n = 1.0 / (1.0 + d * u + u * u);
  b.a0[k] = static_cast<float>(kk * n);
  b.a1[k] = static_cast<float>(2 * kk * n);
  b.a2[k] = static_cast<float>(kk * n);
  b.b1[k] = static_cast<float>(2 * (1 - u * u) * n);
  b.b2[k] = static_cast<float>((1 - d * u + u * u) * n);
}

void plainLpfE(const PlainTables& t, PlainBuffers& b, int k) {
  const double r = b.res[0];
  const double q2 = (1.0 + r * r) * (1.0 + r * r);
  const double q = q2 * q2 * q2 * q2;
  const Position p = positionOf(b.pitch[k]);
  const double s = read(t.sin_t, p);
  const double c = read(t.cos_t, p);
  const double alpha = s / q;
  const double h = 0.5 / (1 + alpha);
  b.a0[k] = static_cast<float>((1 - c) * h);
  b.a1[k] = static_cast<float>(2 * h * (1 - c));
  b.a2[k] = static_cast<float>((1 - c) * h);
  b.b1[k] = static_cast<float>(-2 * c * 2 * h);
  b.b2[k] = static_cast<float>((1 - alpha) * 2 * h);
}

void plainNotch(const PlainTables& t, PlainBuffers& b, int k) {
  const double c = read(t.cos_t, positionOf(b.pitch[k]));
  const double R = 0.9999f - b.res[k];  // Res at every sample
  const double m = -2 * c;
  const double g = R + (1 - R) * (1 - R) / (__builtin_fabs(m) + 2);
  b.a0[k] = static_cast<float>(g);
  b.a1[k] = static_cast<float>(g * m);
  b.a2[k] = static_cast<float>(g);
  b.b1[k] = static_cast<float>(m * R);
  b.b2[k] = static_cast<float>(R * R);
}

void plainParametric(const PlainTables& t, PlainBuffers& b, int k) {
  const double tt = read(t.tan_t, positionOf(b.pitch[k]));
  const double r = b.res[k];
  const double g = kGain;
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
}

struct PerSampleCase {
  int type;
  PlainFormula formula;
};
const PerSampleCase kLpfACase{kLpfA, plainLpfA}, kLpfECase{kLpfE, plainLpfE},
    kNotchCase{kNotch, plainNotch}, kParametricCase{kParametric, plainParametric};

bool biquadAgrees(const BiquadRig& rig, PlainBuffers& b, int size) {
  for (int i = 0; i < 5; ++i)
    if (!agree(rig.out(i), b.out(i), size)) return false;
  return true;
}

// Realtime with a streaming pitch: coefficients at every sample.
void biquadPerSample(bench::Run& run, PerSampleCase c) {
  const PlainTables tables;
  for (int size : kSizes) {
    BiquadRig rig(c.type, 0, 1, true, size);
    if (!rig.library.loaded()) return run.fail("library did not load", blockLabel(size));
    PlainBuffers b(rig);
    rig.processBlock();
    for (int k = 0; k < size; ++k) c.formula(tables, b, k);
    if (!biquadAgrees(rig, b, size)) {
      run.fail("differs from the plain loop", blockLabel(size));
      continue;
    }
    auto plain = [&] {
      for (int k = 0; k < size; ++k) c.formula(tables, b, k);
      bench::keep(b.a0.data());
    };
    run.time(blockLabel(size), size, [&] { rig.processBlock(); }, throughEntry(plain));
  }
}

ZQ_BENCH_CASE("biquad realtime LPF A") { biquadPerSample(run, kLpfACase); }
ZQ_BENCH_CASE("biquad realtime LPF E") { biquadPerSample(run, kLpfECase); }
ZQ_BENCH_CASE("biquad realtime Notch") { biquadPerSample(run, kNotchCase); }
ZQ_BENCH_CASE("biquad realtime Parametric") { biquadPerSample(run, kParametricCase); }

// The constant writes: one set of coefficients for the whole call, beside
// the five outputs filled with constants.
struct ConstantCase {
  int type, quality, engine_output;
  bool streaming;
};

// The five outputs filled; for a filter type, with the coefficients the
// plain formula gives for the call's first sample, computed at every call.
struct PlainFill {
  std::vector<float> out[5];
  PlainBuffers* inputs;  // null: constants alone
  const PlainTables& tables;
  PlainFill(int size, PlainBuffers* formula_inputs, const PlainTables& t)
      : inputs(formula_inputs), tables(t) {
    for (std::vector<float>& o : out) o.resize(static_cast<size_t>(size));
  }
  void block() {
    float v[5] = {0.25f, 0.5f, 0.25f, -1.5f, 0.75f};
    if (inputs) {
      bench::keep(inputs->pitch.data());
      plainLpfA(tables, *inputs, 0);
      for (int i = 0; i < 5; ++i) v[i] = inputs->out(i)[0];
    }
    for (int i = 0; i < 5; ++i) {
      float* o = out[i].data();
      bench::keep(o);
      for (size_t k = 0; k < out[i].size(); ++k) o[k] = v[i];
    }
    bench::keep(out);
  }
};

void biquadConstant(bench::Run& run, ConstantCase c) {
  const PlainTables tables;
  for (int size : kSizes) {
    BiquadRig rig(c.type, c.quality, c.engine_output, c.streaming, size, !c.streaming);
    if (!rig.library.loaded()) return run.fail("library did not load", blockLabel(size));
    rig.processBlock();
    // Every sample holds what the first does; for a filter type, what the
    // plain loop gives for the first sample's inputs.
    PlainBuffers b(rig);
    float first[5];
    if (c.type == kLpfA) {
      plainLpfA(tables, b, 0);
      for (int i = 0; i < 5; ++i) first[i] = b.out(i)[0];
    } else {
      for (int i = 0; i < 5; ++i) first[i] = c.type == kBypass && i == 0 ? 1.0f : 0.0f;
    }
    bool same = true;
    for (int i = 0; i < 5; ++i) {
      const std::vector<float> want(static_cast<size_t>(size), first[i]);
      same = same && agree(rig.out(i), want.data(), size);
    }
    if (!same) {
      run.fail("not the constant", blockLabel(size));
      continue;
    }
    if (rig.m->asleep()) {
      run.fail("asleep while timed", blockLabel(size));
      continue;
    }
    PlainFill fill(size, c.type == kLpfA ? &b : nullptr, tables);
    auto plain = [&] { fill.block(); };
    run.time(blockLabel(size), size, [&] { rig.processBlock(); }, throughEntry(plain));
    if (rig.m->asleep()) run.fail("fell asleep while timed", blockLabel(size));
  }
}

// Economy with a streaming pitch and a static Realtime compute once per
// call, beside a plain loop that computes once and fills; Off and Bypass
// beside a plain fill. The static ones are kept awake (kAwakeBlockSize).
ZQ_BENCH_CASE("biquad economy LPF A") { biquadConstant(run, {kLpfA, 1, 1, true}); }
ZQ_BENCH_CASE("biquad static realtime LPF A") { biquadConstant(run, {kLpfA, 0, 1, false}); }
ZQ_BENCH_CASE("biquad off") { biquadConstant(run, {kOff, 0, 1, false}); }
ZQ_BENCH_CASE("biquad bypass") { biquadConstant(run, {kBypass, 0, 1, false}); }

// ---- the allpass ----

enum AllpassPin { kInput, kAllpassPitch, kAllpassRes, kOutput };
constexpr float kStaticPitch = 0.5f;
constexpr float kStaticRes = 0.5f;
float allpassInput(int clock) {
  static const AudioGenerator noise = noiseGenerator(0.5f, 3);
  return noise(clock);
}

struct AllpassRig {
  Library library{ALLPASS_FILTER_LIBRARY};
  Host host;
  Instance* m = nullptr;
  int size;

  AllpassRig(bool swept, int block) : size(block) {
    host.setBlockSize(size);
    host.setSampleRate(static_cast<float>(kRate));
    m = &host.addOpen(library, "allpass");
    m->setAudio(kInput, allpassInput);
    if (swept) {
      m->setAudio(kAllpassPitch, sweptPitch);
    } else {
      m->setAudio(kAllpassPitch, kStaticPitch);
    }
    m->setAudio(kAllpassRes, kStaticRes);
    m->announceInputs();
    m->sendStatus(kInput, PS_STREAMING);
    if (swept) m->sendStatus(kAllpassPitch, PS_STREAMING);
    host.run(2 * size);
  }
  void processBlock() {
    ModuleRecord* r = m->audioRecord();
    r->process_entry(r->object_ptr, 0, size);
  }
};

// The three tables as plain arrays from the same series as the module's.
struct PlainAllpass {
  std::vector<double> pitch_t, sine_t, q_t;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float cached_pitch = NAN, cached_res = NAN;

  PlainAllpass() : pitch_t(7002), sine_t(473), q_t(514) {
    using namespace dsp::table_math;
    for (int i = 0; i <= 7000; ++i) pitch_t[i] = std::fmin(440 * Exp2((i - 1000) * 0.002 - 5), 0.99 * kRate * 0.5);
    pitch_t[7001] = pitch_t[7000];
    for (int i = 0; i < 472; ++i) sine_t[i] = Sin(0.01 * i);
    sine_t[472] = Sin(4.71);
    for (int i = 0; i < 514; ++i) q_t[i] = Exp(0.05 * Exp(4.5 * (i < 513 ? i : 512) / 512)) - 0.6;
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
    f = f < kRate * 0.5 ? f : kRate * 0.5;
    q = q > 0.001 ? q : 0.001;
    const double t = f * (6.283185307179586 / kRate) * 100.0;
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
  void run(const float* in, const float* pitch, const float* res, float* out, int size) {
    for (int n = 0; n < size; ++n) {
      if (pitch[n] != cached_pitch || res[n] != cached_res) {
        cached_pitch = pitch[n];
        cached_res = res[n];
        coefficients(pitch[n], res[n]);
      }
      const double x = in[n];
      const double y = b2 * x2 + b1 * x1 + b0 * x - a1 * y1 - a2 * y2 + 1e-150;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      out[n] = static_cast<float>(y + 1e-37);
    }
  }
};

// The plain filter brought to where the rig's module stands after its
// 2 × size samples, and the rig's buffers copied.
struct PlainAllpassRun {
  PlainAllpass a;
  std::vector<float> in, pitch, res, out;
  PlainAllpassRun(const AllpassRig& rig, bool swept)
      : in(rig.m->audioBuffer(kInput)->begin(), rig.m->audioBuffer(kInput)->end()),
        pitch(rig.m->audioBuffer(kAllpassPitch)->begin(), rig.m->audioBuffer(kAllpassPitch)->end()),
        res(rig.m->audioBuffer(kAllpassRes)->begin(), rig.m->audioBuffer(kAllpassRes)->end()),
        out(in.size()) {
    const int n = 2 * rig.size;
    std::vector<float> hin(n), hpitch(n), hres(n, kStaticRes), hout(n);
    for (int c = 0; c < n; ++c) {
      hin[c] = allpassInput(c);
      hpitch[c] = swept ? sweptPitch(c) : kStaticPitch;
    }
    a.run(hin.data(), hpitch.data(), hres.data(), hout.data(), n);
  }
  void block() { a.run(in.data(), pitch.data(), res.data(), out.data(), static_cast<int>(out.size())); }
};

void allpass(bench::Run& run, bool swept) {
  for (int size : kSizes) {
    AllpassRig rig(swept, size);
    if (!rig.library.loaded()) return run.fail("library did not load", blockLabel(size));
    PlainAllpassRun plain(rig, swept);
    rig.processBlock();
    plain.block();
    if (!agree(rig.m->audioBuffer(kOutput)->data(), plain.out.data(), size)) {
      run.fail("differs from the plain loop", blockLabel(size));
      continue;
    }
    auto plain_block = [&] {
      plain.block();
      bench::keep(plain.out.data());
    };
    run.time(blockLabel(size), size, [&] { rig.processBlock(); }, throughEntry(plain_block));
  }
}

ZQ_BENCH_CASE("allpass static pitch") { allpass(run, false); }
ZQ_BENCH_CASE("allpass per-sample pitch") { allpass(run, true); }

}  // namespace
