// Windows' _lopen family over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

bool isRegular(const struct stat& st) { return S_ISREG(st.st_mode); }

}  // namespace

// Only regular files: a FIFO would block the open (and then every read) on
// whichever thread loads, possibly the audio thread; a device or a folder is
// no sample. The path is looked at before the open so that no device is
// opened at all, and the open itself never waits; the descriptor is checked
// again in case the path changed in between.
FileHandle fileOpen(const char* path, int mode) {
  if (!path) return kFileError;
  struct stat st;
  if (::stat(path, &st) != 0 || !isRegular(st)) return kFileError;
  int flags = O_RDONLY;
  if ((mode & 3) == kOpenWrite) flags = O_WRONLY;
  if ((mode & 3) == kOpenReadWrite) flags = O_RDWR;
  const int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return kFileError;
  if (::fstat(fd, &st) != 0 || !isRegular(st)) {
    ::close(fd);
    return kFileError;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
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
