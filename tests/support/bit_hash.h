#pragma once
// A checksum of raw bytes (FNV-1a), for tests that write out the one value
// both builds must give for the same output, bit for bit.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kBitHashStart = 2166136261u;

inline uint32_t bitHash(uint32_t hash, const void* data, size_t bytes) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 16777619u;
  return hash;
}
