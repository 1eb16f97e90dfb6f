#pragma once
// Patterns and pattern files as bytes, for the unit tests.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pattern_arpeggiator/pattern.h"

namespace pattern_test {

using namespace pattern_arpeggiator;
using Bytes = std::vector<uint8_t>;

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes patternBytes(const uint8_t* pattern) { return Bytes(pattern, pattern + kPatternBytes); }

// A pattern whose every cell differs from its neighbours and from the default.
inline void fillDistinct(uint8_t* pattern, int seed) {
  for (int k = 0; k < kCellsPerPattern; ++k) {
    pattern[2 * k] = uint8_t(2 + (k * 7 + seed) % 100);
    pattern[2 * k + 1] = uint8_t(1 + (k * 5 + seed) % kGateCodeCount);
  }
  pattern[kPatternBytes] = 0;
}

inline Bytes withMagic(const char* magic, const Bytes& data) {
  Bytes out(magic, magic + kMagicBytes);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace pattern_test
