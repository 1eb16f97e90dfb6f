#pragma once
// The choice lists of the MIDI modules, each built once at compile time as
// the exact text the host shows: channels, transposes, controller numbers,
// note names and velocities.

#include <array>
#include <cstddef>

#include "common/choice_list.h"

namespace midi_lists {

// Appends to a buffer, or only counts when there is none: one builder
// both measures a list and writes it.
struct ListWriter {
  char* out = nullptr;
  size_t length = 0;

  constexpr void put(char c) {
    if (out) out[length] = c;
    ++length;
  }
  constexpr void text(const char* s) {
    while (*s) put(*s++);
  }
  constexpr void number(int v) {
    if (v < 0) {
      put('-');
      v = -v;
    }
    const size_t digits = choice_list::digitCount(v);
    for (size_t d = digits; d-- > 0;) {
      int x = v;
      for (size_t i = 0; i < d; ++i) x /= 10;
      put(static_cast<char>('0' + x % 10));
    }
  }
  // An item: its label, and "=value" when given.
  constexpr void item(int label) {
    separate();
    number(label);
  }
  constexpr void valuedItem(int label, int value) {
    item(label);
    put('=');
    number(value);
  }
  constexpr void separate() {
    if (length > 0) put(',');
  }
  // Bare numbered items first..last, each taking the previous value plus one.
  constexpr void run(int first, int last) {
    for (int v = first; v <= last; ++v) item(v);
  }
};

// The NUL-terminated text of what Build writes; Build is a captureless
// lambda type taking a ListWriter&.
template <class Build>
constexpr auto buildList() {
  constexpr size_t n = [] {
    ListWriter w;
    Build{}(w);
    return w.length + 1;
  }();
  std::array<char, n> text{};
  ListWriter w{text.data(), 0};
  Build{}(w);
  text[w.length] = '\0';
  return text;
}

// "first=first" and the bare numbers after it up to last: a list whose
// values start somewhere other than 0 ("-48=-48,-47,...,48", "1=1,2,...,127").
template <int First, int Last>
constexpr auto valuedRunList() {
  return buildList<decltype([](ListWriter& w) {
    w.valuedItem(First, First);
    w.run(First + 1, Last);
  })>();
}

// MIDI channels "1" to "16" for the values 0..15.
inline constexpr auto kChannels = choice_list::numberList<1, 16>();

// "Off=-1" before the sixteen channels: a second channel that may be unused.
inline constexpr auto kChannelsOrOff = buildList<decltype([](ListWriter& w) {
  w.text("Off=-1");
  w.run(1, 16);
})>();

// A control-change number 0..127 or OFF (-1).
inline constexpr auto kControllerNumbers = buildList<decltype([](ListWriter& w) {
  w.text("OFF=-1,0=0");
  w.run(1, 127);
})>();

// Semitones of transpose, -48..48.
inline constexpr auto kTranspose48 = valuedRunList<-48, 48>();

// The note name of a MIDI note number with sharps, C-1 = 0 to G9 = 127.
constexpr void noteName(ListWriter& w, int note) {
  constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                      "F#", "G",  "G#", "A",  "A#", "B"};
  w.text(kNames[note % 12]);
  w.number(note / 12 - 1);
}

// "Off=-1", "C-1=0", then one bare name per semitone up to G9, so the
// value is the note number. With value_at_c0 the item C0 also states its
// value ("C0=12"), as one of the lists is written; the values are the same.
template <bool ValueAtC0>
constexpr auto noteListOf() {
  return buildList<decltype([](ListWriter& w) {
    w.text("Off=-1");
    for (int note = 0; note <= 127; ++note) {
      w.separate();
      noteName(w, note);
      if (note == 0 || (ValueAtC0 && note == 12)) {
        w.put('=');
        w.number(note);
      }
    }
  })>();
}

inline constexpr auto kNotes = noteListOf<false>();
inline constexpr auto kNotesValuedC0 = noteListOf<true>();

}  // namespace midi_lists
