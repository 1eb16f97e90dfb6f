/*
 * Makes AudioGenerator functions that compute a sample from its clock alone. They keep no running
 * state, so the result is the same however the clocks are split into blocks, repeated or
 * reordered. The sine uses its own series instead of the library's sin: sineOfCycles folds the
 * phase into an eighth of a cycle, where a few terms suffice.
 */
#include "testhost/generators.h"

#include <cmath>
#include <memory>

#include "testhost/clock.h"

namespace testhost {
namespace {

constexpr double kPi = 3.14159265358979323846;

// sin(x) for |x| <= π/4, Taylor terms to x^17 (error below 1e-17).
double sinSmall(double x) {
  const double x2 = x * x;
  double term = x, sum = x;
  for (int k = 1; k <= 8; ++k) {
    // Each term comes from the one before: k = 1 turns x into -x^3/6.
    term *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
    sum += term;
  }
  return sum;
}

// The same scheme for cosine, starting at 1, with k = 1 giving -x^2/2. It also relies on |x| <=
// π/4.
double cosSmall(double x) {
  const double x2 = x * x;
  double term = 1.0, sum = 1.0;
  for (int k = 1; k <= 8; ++k) {
    term *= -x2 / ((2.0 * k - 1.0) * (2.0 * k));
    sum += term;
  }
  return sum;
}

// A 32-bit mix of the seed and clock (the finaliser of splitmix32).
uint32_t mix(uint32_t seed, uint32_t clock) {
  uint32_t z = seed * 0x9E3779B9u + clock * 0x85EBCA6Bu + 0x6A09E667u;
  z = (z ^ (z >> 16)) * 0x21F0AAADu;
  z = (z ^ (z >> 15)) * 0x735A2D97u;
  return z ^ (z >> 15);
}

}  // namespace

// Example: 0.3 cycles is 2.4 eighths, so octant 2 with 0.4 of an eighth left, and cosSmall(0.314)
// gives 0.951. Negative phases work too: -0.25 becomes 0.75, octant 6, and gives -1.
double sineOfCycles(double cycles) {
  double f = cycles - std::floor(cycles);  // [0, 1)
  // Eighths of a cycle: quadrant and the part within it.
  const double eighths = f * 8.0;
  // A tiny negative phase can round f up to 1.0; the mask then turns octant 8 into 0.
  const int octant = static_cast<int>(eighths) & 7;
  const double within = (eighths - static_cast<int>(eighths)) * (kPi / 4.0);
  switch (octant) {
    case 0: return sinSmall(within);
    case 1: return cosSmall(kPi / 4.0 - within);
    case 2: return cosSmall(within);
    case 3: return sinSmall(kPi / 4.0 - within);
    case 4: return -sinSmall(within);
    case 5: return -cosSmall(kPi / 4.0 - within);
    case 6: return -cosSmall(within);
    default: return -sinSmall(kPi / 4.0 - within);
  }
}

AudioGenerator sineGenerator(double hz, float amplitude, float sample_rate, int start_clock) {
  // A rate of zero, below zero or NaN falls back to 44100.
  const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
  return [=](int clock) {
    // The phase from the whole sample count, never a running sum.
    const double n = static_cast<double>(clockDistance(start_clock, clock));
    const double cycles = n * hz / rate;
    return static_cast<float>(amplitude * sineOfCycles(cycles));
  };
}

AudioGenerator noiseGenerator(float amplitude, uint32_t seed) {
  return [=](int clock) {
    const uint32_t bits = mix(seed, static_cast<uint32_t>(clock)) >> 8;  // 24 bits
    // 0 maps to -1, 8388608 to 0, and the largest value, 16777215, to just under 1.
    const double unit = static_cast<double>(bits) / 8388608.0 - 1.0;      // [-1, 1)
    return static_cast<float>(unit * amplitude);
  };
}

AudioGenerator impulseGenerator(int at, float amplitude) {
  return [=](int clock) { return clock == at ? amplitude : 0.0f; };
}

AudioGenerator constantGenerator(float value) {
  return [=](int) { return value; };
}

AudioGenerator samplesGenerator(std::vector<float> samples, int start_clock) {
  // Copies of the generator share this one array instead of duplicating the samples.
  auto data = std::make_shared<const std::vector<float>>(std::move(samples));
  return [data, start_clock](int clock) {
    const int32_t k = clockDistance(start_clock, clock);
    // Silence before the start and after the last sample; the sign is tested before the cast,
    // which would make a negative k huge.
    return k >= 0 && static_cast<size_t>(k) < data->size() ? (*data)[static_cast<size_t>(k)] : 0.0f;
  };
}

}  // namespace testhost
