// Fuzz target for the pattern and bank file readers. The first input byte
// picks the reader and the patterns it loads into; the rest is the file.
// Besides what the sanitizers catch, every load is checked against what the
// panel then sends: texts of exactly 768 valid codes, the file's own bytes
// where it reached, the old cells where it did not.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory_files.h"
#include "pattern_arpeggiator/pattern.h"
#include "platform/dialogs.h"

using namespace pattern_arpeggiator;

// The readers share their source with the writers and the dialogs; here
// nothing is ever written and no dialog opens.
namespace platform {
FileHandle fileCreate(const char*, int) { return kFileError; }
unsigned fileWrite(FileHandle, const void*, unsigned) { return kFileIoError; }
bool getOpenFileName(FileDialogRequest&) { return false; }
bool getSaveFileName(FileDialogRequest&) { return false; }
}  // namespace platform

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) broken(what);
}

uint8_t clamped(uint8_t byte, size_t at) {
  const bool velocity = at % 2 == 0;
  const uint8_t low = velocity ? kVelocityCodeEmpty : kGateCodeMin;
  const uint8_t high = velocity ? kVelocityCodeMax : kGateCodeCount;
  return byte < low ? low : byte > high ? high : byte;
}

void checkSet(const PatternSet& set) {
  for (int i = 0; i < kPatternCount; ++i) {
    check(std::strlen(set.text(i)) == kPatternBytes, "a text of exactly 768 characters");
    for (size_t b = 0; b < kPatternBytes; ++b)
      check(clamped(set.pattern(i)[b], b) == set.pattern(i)[b], "every code in range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  const uint8_t* file = data + 1;
  const size_t file_size = size - 1;
  const bool bank = pick & 1;
  const int displayed = (pick >> 1) & 7;

  PatternSet set;
  fillDefaultPatterns(set);
  if (pick & 0x10) {  // patterns that are not the default ones
    for (size_t b = 0; b < kPatternSetBytes; ++b) set.bytes[b] = uint8_t(2 + (b * 37 + pick) % 99);
    for (int i = 0; i < kPatternCount; ++i) set.pattern(i)[kPatternBytes] = 0;
  }
  const PatternSet before = set;

  memory_files::serve(file, file_size);
  const bool loaded = bank ? loadBankFile(memory_files::kInputPath, set)
                           : loadPatternFile(memory_files::kInputPath, set.pattern(displayed));
  check(memory_files::openCount() == 0, "the file is closed");
  checkSet(set);

  const size_t magic_match = bank ? kMagicBytes : 3;
  const bool magic_ok =
      file_size >= kMagicBytes && std::memcmp(file, bank ? kBankMagic : kPatternMagic, magic_match) == 0;
  check(loaded == magic_ok, "a load exactly when the magic matches");
  if (!loaded) {
    check(std::memcmp(set.bytes, before.bytes, sizeof set.bytes) == 0, "a refused file changes nothing");
    return 0;
  }
  const size_t reached = file_size - kMagicBytes;
  uint8_t* target = bank ? set.bytes : set.pattern(displayed);
  const uint8_t* old = bank ? before.bytes : before.pattern(displayed);
  const size_t span = bank ? kPatternSetBytes : kPatternBytes;
  for (size_t b = 0; b < span; ++b) {
    const size_t in_pattern = b % kPatternStride;
    if (in_pattern == kPatternBytes) {
      check(target[b] == 0, "terminators stay 0");
      continue;
    }
    const uint8_t expected = b < reached ? clamped(file[kMagicBytes + b], in_pattern) : old[b];
    check(target[b] == expected, "the file's bytes where it reached, the old cells elsewhere");
  }
  if (!bank)
    for (int i = 0; i < kPatternCount; ++i)
      if (i != displayed)
        check(std::memcmp(set.pattern(i), before.pattern(i), kPatternStride) == 0,
              "only the displayed pattern loads");
  return 0;
}
