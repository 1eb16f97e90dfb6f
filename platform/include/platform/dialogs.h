#pragma once
// The common Open and Save dialogs (GetOpenFileNameA, GetSaveFileNameA).
// A request carries what the panels put into the Windows dialog record.

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// OPENFILENAME flags.
constexpr unsigned kOfnReadOnly = 0x1;
constexpr unsigned kOfnOverwritePrompt = 0x2;
constexpr unsigned kOfnHideReadOnly = 0x4;
constexpr unsigned kOfnNoChangeDir = 0x8;
constexpr unsigned kOfnPathMustExist = 0x800;
constexpr unsigned kOfnFileMustExist = 0x1000;
constexpr unsigned kOfnExplorer = 0x80000;

// CommDlgExtendedError after a dialog answered false without a cancel.
constexpr unsigned kDialogBufferTooSmall = 0x3003;  // FNERR_BUFFERTOOSMALL

struct FileDialogRequest {
  WindowHandle owner = 0;
  // Pairs of zero-terminated texts (label, pattern), ended by a second zero:
  // "Sample Files (*.wav)\0*.wav\0" as a literal gets its own final zero.
  const char* filter = nullptr;
  int filter_index = 1;  // 1 is the first pair; the dialog writes back the chosen one
  // In: the initial file name. Out: the chosen path, zero-terminated.
  char* file = nullptr;
  unsigned file_size = 0;  // characters the buffer holds, the terminator included
  const char* initial_dir = nullptr;
  const char* title = nullptr;
  unsigned flags = 0;
  const char* default_ext = nullptr;
};

// True when the user confirmed a file; false on a cancel or a failure.
PLATFORM_API bool getOpenFileName(FileDialogRequest& request);
PLATFORM_API bool getSaveFileName(FileDialogRequest& request);
// Why the last dialog answered false: 0 for a cancel.
PLATFORM_API unsigned commDlgExtendedError();

}  // namespace platform
