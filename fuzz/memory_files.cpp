/*
 * Answers the platform file calls from one buffer in memory, so a reader under test needs no disk.
 * The buffer is borrowed, so it must outlive the reads. Every open rewinds the single shared
 * position, and the open count lets a target check that each open was closed.
 */
#include "memory_files.h"

#include <cstring>

#include "platform/platform.h"

namespace memory_files {
namespace {

constexpr platform::FileHandle kHandle = 3;
const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_position = 0;
int g_open = 0;

}  // namespace

void serve(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  g_position = 0;
}

int openCount() { return g_open; }

}  // namespace memory_files

namespace platform {

using namespace memory_files;

FileHandle fileOpen(const char* path, int) {
  if (!path || std::strcmp(path, kInputPath) != 0) return kFileError;
  g_position = 0;
  ++g_open;
  return kHandle;
}

unsigned fileRead(FileHandle file, void* buffer, unsigned count) {
  if (file != kHandle) return kFileIoError;
  const size_t left = g_size - g_position;
  // A read past the end is cut short: with 10 bytes left, a request for 16 returns 10 and the next
  // one 0.
  const size_t n = count < left ? count : left;
  if (n) std::memcpy(buffer, g_data + g_position, n);
  g_position += n;
  return static_cast<unsigned>(n);
}

uint64_t fileSize(FileHandle file) { return file == kHandle ? g_size : kFileSizeUnknown; }

FileHandle fileClose(FileHandle file) {
  if (file != kHandle) return kFileError;
  --g_open;
  return 0;
}

// A fuzz run's buffers are small and short-lived: their pages map as they
// are written.
void commitPages(void*, size_t) {}

}  // namespace platform
