// The filter modules' demonstration: noise through filters whose
// coefficients the biquad coefficient generator computed (the host runs the
// section, as a filter engine would), noise through the allpass while its
// centre sweeps, and plots of the magnitude responses the generator's
// coefficients give. Writes WAV and PNG files into the folder it is given.
//
//   filter_demo <folder>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "testhost/generators.h"
#include "testhost/host.h"
#include "testhost/plot.h"
#include "testhost/wav_file.h"

namespace {

using namespace testhost;

constexpr float kRate = 44100.0f;
constexpr int kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

enum BiquadPin { kPitch, kRes, kGain, kFilterType, kQuality, kA0 = 6, kFrequencyMode = 12, kEngineOutput };
enum AllpassPin { kInput, kAllpassPitch, kAllpassRes, kOutput };

struct TypeChoice {
  const char* name;
  int value;  // in the Filter Type list
};
constexpr TypeChoice kLpfC{"LPF C", 4};
constexpr TypeChoice kLpfE{"LPF E", 6};
constexpr TypeChoice kHpfC{"HPF C", 9};
constexpr TypeChoice kBpfPeak{"BPF Peak", 13};
constexpr TypeChoice kNotch{"Notch", 14};
constexpr TypeChoice kParametric{"Parametric", 16};
constexpr TypeChoice kAllpass{"Allpass", 17};

struct Coefficients {
  double a0, a1, a2, b1, b2;
};

// One biquad section run by the host: y = a0·x + a1·x1 + a2·x2 − b1·y1 − b2·y2.
struct Section {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float step(const Coefficients& c, float in) {
    const double y = c.a0 * in + c.a1 * x1 + c.a2 * x2 - c.b1 * y1 - c.b2 * y2;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};

double magnitudeDb(const Coefficients& c, double hz) {
  const std::complex<double> z1 = std::polar(1.0, -2 * kPi * hz / kRate);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (c.a0 + c.a1 * z1 + c.a2 * z2) / (1.0 + c.b1 * z1 + c.b2 * z2);
  return 20 * std::log10(std::abs(h) + 1e-12);
}

// The level in dB over frequency, the power of the spectra of successive
// 16384-sample pieces averaged, so a noise input reads as a smooth curve.
PlotSeries averagedSpectrum(std::string name, const std::vector<float>& samples) {
  constexpr size_t kPiece = 16384;
  PlotSeries sum;
  int pieces = 0;
  for (size_t at = 0; at + kPiece <= samples.size(); at += kPiece, ++pieces) {
    const std::vector<float> piece(samples.begin() + at, samples.begin() + at + kPiece);
    PlotSeries s = spectrumSeries(name, piece, kRate, kPiece);
    if (pieces == 0) {
      sum = s;
      for (double& y : sum.y) y = 0.0;
    }
    for (size_t i = 0; i < s.y.size() && i < sum.y.size(); ++i) sum.y[i] += std::pow(10.0, s.y[i] / 10);
  }
  for (double& y : sum.y) y = 10 * std::log10(y / (pieces > 0 ? pieces : 1) + 1e-30);
  sum.name = std::move(name);
  return sum;
}

class Demo {
 public:
  explicit Demo(std::string folder) : folder_(std::move(folder)) {}

  bool run() {
    if (!biquad_.loaded() || !allpass_.loaded()) {
      std::fprintf(stderr, "filter_demo: %s %s\n", biquad_.error().c_str(), allpass_.error().c_str());
      return false;
    }
    bool ok = noiseSweep();
    ok = typesInTurn() && ok;
    ok = responsePlots() && ok;
    ok = allpassSweep() && ok;
    return ok;
  }

 private:
  // A coefficient generator in a host of its own, Oct mode.
  struct Generator {
    Host host;
    Instance* m;
    Generator(const Library& lib, TypeChoice type, int quality) {
      host.setSampleRate(kRate);
      host.setBlockSize(kBlock);
      m = &host.addOpen(lib, "biquad");
      m->setInt(kFilterType, type.value);
      m->setInt(kQuality, quality);
      m->setInt(kEngineOutput, 1);  // "No": every sample of the block carries them
    }
    Coefficients at(int k) const {
      return {m->audioBuffer(kA0)->at(k), m->audioBuffer(kA0 + 1)->at(k),
              m->audioBuffer(kA0 + 2)->at(k), m->audioBuffer(kA0 + 3)->at(k),
              m->audioBuffer(kA0 + 4)->at(k)};
    }
  };

  // Static inputs: one block, then the coefficients of its first sample.
  Coefficients staticCoefficients(TypeChoice type, float pitch, float res, float gain) {
    Generator g(biquad_, type, 0);
    g.m->setAudio(kPitch, pitch);
    g.m->setAudio(kRes, res);
    g.m->setAudio(kGain, gain);
    g.m->announceInputs();
    g.host.run(kBlock);
    return g.at(0);
  }

