#pragma once
#include "common/sample_bank_layout.h"

namespace sample_bank_loader {

// Loads the file a request names into its slot: 0 loaded, -1 failed. Only
// one load runs at a time in the library; a second one, which a Reload
// could let start while a Background request is still queued, is refused
// with -1 and touches nothing, so no buffer is freed while it is filled.
int loadSlot(sample_bank::LoadRequest* request);

}  // namespace sample_bank_loader
