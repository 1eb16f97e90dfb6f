#pragma once
// Texts for the wide-character calls (GdipDrawString): the standard
// multibyte-to-wide conversion from the system code page.

#include "platform/platform.h"

namespace platform {

// As MultiByteToWideChar(CP_ACP, 0, ...): length -1 converts up to and with
// the terminating zero; capacity 0 only answers the units needed. Returns
// the units written, or 0 when they do not fit (nothing is then promised
// about out).
PLATFORM_API int multiByteToWide(const char* text, int length, char16_t* out, int capacity);

}  // namespace platform
