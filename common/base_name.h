#pragma once
// The name a panel shows for a path: the part after its last backslash, up
// to the first dot of that part. The scan runs backwards from the end and
// never past `length`, so a path without a NUL stays inside its entry.

#include <cstddef>

struct BaseName {
  size_t start;   // first character after the last backslash, or 0
  size_t length;  // up to the first dot after start, or to the end
};

// examine_first: whether the character at position 0 may be the backslash
// or the dot (the slot list leaves position 0 alone).
inline BaseName findBaseName(const char* text, size_t length, bool examine_first) {
  const size_t stop = examine_first ? 0 : 1;
  size_t start = 0;
  size_t end = length;
  for (size_t p = length; p > stop; --p) {
    const char c = text[p - 1];
    if (c == '\\') {
      start = p;
      break;
    }
    if (c == '.') end = p - 1;
  }
  return {start, end - start};
}

// Length of text up to its NUL, at most max.
inline size_t boundedLength(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}
