// Pages of a fresh block: nothing to do ahead of the writes.
#include "platform/platform.h"

namespace platform {

// Windows maps committed pages as they are first written and has no call
// that does it cheaper ahead of them; touching each page first costs as
// much as the faults it saves, and more once the block outgrows the cache.
// (A file read into pages not yet mapped is the exception: see fileRead.)
void commitPages(void*, size_t) {}

}  // namespace platform
