#pragma once
// The unison oscillator's pins and waveform numbers as a host sees them,
// for the tests and the benchmark.

namespace osc_test {

enum Pin {
  kPitch = 0,
  kPitchRef = 1,
  kDriftDepth = 2,
  kDriftRate = 3,
  kUnison = 4,
  kDetune = 5,
  kStretch = 6,
  kSync = 7,
  kOut1 = 8,
  kWaveform1 = 15,
  kHarmonics1 = 22,
  kWaveQuality = 29,
  kFreqLimit = 30,
  kLimitSystem = 31,
  kPitchMode = 32,
  kPitchModAccuracy = 33,
  kSyncAccuracy = 34,
  kHold = 35,
  kActive = 36,
  kPulseWidth1 = 37,
  kPins = 44,
};

constexpr int kVoices = 7;

enum Waveform { kSine = 0, kSaw = 1, kSquare = 5, kOctava = 8, kPulseSaw = 11, kPulseCluster2 = 20 };

}  // namespace osc_test
