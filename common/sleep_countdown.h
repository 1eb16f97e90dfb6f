#pragma once
// The samples a module still writes before it may sleep, counted down by
// each process call.

#include <cstdint>

// The count after `count` more samples. It never falls below -1: a host
// that keeps calling a module that asked to sleep would otherwise run it
// past the int's range after 2^31 samples, and the module would stop
// asking.
constexpr int32_t countDown(int32_t left, int32_t count) {
  const int64_t next = static_cast<int64_t>(left) - count;
  return next < -1 ? -1 : static_cast<int32_t>(next);
}
