#pragma once
// A slowly changing output: the value is written into the output buffer
// for at least hold samples after each change (usually the block size, so
// that the whole host buffer holds it), then the output may sleep. The
// module announces a change with pin status 1 when Set answers true.
//
// The pattern of every unit in dsp/: Init() before use, Render() on raw
// buffers of size samples, state in a few trailing-underscore members, no
// allocation, nothing virtual.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dsp {

class HeldValue {
 public:
  void Init(int32_t hold_samples) {
    hold_ = hold_samples > 0 ? hold_samples : 0;
    value_ = 0.0f;
    countdown_ = hold_;
  }

  // True when value differs from the one held, bit for bit (so -0.0 and
  // a NaN payload count as changes); the hold starts again then.
  bool Set(float value) {
    if (std::memcmp(&value, &value_, sizeof value) == 0) return false;
    value_ = value;
    countdown_ = hold_;
    return true;
  }

  // Writes the held value; out may be null (an output nobody reads).
  void Render(float* out, size_t size) {
    if (out)
      for (size_t i = 0; i < size; ++i) out[i] = value_;
    const int64_t left = static_cast<int64_t>(countdown_) - static_cast<int64_t>(size);
    countdown_ = left > 0 ? static_cast<int32_t>(left) : 0;
  }

  // Written long enough: nothing changes until the next Set.
  bool settled() const { return countdown_ == 0; }
  float value() const { return value_; }

 private:
  float value_ = 0.0f;
  int32_t hold_ = 0;
  int32_t countdown_ = 0;
};

}  // namespace dsp
