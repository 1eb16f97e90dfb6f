#pragma once
// Reads back the items of a popup menu: from the headless recorder on
// Linux, from the real menu on Windows.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

struct MenuEntry {
  unsigned flags;  // only the checked and column-break bits
  uintptr_t id;
  std::string text;
  bool operator==(const MenuEntry&) const = default;
};

inline void PrintTo(const MenuEntry& e, std::ostream* os) {
  *os << "{flags 0x" << std::hex << e.flags << std::dec << ", id " << e.id << ", \"" << e.text
      << "\"}";
}

std::vector<MenuEntry> menuEntries(platform::MenuHandle menu);
