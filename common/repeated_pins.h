#pragma once
// Rows of pins that repeat with a number in their labels ("1: Time (Beats)"
// ... "8: Time (Beats)", "Note 1" ... "Note 12"), bound to the elements of
// one member array.

#include <array>
#include <cstddef>
#include <utility>

#include "common/pin_table.h"

namespace repeated_pins {

constexpr size_t kLabelBytes = 40;

struct Label {
  char text[kLabelBytes] = {};
};

// The pattern with its '#' replaced by the row number (1 and up).
constexpr Label numbered(const char* pattern, int number) {
  Label label;
  size_t at = 0;
  for (const char* c = pattern; *c && at + 3 < kLabelBytes; ++c) {
    if (*c != '#') {
      label.text[at++] = *c;
      continue;
    }
    if (number >= 10) label.text[at++] = static_cast<char>('0' + number / 10);
    label.text[at++] = static_cast<char>('0' + number % 10);
  }
  return label;
}

// Labels 1..N of one pattern; the texts live as long as the array.
template <size_t N>
constexpr std::array<Label, N> numberedLabels(const char* pattern) {
  std::array<Label, N> labels{};
  for (size_t i = 0; i < N; ++i) labels[i] = numbered(pattern, static_cast<int>(i + 1));
  return labels;
}

// The bound-member accessor for element I of a member array, as the pin
// tables take it: element<&Module::inputs_, 3>.
template <auto Array, size_t I>
struct ElementOf;
template <class C, class T, size_t N, T (C::*Array)[N], size_t I>
struct ElementOf<Array, I> {
  static_assert(I < N);
  static void* address(C& module) { return &(module.*Array)[I]; }
};
template <auto Array, size_t I>
constexpr auto element = &ElementOf<Array, I>::address;

// element<Array, 0> ... element<Array, N-1> as one table, for a loop
// that builds the rows.
template <class M, auto Array, size_t... I>
constexpr std::array<void* (*)(M&), sizeof...(I)> elementsOf(std::index_sequence<I...>) {
  return {element<Array, I>...};
}
template <class M, auto Array, size_t N>
constexpr auto elements() {
  return elementsOf<M, Array>(std::make_index_sequence<N>());
}

// A pin table built by a constexpr function, rows filled in a loop;
// describePin takes its rows.
template <class Row, size_t N>
struct PinRows {
  Row rows[N];
};

template <class M, size_t N>
bool describePin(const PinRows<PinSpec<M>, N>& table, M& module, int index, SEPinProperties* p) {
  return ::describePin(table.rows, module, index, p);
}

}  // namespace repeated_pins
