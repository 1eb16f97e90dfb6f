#pragma once
// The platform's file functions over one in-memory file, so that the fuzz
// target runs the reader on its input without touching the disk.

#include <cstddef>
#include <cstdint>

namespace memory_files {

constexpr char kInputPath[] = "fuzz-input.wav";

// The bytes that opening kInputPath reads; they must outlive the load.
void serve(const uint8_t* data, size_t size);
// Files opened and not yet closed.
int openCount();

}  // namespace memory_files
