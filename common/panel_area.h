#pragma once
// What every painting panel keeps for as long as it lives: GDI+ started.
// (The area it asks for is part of its library's identity.)

#include <cstdint>

#include "platform/gdip.h"

// A member of the panel: started with it, shut down after its destructor
// has let go of everything it drew with.
class GdiplusSession {
 public:
  GdiplusSession() {
    const platform::GdiplusStartupInput input;
    platform::gdiplusStartup(&token_, &input, nullptr);
  }
  ~GdiplusSession() { platform::gdiplusShutdown(token_); }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

 private:
  uintptr_t token_ = 0;
};
