/*
 * Declares the flat C entry points through which GDI+ is started, drawn with and shut down.
 * Objects come back through void** out-parameters and are given up by the Delete or Dispose call
 * of their own kind, while the int results are GDI+ status codes, 0 meaning success.
 * GdiplusStartup has to succeed before the other calls are made, and the objects must be gone
 * before GdiplusShutdown.
 */
#pragma once
// The flat GDI+ functions we call, declared as gdiplus.dll exports them
// (stdcall, so the import library checks each argument size at link time).
// Object pointers stay void*: the layer's handles are void* as well.
#include <windows.h>

extern "C" {

// The token written here is what GdiplusShutdown takes, so it is kept for as long as GDI+ is in
// use. output may be null unless the input suppresses the background thread.
int WINAPI GdiplusStartup(ULONG_PTR* token, const void* input, void* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);

int WINAPI GdipCreateFromHDC(HDC dc, void** graphics);
int WINAPI GdipDeleteGraphics(void* graphics);
int WINAPI GdipSetSmoothingMode(void* graphics, int mode);
int WINAPI GdipSetPixelOffsetMode(void* graphics, int mode);
int WINAPI GdipSetInterpolationMode(void* graphics, int mode);

int WINAPI GdipCreateSolidFill(UINT32 argb, void** brush);
int WINAPI GdipCreateLineBrushI(const POINT* from, const POINT* to, UINT32 from_argb, UINT32 to_argb,
                                int wrap, void** brush);
int WINAPI GdipSetLineWrapMode(void* brush, int wrap);
int WINAPI GdipDeleteBrush(void* brush);
int WINAPI GdipCreatePen1(UINT32 argb, float width, int unit, void** pen);
int WINAPI GdipDeletePen(void* pen);

int WINAPI GdipDrawLineI(void* graphics, void* pen, INT x1, INT y1, INT x2, INT y2);
int WINAPI GdipDrawCurve2I(void* graphics, void* pen, const POINT* points, INT count, float tension);
int WINAPI GdipDrawRectangleI(void* graphics, void* pen, INT x, INT y, INT width, INT height);
int WINAPI GdipFillRectangleI(void* graphics, void* brush, INT x, INT y, INT width, INT height);
int WINAPI GdipFillPolygonI(void* graphics, void* brush, const POINT* points, INT count, int fill);

int WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, void* collection, void** family);
int WINAPI GdipDeleteFontFamily(void* family);
int WINAPI GdipCreateFont(const void* family, float size, INT style, int unit, void** font);
int WINAPI GdipDeleteFont(void* font);
int WINAPI GdipDrawString(void* graphics, const WCHAR* text, INT length, const void* font,
                          const void* layout, const void* format, const void* brush);

// The bitmap works on the caller's scan0 memory instead of a copy, so those rows must outlive it.
int WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, INT format, BYTE* scan0,
                                     void** bitmap);
int WINAPI GdipSaveImageToFile(void* image, const WCHAR* path, const CLSID* encoder, const void* parameters);
int WINAPI GdipDisposeImage(void* image);
}
