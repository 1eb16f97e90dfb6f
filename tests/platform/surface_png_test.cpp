// The real GDI and GDI+ painting a memory bitmap, saved as a PNG: what the
// test host will do with a panel's drawGui.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdip.h"
#include "platform/surface.h"

namespace {

using namespace platform;

// Paints a 200 by 120 memory bitmap with GDI+ or GDI, then checks single pixels and the PNG files
// saved from it. The fixture creates the surface and starts GDI+ for each test, and undoes both in
// reverse order. Pixels are read back as 0xRRGGBB, while GDI takes its colours with red in the low
// byte, so the two notations differ in the GDI test. A last test without the fixture covers a
// surface that could not be created.
constexpr int kWidth = 200;
constexpr int kHeight = 120;

// A file that can't be opened gives an empty vector, which isPng then rejects.
std::vector<unsigned char> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isPng(const std::vector<unsigned char>& bytes) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested first so that the comparison never reads past the end. More than 8 bytes
  // are required, so a bare signature does not pass.
  return bytes.size() > 8 && std::equal(kSignature, kSignature + 8, bytes.begin());
}

// Counts pixels that are not black. The right and bottom edges are left out, so 0, 0, 100, 12
// covers x 0 to 99 and y 0 to 11.
int litPixels(const Surface& s, int left, int top, int right, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) lit += surfacePixel(s, x, y) != 0;
  return lit;
}

class SurfacePng : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(surfaceCreate(surface_, kWidth, kHeight));
    GdiplusStartupInput input;
    ASSERT_EQ(gdiplusStartup(&token_, &input, nullptr), GpStatus::Ok);
  }
  void TearDown() override {
    gdiplusShutdown(token_);
    surfaceDestroy(surface_);
  }

  // A heading, a filled box, a gradient lane and grid lines, the way the
  // panels draw them.
  void paintWithGdiplus() {
    GpGraphics g = nullptr;
    ASSERT_EQ(gdipCreateFromHDC(surface_.dc, &g), GpStatus::Ok);
    gdipSetSmoothingMode(g, SmoothingModeAntiAlias);
    gdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
    gdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);

    GpBrush red = nullptr;
    gdipCreateSolidFill(0xFFFF0000, &red);
    EXPECT_EQ(gdipFillRectangleI(g, red, 120, 20, 60, 40), GpStatus::Ok);

    const Point from = {0, 60}, to = {40, 100};
    GpBrush gradient = nullptr;
    EXPECT_EQ(gdipCreateLineBrushI(&from, &to, 0xFF00FF00, 0xFF0000FF, WrapModeTile, &gradient), GpStatus::Ok);
    gdipSetLineWrapMode(gradient, WrapModeTileFlipX);
    const Point lane[] = {{0, 100}, {0, 60}, {50, 70}, {100, 60}, {100, 100}};
    EXPECT_EQ(gdipFillPolygonI(g, gradient, lane, 5, FillModeAlternate), GpStatus::Ok);

    GpPen white = nullptr;
    gdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, &white);
    EXPECT_EQ(gdipDrawLineI(g, white, 0, 110, kWidth, 110), GpStatus::Ok);
    // One less than the box in each direction, because an outline also covers its far edge: 120 +
    // 59 = 179 is the last column of the 60 wide fill.
    EXPECT_EQ(gdipDrawRectangleI(g, white, 120, 20, 59, 39), GpStatus::Ok);
    const Point arrow[] = {{190, 10}, {193, 2}, {197, 10}, {190, 10}};
    EXPECT_EQ(gdipDrawCurve2I(g, white, arrow, 4, 0.0f), GpStatus::Ok);

    GpFontFamily family = nullptr;
    ASSERT_EQ(gdipCreateFontFamilyFromName(u"Arial", nullptr, &family), GpStatus::Ok)
        << "no Arial: under Wine it needs fonts-liberation and the prefix's Arial replacement";
    GpFont font = nullptr;
    ASSERT_EQ(gdipCreateFont(family, 10.0f, FontStyleRegular, UnitPixel, &font), GpStatus::Ok);
    GpBrush text = nullptr;
    gdipCreateSolidFill(0xFFFFFFFF, &text);
    // With no width or height the text is neither wrapped nor clipped, and starts at the top left
    // corner, where the test counts lit pixels.
    const RectF at = {0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(gdipDrawString(g, u"Sample Filename", -1, font, &at, nullptr, text), GpStatus::Ok);

    gdipDeleteBrush(text);
    gdipDeleteFont(font);
    gdipDeleteFontFamily(family);
    gdipDeletePen(white);
    gdipDeleteBrush(gradient);
    gdipDeleteBrush(red);
    gdipDeleteGraphics(g);
  }

  Surface surface_;
  uintptr_t token_ = 0;
};

