/*
 * Converts text from the system's ANSI code page to UTF-16 in a buffer the caller owns.
 */
#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

int multiByteToWide(const char* text, int length, char16_t* out, int capacity) {
  static_assert(sizeof(char16_t) == sizeof(WCHAR));
  return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<WCHAR*>(out), capacity);
}

}  // namespace platform