  // Noise through LPF C while Pitch rises from 2 V (55 Hz) to 9.5 V
  // (10 kHz) over six seconds in Realtime, Res 7.5 V.
  bool noiseSweep() {
    constexpr int kSeconds = 6;
    const int total = kSeconds * static_cast<int>(kRate);
    Generator g(biquad_, kLpfC, 0);
    g.m->setAudio(kPitch, [total](int c) { return 0.2f + 0.75f * static_cast<float>(c) / total; });
    g.m->setAudio(kRes, 0.75f);
    g.m->announceInputs();
    g.m->sendStatus(kPitch, PS_STREAMING);
    const AudioGenerator noise = noiseGenerator(0.15f, 11);
    Section section;
    WavAudio out;
    out.sample_rate = static_cast<int>(kRate);
    out.channels.resize(1);
    for (int start = 0; start < total; start += kBlock) {
      g.host.run(kBlock);
      for (int k = 0; k < kBlock; ++k) out.channels[0].push_back(section.step(g.at(k), noise(start + k)));
    }
    return save("biquad_lpf_c_sweep.wav", out);
  }

  // Two seconds each of noise through six types at 622 Hz (5.5 V), the
  // coefficients computed once per block in Economy.
  bool typesInTurn() {
    struct Part {
      TypeChoice type;
      float res, gain;
    } parts[] = {{kLpfC, 0.5f, 0.5f}, {kHpfC, 0.5f, 0.5f}, {kBpfPeak, 0.9f, 0.5f},
                 {kNotch, 0.3f, 0.5f}, {kParametric, 0.5f, 0.95f}, {kLpfE, 0.6f, 0.5f}};
    const AudioGenerator noise = noiseGenerator(0.25f, 12);
    WavAudio out;
    out.sample_rate = static_cast<int>(kRate);
    out.channels.resize(1);
    int clock = 0;
    std::vector<PlotSeries> spectra;
    for (const Part& p : parts) {
      Generator g(biquad_, p.type, 1);
      g.m->setAudio(kPitch, 0.55f);
      g.m->setAudio(kRes, p.res);
      g.m->setAudio(kGain, p.gain);
      g.m->announceInputs();
      Section section;
      std::vector<float> part;
      for (int n = 0; n < 2 * static_cast<int>(kRate); n += kBlock) {
        g.host.run(kBlock);
        for (int k = 0; k < kBlock; ++k) part.push_back(section.step(g.at(k), noise(clock++)));
      }
      spectra.push_back(averagedSpectrum(p.type.name, part));
      out.channels[0].insert(out.channels[0].end(), part.begin(), part.end());
    }
    bool ok = save("biquad_types.wav", out);
    return plot("biquad_noise_spectra.png",
                spectrumPlot("Noise through the generator's coefficients at 622 Hz (5.5 V)",
                             std::move(spectra))) && ok;
  }

  // Magnitude responses straight from the coefficients the module wrote.
  bool responsePlots() {
    std::vector<double> hz;
    for (double f = 20.0; f <= 20000.0; f *= 1.01) hz.push_back(f);
    auto series = [&](const std::string& name, const Coefficients& c) {
      PlotSeries s;
      s.name = name;
      s.x = hz;
      for (double f : hz) s.y.push_back(magnitudeDb(c, f));
      return s;
    };
    auto responsePlot = [&](std::string title, std::vector<PlotSeries> s) {
      Plot p;
      p.title = std::move(title);
      p.x = {"frequency (Hz)", true, 20.0, 20000.0};
      p.y = {"magnitude (dB)", false, -48.0, 30.0};
      p.series = std::move(s);
      return p;
    };
    // The octave axis puts 880 Hz at 6 V.
    const TypeChoice passes[] = {{"LPF A", 2}, kLpfC, kLpfE, {"HPF A", 7}, kHpfC, {"HPF E", 11}};
    std::vector<PlotSeries> lp_hp;
    for (TypeChoice t : passes) lp_hp.push_back(series(t.name, staticCoefficients(t, 0.6f, 0.4f, 0.5f)));
    bool ok = plot("biquad_responses_low_high.png",
                   responsePlot("Low- and highpasses at 880 Hz (6 V), Res 4 V", std::move(lp_hp)));
    const TypeChoice bands[] = {{"BPF", 12}, kBpfPeak, kNotch, {"Notch 2", 15}, kParametric};
    std::vector<PlotSeries> band;
    for (TypeChoice t : bands) band.push_back(series(t.name, staticCoefficients(t, 0.6f, 0.7f, 0.85f)));
    ok = plot("biquad_responses_band.png",
              responsePlot("Band types at 880 Hz (6 V), Res 7 V (Parametric: Gain 8.5 V)",
                           std::move(band))) && ok;
    std::vector<PlotSeries> resonance;
    for (float r : {0.0f, 0.3f, 0.6f, 0.9f, 1.0f}) {
      char name[32];
      std::snprintf(name, sizeof name, "LPF C, Res %.0f V", r * 10);
      resonance.push_back(series(name, staticCoefficients(kLpfC, 0.6f, r, 0.5f)));
    }
    ok = plot("biquad_lpf_c_resonance.png",
              responsePlot("LPF C at 880 Hz: |H| at the cutoff is Q = (0.9 + r)^4",
                           std::move(resonance))) && ok;
    std::vector<PlotSeries> gains;
    for (float g : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      char name[32];
      std::snprintf(name, sizeof name, "Parametric, Gain %.1f V", g * 10);
      gains.push_back(series(name, staticCoefficients(kParametric, 0.6f, 0.4f, g)));
    }
    return plot("biquad_parametric_gain.png",
                responsePlot("Parametric at 880 Hz, Res 4 V: 5 V is flat", std::move(gains))) && ok;
  }

