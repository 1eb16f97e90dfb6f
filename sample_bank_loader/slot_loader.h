#pragma once
#include "common/sample_bank_layout.h"

namespace sample_bank_loader {

// Loads the file a request names into its slot: 0 loaded, -1 failed. The
// request is the record claimant (the sender's request record) filled; the
// load takes over its claim on the busy flag, or the free flag when that
// claim was released meanwhile. Only one load runs at a time in the
// library: one refused because another claim or load holds the flag, or
// because a Reload let a queued request start while a load runs, answers
// -1 and touches nothing, so no buffer is freed while it is filled. A
// request naming no slot (withdrawn) does nothing.
int loadSlot(const sample_bank::LoadRequest& request, const void* claimant);

}  // namespace sample_bank_loader
