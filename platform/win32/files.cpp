#include <windows.h>

#include "platform/platform.h"

namespace platform {

FileHandle fileOpen(const char* path, int mode) {
  if (!path) return kFileError;
  return static_cast<FileHandle>(_lopen(path, mode));
}

unsigned fileRead(FileHandle file, void* buffer, unsigned count) {
  return _lread(static_cast<HFILE>(file), buffer, count);
}

unsigned fileWrite(FileHandle file, const void* buffer, unsigned count) {
  return _lwrite(static_cast<HFILE>(file), static_cast<LPCCH>(buffer), count);
}

FileHandle fileCreate(const char* path, int attribute) {
  if (!path) return kFileError;
  return static_cast<FileHandle>(_lcreat(path, attribute));
}

FileHandle fileClose(FileHandle file) { return static_cast<FileHandle>(_lclose(static_cast<HFILE>(file))); }

uint64_t fileSize(FileHandle file) {
  // An _lopen handle is a kernel file handle, as HFILE has always been in Win32.
  LARGE_INTEGER size;
  if (file < 0 || !GetFileSizeEx(LongToHandle(file), &size) || size.QuadPart < 0) return kFileSizeUnknown;
  return static_cast<uint64_t>(size.QuadPart);
}

}  // namespace platform
