#pragma once
// The host's writes into a module's bound variables: each datatype at its
// own width, so a neighbouring member is never touched.

#include <cstddef>
#include <cstdint>
#include <string>

namespace testhost {

// Bytes the host writes for a datatype: 2 for a choice, 1 for a switch, 4
// for float, int and the two pointer kinds, 0 for MIDI (nothing bound).
int boundWidth(int datatype);

// Numeric pins keep their value as one 32-bit word: the int for choice,
// switch and int pins, the float's bits for float pins.
void writeBoundWord(int datatype, void* variable, int32_t word);
// Reads the variable back at its width (a choice sign-extended).
int32_t readBoundWord(int datatype, const void* variable);
// Text pins get the address of the host's text, audio pins of their buffer.
void writeBoundPointer(void* variable, const void* address);

// A description's default text as a value word ("5" on an audio pin is 5 V,
// so 0.5; a switch reads a number or true/on).
int32_t parseDefaultWord(int datatype, const std::string& text);

int32_t floatBits(float f);
float bitsFloat(int32_t word);
// Fills samples with a word's bits. Never through a float value: the x87
// return register would quiet a signalling-NaN pattern, and the audio pins
// of the sample link carry addresses in these bits.
void fillBits(float* samples, size_t count, int32_t word);

}  // namespace testhost
