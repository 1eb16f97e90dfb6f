#pragma once
// Test controls of the headless file dialogs: the answers a test scripts,
// and what each dialog was asked with.

#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace platform::headless {

struct DialogRequest {
  std::string function;  // "GetOpenFileNameA" or "GetSaveFileNameA"
  WindowHandle owner;
  std::string filter;    // raw, with its embedded zeros, through the closing double zero
  std::vector<std::pair<std::string, std::string>> filters;  // (label, pattern) pairs
  int filter_index;
  unsigned file_size;
  std::string initial_file;  // the buffer's text when the dialog opened
  std::string initial_dir;
  std::string title;
  unsigned flags;
  std::string default_ext;
  bool confirmed;  // what the dialog answered
};

// Answers for the next dialogs, Open or Save, in order; none left is a cancel.
// A path that does not fit the caller's buffer fails as Windows does:
// false, kDialogBufferTooSmall, and the size needed in the buffer's first two
// bytes.
PLATFORM_API void scriptFileAnswer(const std::string& path);
PLATFORM_API void scriptCancel();
PLATFORM_API const std::vector<DialogRequest>& dialogRequests();

}  // namespace platform::headless
