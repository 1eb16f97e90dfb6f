// Windows' _lopen family over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

FileHandle fileOpen(const char* path, int mode) {
  if (!path) return kFileError;
  int flags = O_RDONLY;
  if ((mode & 3) == kOpenWrite) flags = O_WRONLY;
  if ((mode & 3) == kOpenReadWrite) flags = O_RDWR;
  const int fd = ::open(path, flags | O_CLOEXEC);
  return fd < 0 ? kFileError : fd;
}

unsigned fileRead(FileHandle file, void* buffer, unsigned count) {
  if (file < 0) return kFileIoError;
  unsigned done = 0;
  while (done < count) {
    const ssize_t n = ::read(file, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) return kFileIoError;
    if (n == 0) break;
    done += static_cast<unsigned>(n);
  }
  return done;
}

unsigned fileWrite(FileHandle file, const void* buffer, unsigned count) {
  if (file < 0) return kFileIoError;
  unsigned done = 0;
  while (done < count) {
    const ssize_t n = ::write(file, static_cast<const char*>(buffer) + done, count - done);
    if (n <= 0) return kFileIoError;
    done += static_cast<unsigned>(n);
  }
  return done;
}

FileHandle fileCreate(const char* path, int) {
  if (!path) return kFileError;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? kFileError : fd;
}

FileHandle fileClose(FileHandle file) {
  if (file < 0) return kFileError;
  return ::close(file) == 0 ? 0 : kFileError;
}

uint64_t fileSize(FileHandle file) {
  struct stat st;
  if (file < 0 || ::fstat(file, &st) != 0 || st.st_size < 0) return kFileSizeUnknown;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace platform
