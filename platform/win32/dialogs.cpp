/*
 * Shows the Windows Open and Save dialogs: a request is copied into an OPENFILENAMEA, the dialog
 * runs on it, and the outcome goes back into the request.
 */
#include <windows.h>
#include <commdlg.h>

#include "platform/dialogs.h"

namespace platform {
namespace {

// The full record, the 88 bytes the panels have always passed.
static_assert(sizeof(OPENFILENAMEA) == 88);

OPENFILENAMEA record(const FileDialogRequest& r) {
  // Zeroed first, so the fields not set below, such as the hook, stay null.
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = reinterpret_cast<HWND>(r.owner);
  ofn.lpstrFilter = r.filter;
  ofn.nFilterIndex = r.filter_index;
  ofn.lpstrFile = r.file;
  ofn.nMaxFile = r.file_size;
  ofn.lpstrInitialDir = r.initial_dir;
  ofn.lpstrTitle = r.title;
  ofn.Flags = r.flags;
  ofn.lpstrDefExt = r.default_ext;
  return ofn;
}

template <typename Dialog>
bool show(FileDialogRequest& request, Dialog dialog) {
  OPENFILENAMEA ofn = record(request);
  const bool confirmed = dialog(&ofn) != 0;
  // The path needs no such copy, because lpstrFile is the caller's own buffer.
  request.filter_index = static_cast<int>(ofn.nFilterIndex);
  return confirmed;
}

}  // namespace

bool getOpenFileName(FileDialogRequest& request) { return show(request, GetOpenFileNameA); }
bool getSaveFileName(FileDialogRequest& request) { return show(request, GetSaveFileNameA); }
unsigned commDlgExtendedError() { return CommDlgExtendedError(); }

}  // namespace platform
