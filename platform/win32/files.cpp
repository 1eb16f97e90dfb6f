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

}  // namespace platform
