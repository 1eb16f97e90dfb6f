/*
 * Prints the failed condition and aborts, in builds that define SE_CONTRACTS.
 */
#include "se_contract.h"

#ifdef SE_CONTRACTS
#include <cstdio>
#include <cstdlib>

void seContractFailed(const char* condition) {
  std::fprintf(stderr, "contract failed: %s\n", condition);
  std::fflush(stderr);
  std::abort();
}
#endif
