#pragma once
// The part of a host block a process function works on. The host calls a
// process function with the buffer index of its first sample and a count;
// every pin buffer is offset by the same start, so a function takes its
// inputs and outputs through one ProcessBlock and passes raw pointers on
// to the DSP units.

#include <emmintrin.h>

#include <cstddef>

namespace dsp {

struct ProcessBlock {
  int start;
  int count;

  // A pin buffer from this block's first sample on, or null when the host
  // gave none (an unconnected pin may have no buffer).
  const float* in(const float* buffer) const { return buffer ? buffer + start : nullptr; }
  float* out(float* buffer) const { return buffer ? buffer + start : nullptr; }
  size_t size() const { return count > 0 ? static_cast<size_t>(count) : 0; }
};

// value into out[0 .. count - 1], four samples a store, so a silent or held
// output costs what filling its buffer costs on either build: at -O2 the
// compiler would store one float at a time, and a fill of zeros would
// become a call to memset, which Wine's C library runs at half the speed of
// these stores.
inline void fillSamples(float* out, int count, float value) {
  __m128 four = _mm_set1_ps(value);
  __asm__("" : "+x"(four));  // the value is opaque here: no memset
  int j = 0;
  // Two stores a round: one a round leaves the loop's own steps the limit.
  for (; j + 8 <= count; j += 8) {
    _mm_storeu_ps(out + j, four);
    _mm_storeu_ps(out + j + 4, four);
  }
  if (j + 4 <= count) {
    _mm_storeu_ps(out + j, four);
    j += 4;
  }
  for (; j < count; ++j) _mm_store_ss(out + j, four);
}

// Sample i of an input, 0 when the host gave no buffer.
inline float sampleOr0(const float* in, size_t i) { return in ? in[i] : 0.0f; }

}  // namespace dsp
