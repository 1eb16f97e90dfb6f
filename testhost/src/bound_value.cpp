/*
 * Converts between the 32-bit words the host keeps for pins and the variables a module binds,
 * whose width depends on the datatype. Floats travel as their bits, so one int32_t carries every
 * numeric type. writeBoundWord and readBoundWord leave DT_STRING and DT_FSAMPLE alone;
 * writeBoundPointer stores an address instead. parseDefaultWord turns a description's default text
 * into the same kind of word.
 */
#include "testhost/bound_value.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host_interface/se_codes.h"

namespace testhost {
namespace {

// The loop stops at the first terminator, so the last comparison holds only when both texts end
// together: "on" does not match "one".
bool equalsNoCase(const char* a, const char* b) {
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

}  // namespace

// Copies the bits and converts nothing: 1.0f gives 0x3F800000.
int32_t floatBits(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

float bitsFloat(int32_t word) {
  float f;
  std::memcpy(&f, &word, sizeof f);
  return f;
}

void fillBits(float* samples, size_t count, int32_t word) {
  for (size_t k = 0; k < count; ++k) std::memcpy(&samples[k], &word, sizeof word);
}

int boundWidth(int datatype) {
  switch (datatype) {
    case DT_CHOICE:
      return 2;
    case DT_SWITCH:
      return 1;
    case DT_FVALUE:
    case DT_IVALUE:
    case DT_STRING:
    case DT_FSAMPLE:
      return 4;
    default:
      return 0;
  }
}

void writeBoundWord(int datatype, void* variable, int32_t word) {
  if (!variable) return;
  switch (datatype) {
    case DT_CHOICE: {
      // Keeps the low 16 bits, so 65537 is stored as 1. Writing the whole word would overrun the
      // two-byte variable.
      const int16_t v = static_cast<int16_t>(word);
      std::memcpy(variable, &v, sizeof v);
      break;
    }
    case DT_SWITCH: {
      const uint8_t v = word != 0 ? 1 : 0;
      std::memcpy(variable, &v, sizeof v);
      break;
    }
    case DT_FVALUE:
    case DT_IVALUE:
      std::memcpy(variable, &word, sizeof word);
      break;
    default:
      break;
  }
}

int32_t readBoundWord(int datatype, const void* variable) {
  if (!variable) return 0;
  switch (datatype) {
    case DT_CHOICE: {
      int16_t v;
      std::memcpy(&v, variable, sizeof v);
      // Widening keeps the sign: stored bits 0xFFFF read back as -1.
      return v;
    }
    case DT_SWITCH: {
      uint8_t v;
      std::memcpy(&v, variable, sizeof v);
      return v != 0 ? 1 : 0;
    }
    case DT_FVALUE:
    case DT_IVALUE: {
      int32_t v;
      std::memcpy(&v, variable, sizeof v);
      return v;
    }
    default:
      return 0;
  }
}

void writeBoundPointer(void* variable, const void* address) {
  if (variable) std::memcpy(variable, &address, sizeof address);
}

int32_t parseDefaultWord(int datatype, const std::string& text) {
  const char* s = text.c_str();
  switch (datatype) {
    case DT_FVALUE:
      return floatBits(std::strtof(s, nullptr));
    case DT_FSAMPLE:
      // Audio defaults are in volts; 1.0 stands for 10 V.
      return floatBits(std::strtof(s, nullptr) / 10.0f);
    case DT_SWITCH:
      // The words are tested first because strtol finds no digits in them and would give 0. Base 0
      // also accepts hex, so "0x10" is on; "false" has no digits and is off.
      if (equalsNoCase(s, "true") || equalsNoCase(s, "on")) return 1;
      return std::strtol(s, nullptr, 0) != 0 ? 1 : 0;
    case DT_CHOICE:
    case DT_IVALUE:
      // Takes the leading decimal number, and 0 when there is none.
      return static_cast<int32_t>(std::strtol(s, nullptr, 10));
    default:
      return 0;
  }
}

}  // namespace testhost
