#include "menu_builder.h"

#include <string>

void appendMenuItems(platform::MenuHandle menu, int first_id, int checked_id, const char* list,
                     int column_length) {
  // Bytes are read unsigned so that accented names above 0x7F are not taken
  // for control characters; the list itself is never written.
  const auto* p = reinterpret_cast<const unsigned char*>(list ? list : "");
  int id = first_id;
  int column = -1;
  for (;;) {
    while (*p >= 1 && *p <= 32) ++p;
    const unsigned char* end = p;
    while (*end && *end != ',') ++end;
    const bool by_comma = *end == ',';
    unsigned flags = id == checked_id ? platform::kMenuChecked : platform::kMenuString;
    if (by_comma && ++column == column_length) {
      column = 0;
      flags |= platform::kMenuBarBreak;
    }
    const std::string text(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
    platform::appendMenu(menu, flags, static_cast<uintptr_t>(id), text.c_str());
    ++id;
    if (!by_comma) break;
    p = end + 1;
  }
}
