#pragma once
// Memory at an address of the test's choosing, for a block whose address
// must carry a particular bit pattern (a signalling NaN, say); none when
// the system already has something there.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

class FixedMemory {
 public:
  FixedMemory(uintptr_t address, size_t bytes) : bytes_(bytes) {
    void* want = reinterpret_cast<void*>(address);
#ifdef _WIN32
    at_ = VirtualAlloc(want, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* p = mmap(want, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    at_ = p == MAP_FAILED ? nullptr : p;
#endif
    // An older system may take the address as a hint only.
    if (at_ && at_ != want) release();
  }
  ~FixedMemory() { release(); }
  FixedMemory(const FixedMemory&) = delete;
  FixedMemory& operator=(const FixedMemory&) = delete;

  // Zero-filled, or null.
  void* get() const { return at_; }

 private:
  void release() {
    if (!at_) return;
#ifdef _WIN32
    VirtualFree(at_, 0, MEM_RELEASE);
#else
    munmap(at_, bytes_);
#endif
    at_ = nullptr;
  }
  void* at_ = nullptr;
  size_t bytes_;
};
