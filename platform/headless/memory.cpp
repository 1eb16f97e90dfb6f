// Pages of a fresh block mapped in one call.
#include <sys/mman.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

// Populating keeps every byte, so the pages the block shares at its ends
// with other blocks may be populated too. A kernel without
// MADV_POPULATE_WRITE (before Linux 5.14) refuses, and the pages fault in
// as they are written.
void commitPages(void* block, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (!block || page_size <= 0) return;
  const auto page = static_cast<uintptr_t>(page_size);
  const auto start = reinterpret_cast<uintptr_t>(block);
  if (bytes == 0 || bytes > UINTPTR_MAX - start - page) return;
  const uintptr_t first = start & ~(page - 1);
  const uintptr_t end = (start + bytes + page - 1) & ~(page - 1);
  if (first < end) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace platform
