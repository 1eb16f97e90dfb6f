#pragma once
// Contract checks: what the kit relies on the host for. A build with
// SE_CONTRACTS stops with the condition's text; other builds go on.

#ifdef SE_CONTRACTS
[[noreturn]] void seContractFailed(const char* condition);
#define SE_CHECK(condition) ((condition) ? (void)0 : seContractFailed(#condition))
// For a condition whose code differs from the text it is known by.
#define SE_CHECK_TEXT(condition, text) ((condition) ? (void)0 : seContractFailed(text))
#else
#define SE_CHECK(condition) ((void)0)
#define SE_CHECK_TEXT(condition, text) ((void)0)
#endif
