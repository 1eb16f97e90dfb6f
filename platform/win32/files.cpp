#include <windows.h>

#include "platform/platform.h"

namespace platform {

// Only files on disk, as _lopen opens them (shared for reading and writing):
// a pipe, a console or a serial port named as a sample would block the
// reads of whichever thread loads, possibly the audio thread, and a folder
// is no sample. Folders are refused by their attributes before anything is
// opened; the handle's type is checked after.
FileHandle fileOpen(const char* path, int mode) {
  if (!path) return kFileError;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return kFileError;
  DWORD access = GENERIC_READ;
  if ((mode & 3) == kOpenWrite) access = GENERIC_WRITE;
  if ((mode & 3) == kOpenReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  const HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kFileError;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return kFileError;
  }
  // An _lopen handle is a kernel file handle, as HFILE has always been in Win32.
  return static_cast<FileHandle>(HandleToLong(file));
}

namespace {

// Under Wine a read into pages not yet mapped costs about twice what
// mapping them first does (a sample buffer read into in place, piece by
// piece). One byte of each page of the destination is written back as it
// is first; a page already mapped costs just that. The destination is the
// caller's alone while it reads, so a plain write keeps every byte, and the
// busy flags stay the library's only atomic operations.
void touchByte(unsigned char* byte) {
  volatile unsigned char* const b = byte;
  *b = *b;
}

void mapPages(void* buffer, unsigned count) {
  constexpr uintptr_t kPage = 4096;  // the smallest page; a larger one is touched more than once
  auto* const bytes = static_cast<unsigned char*>(buffer);
  const uintptr_t offset = reinterpret_cast<uintptr_t>(buffer) & (kPage - 1);
  touchByte(bytes);
  for (uintptr_t i = kPage - offset; i < count; i += kPage) touchByte(bytes + i);
}

}  // namespace

unsigned fileRead(FileHandle file, void* buffer, unsigned count) {
  if (buffer && count > 0) mapPages(buffer, count);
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
