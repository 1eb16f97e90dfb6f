#pragma once
// Audio input generators: the sample at a sample clock. Each gives the same
// bits on both builds (no libm calls), so a demonstration's input is the
// same wherever it runs.

#include <cstdint>
#include <vector>

#include "testhost/pins.h"

namespace testhost {

// amplitude · sin(2π · hz · (clock − start) / rate).
AudioGenerator sineGenerator(double hz, float amplitude, float sample_rate, int start_clock = 0);
// Uniform in [−amplitude, amplitude), from the seed and the clock alone, so
// any block split gives the same samples.
AudioGenerator noiseGenerator(float amplitude, uint32_t seed = 1);
// amplitude at one clock, 0 elsewhere.
AudioGenerator impulseGenerator(int clock, float amplitude = 1.0f);
AudioGenerator constantGenerator(float value);
// The samples from start_clock on, 0 before and after.
AudioGenerator samplesGenerator(std::vector<float> samples, int start_clock = 0);

// sin(2π · cycles), from a polynomial in double arithmetic.
double sineOfCycles(double cycles);

}  // namespace testhost
