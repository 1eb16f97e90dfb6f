#pragma once
// Choice lists built at compile time, for pins whose items are a run of numbers.

#include <array>
#include <cstddef>

namespace choice_list {

constexpr size_t digitCount(int v) { return v < 10 ? 1 : 1 + digitCount(v / 10); }

constexpr size_t numberListLength(int first, int last) {
  size_t n = 0;
  for (int v = first; v <= last; ++v) n += digitCount(v) + 1;  // digits and a comma (or the NUL)
  return n;
}

// "first,first+1,...,last" as a NUL-terminated array; the items take the
// values 0, 1, ... as any list without explicit values.
template <int First, int Last>
constexpr auto numberList() {
  std::array<char, numberListLength(First, Last)> text{};
  size_t at = 0;
  for (int v = First; v <= Last; ++v) {
    const size_t digits = digitCount(v);
    for (size_t d = 0, x = static_cast<size_t>(v); d < digits; ++d, x /= 10)
      text[at + digits - 1 - d] = static_cast<char>('0' + x % 10);
    at += digits;
    text[at++] = v == Last ? '\0' : ',';
  }
  return text;
}

}  // namespace choice_list
