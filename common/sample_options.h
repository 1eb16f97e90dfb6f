#pragma once
// Load options as the pins give them. A patch may hold any value in a
// choice pin; these turn every value into one the reader can use, so that
// no value reaches a division or indexes past a table.

#include <cstdint>

namespace sample_bank {

constexpr int kNormaliseChoices = 6;  // "OFF,0 dB,-6 dB,-12 dB,-18 dB,-24 dB"
constexpr int kMaxSamplesLast = 254;  // "Max_Samples Used" lists 1 to 255 as values 0 to 254

// The LoFi choice values are the decimation factors; any other value is OFF.
constexpr int32_t lofiFactor(int32_t choice) {
  return choice == 2 || choice == 4 || choice == 8 || choice == 16 ? choice : 1;
}

// Linear normalise level of a Normalise choice; 0 (OFF) outside the list.
constexpr float normaliseLevel(int32_t choice) {
  constexpr float kLevels[kNormaliseChoices] = {0.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f};
  return choice >= 0 && choice < kNormaliseChoices ? kLevels[choice] : 0.0f;
}

// Index of the last listed slot, kept inside the bank.
constexpr int32_t maxSamplesIndex(int32_t choice) {
  return choice < 0 ? 0 : choice > kMaxSamplesLast ? kMaxSamplesLast : choice;
}

}  // namespace sample_bank
