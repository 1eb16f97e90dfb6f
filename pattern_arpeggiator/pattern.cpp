#include "pattern.h"

#include <cstring>

#include "platform/dialogs.h"

namespace pattern_arpeggiator {

void fillDefaultPattern(uint8_t* pattern) {
  for (size_t i = 0; i < kPatternBytes; i += 2) {
    pattern[i] = kDefaultCell.velocity_code;
    pattern[i + 1] = kDefaultCell.gate_code;
  }
  pattern[kPatternBytes] = 0;
}

void fillDefaultPatterns(PatternSet& set) {
  for (int i = 0; i < kPatternCount; ++i) fillDefaultPattern(set.pattern(i));
}

void clampPattern(uint8_t* pattern) {
  // A velocity code above 101 would wrap past 127 into velocity 0, a
  // note-off; a gate code outside the table would read past it.
  for (size_t i = 0; i < kPatternBytes; i += 2) {
    uint8_t& velocity = pattern[i];
    uint8_t& gate = pattern[i + 1];
    if (velocity < kVelocityCodeEmpty) velocity = kVelocityCodeEmpty;
    if (velocity > kVelocityCodeMax) velocity = kVelocityCodeMax;
    if (gate < kGateCodeMin) gate = kGateCodeMin;
    if (gate > kGateCodeCount) gate = kGateCodeCount;
  }
  pattern[kPatternBytes] = 0;
}

bool isEmptyText(const char* text) { return !text || text[0] == '\0'; }

void decodePatternText(uint8_t* pattern, const char* text) {
  const size_t n = text ? strnlen(text, kPatternBytes) : 0;
  fillDefaultPattern(pattern);
  if (n) std::memcpy(pattern, text, n);
  clampPattern(pattern);
}

// ---- position message ----

int32_t noStepMessage(int pattern) {
  return static_cast<int32_t>((uint32_t(pattern) << 24) + 0xFFFFFFu);
}

int32_t stepMessage(int pattern, int step, int highlight) {
  // The step byte stays a byte whatever a stored Highlight holds.
  const uint32_t step_byte = uint32_t(step + highlight) & 0xFFu;
  return static_cast<int32_t>((step_byte << 16) + (uint32_t(pattern) << 24) + 0xFFFFu);
}

Position decodePosition(int32_t value) {
  if (value == kOpenedMessage) return {Position::kOpened, 0, -1, false};
  const uint32_t v = static_cast<uint32_t>(value);
  if ((v & 0xFFFFu) != 0xFFFFu) return {Position::kIgnored, 0, -1, false};
  const int step_byte = int((v >> 16) & 0xFF);
  const int pattern = int((v >> 24) & 0xFF);
  if (step_byte == kNoStepByte) return {Position::kPlaying, pattern, -1, false};
  return {Position::kPlaying, pattern, step_byte & 0x7F, (step_byte & 0x80) != 0};
}

// ---- files ----

namespace {

// Opens path, reads the magic and as much of the data as there is into
// data. Answers the data bytes read, or -1 when the file cannot be opened,
// is shorter than its magic, or its magic does not match.
long readAfterMagic(const char* path, const char* magic, size_t magic_match, uint8_t* data,
                    size_t size) {
  const platform::FileHandle file = platform::fileOpen(path, platform::kOpenRead);
  if (file == platform::kFileError) return -1;
  char head[kMagicBytes];
  long got = -1;
  if (platform::fileRead(file, head, kMagicBytes) == kMagicBytes &&
      std::memcmp(head, magic, magic_match) == 0) {
    const unsigned n = platform::fileRead(file, data, static_cast<unsigned>(size));
    got = n == platform::kFileIoError ? 0 : static_cast<long>(n);
  }
  platform::fileClose(file);
  return got;
}

bool writeWithMagic(const char* path, const char* magic, const uint8_t* data, size_t size) {
  const platform::FileHandle file = platform::fileCreate(path, 0);
  if (file == platform::kFileError) return false;
  platform::fileWrite(file, magic, kMagicBytes);
  platform::fileWrite(file, data, static_cast<unsigned>(size));
  platform::fileClose(file);
  return true;
}

}  // namespace

bool loadPatternFile(const char* path, uint8_t* pattern) {
  // Only "ZQa" is compared, so a bank's first pattern loads as well.
  uint8_t data[kPatternBytes];
  const long got = readAfterMagic(path, kPatternMagic, 3, data, sizeof data);
  if (got < 0) return false;
  std::memcpy(pattern, data, static_cast<size_t>(got));
  // A file's 0 bytes must not cut the text short when it is sent.
  clampPattern(pattern);
  return true;
}

bool loadBankFile(const char* path, PatternSet& set) {
  PatternSet data;
  const long got = readAfterMagic(path, kBankMagic, kMagicBytes, data.bytes, sizeof data.bytes);
  if (got < 0) return false;
  std::memcpy(set.bytes, data.bytes, static_cast<size_t>(got));
  for (int i = 0; i < kPatternCount; ++i) clampPattern(set.pattern(i));
  return true;
}

bool savePatternFile(const char* path, const uint8_t* pattern) {
  return writeWithMagic(path, kPatternMagic, pattern, kPatternBytes);
}

bool saveBankFile(const char* path, const PatternSet& set) {
  return writeWithMagic(path, kBankMagic, set.bytes, kPatternSetBytes);
}

// ---- file commands ----

namespace {

// Shared by all panels of all instances: one dialog's choice is where the
// next one starts. Only the GUI thread touches it.
char g_path[kPathBufferBytes] = {};
// The dialog may write 511 characters and its terminator.
constexpr unsigned kDialogPathChars = kPathBufferBytes - 1;

constexpr char kPatternFilter[] = "Pattern (*.Apt)\0*.Apt\0All (*.*)\0*.*\0";
constexpr char kBankFilter[] = "Pattern Bank (*.Apb)\0*.Apb\0All (*.*)\0*.*\0";

bool showDialog(bool save, bool bank, platform::WindowHandle owner) {
  platform::FileDialogRequest request;
  request.owner = owner;
  request.filter = bank ? kBankFilter : kPatternFilter;
  request.filter_index = 1;
  request.file = g_path;
  request.file_size = kDialogPathChars;
  request.flags = 0;
  const bool chosen = save ? platform::getSaveFileName(request)
                           : platform::getOpenFileName(request);
  g_path[kPathBufferBytes - 1] = '\0';
  return chosen;
}

// A chosen name without a '.' anywhere gets the extension. False when the
// extension does not fit the buffer.
bool completePath(const char* extension) {
  if (std::strchr(g_path, '.')) return true;
  const size_t length = std::strlen(g_path);
  const size_t extension_length = std::strlen(extension);
  if (length + extension_length + 1 > kPathBufferBytes) return false;
  std::memcpy(g_path + length, extension, extension_length + 1);
  return true;
}

}  // namespace

const char* patternPath() { return g_path; }

void setPatternPath(const char* path) {
  const size_t n = path ? strnlen(path, kPathBufferBytes - 1) : 0;
  std::memcpy(g_path, path, n);
  g_path[n] = '\0';
}

unsigned patternFileCommand(int command, platform::WindowHandle owner, PatternSet& set,
                            int displayed) {
  const bool save = command == kSavePattern || command == kSavePatternBank;
  const bool bank = command == kLoadPatternBank || command == kSavePatternBank;
  if (!save && command != kLoadPattern && command != kLoadPatternBank) return 0;
  if (displayed < 0 || displayed >= kPatternCount) displayed = 0;

  // The dialog opens on the last path without its extension (cut at the
  // first '.', a folder's included).
  if (char* dot = std::strchr(g_path, '.')) *dot = '\0';
  if (!showDialog(save, bank, owner)) return 0;
  if (!completePath(bank ? ".Apb" : ".Apt")) return 0;

  switch (command) {
    case kLoadPattern:
      return loadPatternFile(g_path, set.pattern(displayed)) ? 1u << displayed : 0;
    case kLoadPatternBank:
      return loadBankFile(g_path, set) ? (1u << kPatternCount) - 1 : 0;
    case kSavePattern:
      savePatternFile(g_path, set.pattern(displayed));
      return 0;
    default:
      saveBankFile(g_path, set);
      return 0;
  }
}

}  // namespace pattern_arpeggiator
