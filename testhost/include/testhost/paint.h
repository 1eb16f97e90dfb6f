#pragma once
// Paints a panel into a memory bitmap of its window's size. On Windows the
// panel draws with the real GDI and GDI+ and the picture can be saved as a
// PNG; headless, the drawing is recorded (platform/headless_draw.h).

#include <string>

namespace testhost {

class Instance;

// GC_DRAW into a fresh surface; with a path, the PNG is written there.
// False, with the reason in error, when no picture could be made or saved.
bool paintPanel(Instance& instance, const std::string& png_path, std::string* error);

}  // namespace testhost
