// The conversion Windows does from its Western code page (1252), which
// matters only for bytes 0x80-0x9F: the rest map to themselves.
#include <cstring>

#include "platform/wide_text.h"

namespace platform {
namespace {

// Code 1252 bytes 0x80-0x9F; the five the code page leaves undefined map
// to themselves, as MultiByteToWideChar maps them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t widen(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte);
}

}  // namespace

int multiByteToWide(const char* text, int length, char16_t* out, int capacity) {
  if (!text || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !out)) return 0;
  const size_t count = length == -1 ? std::strlen(text) + 1 : size_t(length);
  if (capacity == 0) return int(count);
  if (count > size_t(capacity)) return 0;
  for (size_t i = 0; i < count; ++i) out[i] = widen(static_cast<unsigned char>(text[i]));
  return int(count);
}

}  // namespace platform