  // Noise through the allpass while Pitch sweeps from 3 V to 9 V and back
  // over eight seconds, Res 7 V: the filtered noise alone, and half dry,
  // half filtered, where the sweep is heard as a moving notch.
  bool allpassSweep() {
    constexpr int kSeconds = 8;
    const int total = kSeconds * static_cast<int>(kRate);
    Host host;
    host.setSampleRate(kRate);
    host.setBlockSize(kBlock);
    host.setRecording(true);
    Instance& m = host.addOpen(allpass_, "allpass");
    const AudioGenerator noise = noiseGenerator(0.4f, 13);
    m.setAudio(kInput, noise);
    m.setAudio(kAllpassPitch, [total](int c) {
      const float t = static_cast<float>(c) / total;  // 0 to 1
      return 0.3f + 0.6f * (t < 0.5f ? 2 * t : 2 - 2 * t);
    });
    m.setAudio(kAllpassRes, 0.7f);
    m.announceInputs();
    m.sendStatus(kInput, PS_STREAMING);
    m.sendStatus(kAllpassPitch, PS_STREAMING);
    host.run(total);
    const std::vector<float>& wet = *m.recorded(kOutput);
    WavAudio filtered, mix;
    filtered.sample_rate = mix.sample_rate = static_cast<int>(kRate);
    filtered.channels = {wet};
    mix.channels.resize(1);
    for (size_t n = 0; n < wet.size(); ++n)
      mix.channels[0].push_back(0.5f * (noise(static_cast<int>(n)) + wet[n]));
    bool ok = save("allpass_noise_sweep.wav", filtered);
    ok = save("allpass_noise_sweep_mix.wav", mix) && ok;
    return allpassSpectra() && ok;
  }

  // Pitch held at 6 V (880 Hz): the output has the input's spectrum, and
  // their sum a notch where the allpass turns the phase over.
  bool allpassSpectra() {
    constexpr int kLength = 8 * 16384;
    Host host;
    host.setSampleRate(kRate);
    host.setBlockSize(kBlock);
    host.setRecording(true);
    Instance& m = host.addOpen(allpass_, "allpass");
    const AudioGenerator noise = noiseGenerator(0.4f, 14);
    m.setAudio(kInput, noise);
    m.setAudio(kAllpassPitch, 0.6f);
    m.setAudio(kAllpassRes, 0.7f);
    m.announceInputs();
    m.sendStatus(kInput, PS_STREAMING);
    host.run(kLength);
    const std::vector<float>& wet = *m.recorded(kOutput);
    std::vector<float> dry, mix;
    for (int n = 0; n < kLength; ++n) {
      dry.push_back(noise(n));
      mix.push_back(0.5f * (dry.back() + wet[static_cast<size_t>(n)]));
    }
    // The sum first, so the two equal spectra lie over it but for the notch.
    Plot p = spectrumPlot("Noise through the allpass at 6 V (880 Hz), Res 7 V",
                          {averagedSpectrum("half input, half output", mix),
                           averagedSpectrum("input", dry), averagedSpectrum("allpass output", wet)});
    p.y.min = -100.0;
    p.y.max = -20.0;
    return plot("allpass_spectra.png", p);
  }

  bool save(const std::string& name, const WavAudio& audio) {
    std::string error;
    if (!writeWav(folder_ + "/" + name, audio, WavSampleFormat::Pcm16, &error)) {
      std::fprintf(stderr, "filter_demo: %s: %s\n", name.c_str(), error.c_str());
      return false;
    }
    std::printf("demo: %s, %zu samples\n", name.c_str(), audio.frames());
    return true;
  }

  bool plot(const std::string& name, const Plot& p) {
    std::string error;
    if (!writePlot(folder_ + "/" + name, p, &error)) {
      std::fprintf(stderr, "filter_demo: %s: %s\n", name.c_str(), error.c_str());
      return false;
    }
    std::printf("demo: %s\n", name.c_str());
    return true;
  }

  std::string folder_;
  Library biquad_{BIQUAD_COEFFICIENTS_LIBRARY};
  Library allpass_{ALLPASS_FILTER_LIBRARY};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: filter_demo <folder>\n");
    return 2;
  }
  return Demo(argv[1]).run() ? 0 : 1;
}
