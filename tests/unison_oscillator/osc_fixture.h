#pragma once
// The unison oscillator in the test host: pin numbers, an instance set up
// and switched on, and a shared-block store that outlives each test's host,
// so the ten wavetable sets are built once per test process.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "osc_pins.h"
#include "testhost/host.h"

namespace osc_test {

using namespace testhost;

constexpr float kRate = 44100.0f;


// Blocks by name for the whole process: a test's host asks here instead of
// keeping its own, so the marker and sets stay filled from test to test.
inline std::optional<int> answerFromProcessBlocks(Instance&, const Request& r) {
  static SharedBlocks blocks;
  const SharedBlocks::Answer a = blocks.request(static_cast<const char*>(r.ptr), r.value);
  void* address = a.address;
  std::memcpy(intToAddress<void>(r.index), &address, sizeof address);
  return a.created ? 1 : 0;
}

class Oscillator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded()) << library.error();
    host.setSampleRate(kRate);
    host.setHandler(Side::Audio, HR_SHARED_BLOCK, &answerFromProcessBlocks);
  }

  // Opened, Active ON with this Unison count and every voice on this
  // waveform, every input reported once.
  Instance& activeOscillator(int unison, int waveform = kSine, const std::string& name = "osc") {
    Instance& m = host.addOpen(library, name);
    m.setInt(kUnison, unison);
    for (int v = 0; v < kVoices; ++v) m.setInt(kWaveform1 + v, waveform);
    m.setInt(kActive, 1);
    m.announceInputs();
    host.run(host.blockSize());
    m.clearOutputs();
    return m;
  }

  // Sets a pin and reports it, as a host does when a user moves a control.
  void set(Instance& m, int pin, int value) { m.setInt(pin, value); }
  void audio(Instance& m, int pin, float value, int status = PS_ONE_CHANGE) {
    m.setAudio(pin, value);
    m.sendStatus(pin, status);
  }

  std::vector<float> record(Instance& m, int pin, int samples) {
    m.setRecording(true);
    const size_t before = m.recorded(pin) ? m.recorded(pin)->size() : 0;
    host.run(samples);
    const std::vector<float>& all = *m.recorded(pin);
    return std::vector<float>(all.begin() + static_cast<long>(before), all.end());
  }

  Library library{UNISON_OSCILLATOR_LIBRARY};
  Host host;
};

// Frequency (Hz) from the upward zero crossings, interpolated.
inline double zeroCrossingHz(const std::vector<float>& x, double rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = (i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
      if (first < 0) first = t;
      else ++crossings;
      last = t;
    }
  }
  return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

inline bool allFinite(const std::vector<float>& x) {
  for (float v : x)
    if (!std::isfinite(v)) return false;
  return true;
}

inline float peak(const std::vector<float>& x) {
  float p = 0;
  for (float v : x) p = std::fmax(p, std::fabs(v));
  return p;
}

}  // namespace osc_test