TEST_F(SurfacePng, GdiplusPaintingShowsInThePixelsAndThePng) {
  std::remove("surface_empty.png");
  std::remove("surface_gdiplus.png");
  // Saved before painting, to have a PNG of the blank surface to compare with.
  ASSERT_TRUE(surfaceSavePng(surface_, "surface_empty.png"));
  paintWithGdiplus();
  ASSERT_TRUE(surfaceSavePng(surface_, "surface_gdiplus.png"));

  EXPECT_EQ(surfacePixel(surface_, 150, 40), 0xFF0000u);  // inside the red box
  EXPECT_EQ(surfacePixel(surface_, 60, 110), 0xFFFFFFu);  // on the white line
  EXPECT_EQ(surfacePixel(surface_, 60, 30), 0u);          // nothing drawn there
  // A lower bound and not an exact count, as the glyphs depend on the font that stands behind
  // Arial.
  EXPECT_GT(litPixels(surface_, 0, 0, 100, 12), 40) << "the heading text";
  // The gradient runs from green to blue: two spots of the lane differ.
  const uint32_t near_start = surfacePixel(surface_, 2, 95);
  // The gradient runs diagonally from (0, 60) to (40, 100), so a point lies (x + y - 60) / 80 of
  // the way along. That gives 37 / 80, about 46%, at (2, 95) and 55 / 80, about 69%, here.
  const uint32_t mid_way = surfacePixel(surface_, 20, 95);
  EXPECT_NE(near_start, 0u);
  EXPECT_NE(near_start, mid_way);

  const auto empty = readFile("surface_empty.png");
  const auto painted = readFile("surface_gdiplus.png");
  EXPECT_TRUE(isPng(empty));
  EXPECT_TRUE(isPng(painted));
  EXPECT_NE(empty, painted);
}

TEST_F(SurfacePng, GdiDrawsInTheColoursItIsGiven) {
  DeviceContext dc = surface_.dc;
  GdiObject background = createSolidBrush(0x00402010);  // GDI order: red in the low byte
  // FillRect leaves out the right and bottom edges, and whatever reaches past the bitmap is
  // clipped, so the extra pixel does no harm.
  EXPECT_TRUE(fillRect(dc, Rect{0, 0, kWidth + 1, kHeight + 1}, background));
  GdiObject pen = createPen(kPenSolid, 1, 0x0000FF00);
  GdiObject brush = createSolidBrush(0x000000FF);
  GdiObject old_pen = selectObject(dc, pen);
  GdiObject old_brush = selectObject(dc, brush);
  const Point lane[] = {{10, 100}, {10, 20}, {90, 20}, {90, 100}};
  EXPECT_TRUE(polygon(dc, lane, 4));
  const Point trace[] = {{100, 50}, {150, 30}, {199, 50}};
  EXPECT_TRUE(polyline(dc, trace, 3));
  EXPECT_TRUE(moveToEx(dc, 0, 110, nullptr));
  // LineTo does not draw its end point, so ending at kWidth still paints column 199.
  EXPECT_TRUE(lineTo(dc, kWidth, 110));
  // The old objects go back first; a pen or brush that is still selected can't be deleted.
  selectObject(dc, old_pen);
  selectObject(dc, old_brush);
  EXPECT_TRUE(deleteObject(pen));
  EXPECT_TRUE(deleteObject(brush));
  EXPECT_TRUE(deleteObject(background));

  // 0x00402010 holds blue 0x40, green 0x20 and red 0x10, which reads back as 0x102040.
  EXPECT_EQ(surfacePixel(surface_, 195, 5), 0x102040u);  // background
  EXPECT_EQ(surfacePixel(surface_, 50, 60), 0xFF0000u);  // polygon inside, red brush
  EXPECT_EQ(surfacePixel(surface_, 10, 60), 0x00FF00u);  // its outline, green pen
  EXPECT_EQ(surfacePixel(surface_, 100, 110), 0x00FF00u);
  // Removes an older file, so the check below can't pass on a stale one.
  std::remove("surface_gdi.png");
  ASSERT_TRUE(surfaceSavePng(surface_, "surface_gdi.png"));
  EXPECT_TRUE(isPng(readFile("surface_gdi.png")));
}

TEST(SurfaceMemory, RefusesAnEmptySize) {
  Surface s;
  EXPECT_FALSE(surfaceCreate(s, 0, 10));
  // A refused size leaves no device context behind, and saving such a surface has to fail as well.
  EXPECT_EQ(s.dc, nullptr);
  EXPECT_FALSE(surfaceSavePng(s, "never.png"));
}

}  // namespace
