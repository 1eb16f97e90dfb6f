// A 32-bit top-down DIB section in a memory DC. Saving wraps the DIB's own
// rows in a GDI+ bitmap rather than handing GDI+ the HBITMAP, which it must
// not be given while the bitmap is selected into a DC.
#include <cstring>
#include <string>

#include "gdiplus_imports.h"
#include "platform/surface.h"

namespace platform {
namespace {

constexpr INT kPixelFormat32bppRGB = 0x00022009;
// The PNG encoder of GDI+.
constexpr CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

std::wstring widePath(const char* path) {
  const int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (units <= 0) return {};
  std::wstring out(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, out.data(), units);
  out.resize(static_cast<size_t>(units - 1));
  return out;
}

}  // namespace

bool surfaceCreate(Surface& surface, int width, int height) {
  surface = Surface{};
  if (width <= 0 || height <= 0) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows run top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return false;
  }
  std::memset(bits, 0, size_t(width) * size_t(height) * 4);
  surface.dc = dc;
  surface.width = width;
  surface.height = height;
  surface.bitmap = bitmap;
  surface.previous_bitmap = SelectObject(dc, bitmap);
  surface.pixels = static_cast<uint32_t*>(bits);
  return true;
}

uint32_t surfacePixel(const Surface& surface, int x, int y) {
  if (!surface.pixels || x < 0 || y < 0 || x >= surface.width || y >= surface.height) return 0;
  GdiFlush();  // GDI may still hold drawing it has not written into the bits
  return surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)] & 0x00FFFFFFu;
}

bool surfaceSavePng(const Surface& surface, const char* path) {
  if (!surface.pixels || !path) return false;
  const std::wstring wide = widePath(path);
  if (wide.empty()) return false;
  GdiFlush();
  const struct {
    UINT32 version = 1;
    void* callback = nullptr;
    BOOL suppress_thread = FALSE;
    BOOL suppress_codecs = FALSE;
  } input;
  ULONG_PTR token = 0;
  if (GdiplusStartup(&token, &input, nullptr) != 0) return false;
  void* image = nullptr;
  bool saved = false;
  if (GdipCreateBitmapFromScan0(surface.width, surface.height, surface.width * 4, kPixelFormat32bppRGB,
                                reinterpret_cast<BYTE*>(surface.pixels), &image) == 0) {
    saved = GdipSaveImageToFile(image, wide.c_str(), &kPngEncoder, nullptr) == 0;
    GdipDisposeImage(image);
  }
  GdiplusShutdown(token);
  return saved;
}

void surfaceDestroy(Surface& surface) {
  if (surface.dc) {
    SelectObject(static_cast<HDC>(surface.dc), static_cast<HGDIOBJ>(surface.previous_bitmap));
    DeleteDC(static_cast<HDC>(surface.dc));
  }
  if (surface.bitmap) DeleteObject(static_cast<HGDIOBJ>(surface.bitmap));
  surface = Surface{};
}

}  // namespace platform
