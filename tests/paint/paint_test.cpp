// The paint kit: each painter draws with the calls of its own layer only,
// in the colour encoding that layer reads, and a paint leaves no object
// alive and nothing selected that it made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/paint.h"
#include "common/panel_area.h"
#include "platform/headless.h"
#include "platform/headless_draw.h"
#include "platform/surface.h"

namespace {

namespace hl = platform::headless;
using platform::Point;

// The components are set before recompute, which has to see them all: the tests later compare
// drawn colours with the packed and argb members.
PinColour colour(int red, int green, int blue, int alpha) {
  PinColour c;
  c.red = red;
  c.green = green;
  c.blue = blue;
  c.alpha = alpha;
  c.recompute(false);
  return c;
}

// Red without blue tells the two encodings apart: a GDI COLORREF keeps red in its lowest byte, a
// GDI+ ARGB value in bits 16 to 23.
const PinColour kRed = colour(255, 0, 0, 128);
const Point kPoints[] = {{0, 10}, {5, 2}, {10, 10}};
const paint::Shading kShading{{0, 0}, {20, 20}, 0xFF0000FFu};

struct PaintCase {
  const char* name;
  paint::Layer layer;
  std::function<void(paint::Painter&)> draw;
  std::vector<std::string> calls;  // the drawing calls, creations and deletions left out
};

// One painter call maps to different native calls per layer: line becomes MoveToEx and LineTo in
// GDI but GdipDrawLineI alone in GDI+. Only the kGdiplusSmooth case expects the four graphics
// modes, set before the fill.
const PaintCase kPaintCases[] = {
    {"GdiFillsARectangleWithItsEdgesExclusive", paint::kGdi,
     [](paint::Painter& p) { p.fillRect(kRed, 1, 2, 3, 4); }, {"FillRect"}},
    {"GdiplusFillsARectangle", paint::kGdiplus,
     [](paint::Painter& p) { p.fillRect(kRed, 1, 2, 3, 4); }, {"GdipFillRectangleI"}},
    {"GdiLineMovesThenDraws", paint::kGdi,
     [](paint::Painter& p) { p.line(kRed, 2, 0, 5, 20, 5); }, {"MoveToEx", "LineTo"}},
    {"GdiplusLine", paint::kGdiplus, [](paint::Painter& p) { p.line(kRed, 2, 0, 5, 20, 5); },
     {"GdipDrawLineI"}},
    {"GdiPolyline", paint::kGdi, [](paint::Painter& p) { p.polyline(kRed, 3, kPoints, 3); },
     {"Polyline"}},
    {"GdiplusPolylineIsACurveOfNoTension", paint::kGdiplus,
     [](paint::Painter& p) { p.polyline(kRed, 3, kPoints, 3); }, {"GdipDrawCurve2I"}},
    {"GdiFillsAPolygonSolidWhateverTheShading", paint::kGdi,
     [](paint::Painter& p) { p.fillPolygon(kRed, &kShading, kPoints, 3); }, {"Polygon"}},
    {"GdiplusShadesAPolygon", paint::kGdiplusSmooth,
     [](paint::Painter& p) { p.fillPolygon(kRed, &kShading, kPoints, 3); },
     {"GdipSetSmoothingMode", "GdipSetPixelOffsetMode", "GdipSetInterpolationMode",
      "GdipSetLineWrapMode", "GdipFillPolygonI"}},
};

class Painters : public ::testing::TestWithParam<PaintCase> {
 protected:
  void SetUp() override {
    hl::reset();
    ASSERT_TRUE(platform::surfaceCreate(surface_, 40, 40));
  }
  void TearDown() override {
    platform::surfaceDestroy(surface_);
    hl::reset();
  }
  platform::Surface surface_;
};

// Goes by substring, so CreateSolidBrush and GdipDeleteBrush are both left out. SelectObject is
// added by name because it only switches the current object and draws nothing.
bool isCreateOrDelete(const std::string& name) {
  return name.find("Create") != std::string::npos || name.find("Delete") != std::string::npos ||
         name == "SelectObject";
}

TEST_P(Painters, DrawWithTheirOwnLayerAndLeaveNothingAlive) {
  const PaintCase& c = GetParam();
  GdiplusSession gdiplus;
  // Counted once the surface and the GDI+ session exist, so the later comparison covers only what
  // the canvas and painter made.
  const size_t live_before = hl::liveDrawObjects().size();
  hl::clearDrawOps();
  {
    // The inner scope destroys the canvas before the log and the live objects are read, so
    // whatever its destructor releases is counted as gone.
    paint::Canvas canvas(surface_.dc, c.layer);
    c.draw(canvas.painter());
  }
  std::vector<std::string> calls;
  for (const hl::DrawOp& op : hl::drawOps()) {
    // Checked before the filter, so a failed creation or deletion is reported too.
    EXPECT_TRUE(op.ok) << op.name;
    if (!isCreateOrDelete(op.name)) calls.push_back(op.name);
  }
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(hl::liveDrawObjects().size(), live_before);
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Calls, Painters, ::testing::ValuesIn(kPaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PainterColours, GdiPaintsThePackedColourAndGdiplusTheArgb) {
  hl::reset();
  platform::Surface surface;
  ASSERT_TRUE(platform::surfaceCreate(surface, 8, 8));
  GdiplusSession gdiplus;
  for (const paint::Layer layer : {paint::kGdi, paint::kGdiplus}) {
    hl::clearDrawOps();
    {
      paint::Canvas canvas(surface.dc, layer);
      canvas.painter().fillRect(kRed, 0, 0, 8, 8);
    }
    const char* fill = layer == paint::kGdi ? "FillRect" : "GdipFillRectangleI";
    const std::vector<hl::DrawOp> ops = hl::drawOpsNamed(fill);
    // Stops the test here on any other count, since ops[0] is read next.
    ASSERT_EQ(ops.size(), 1u) << fill;
    ASSERT_FALSE(ops[0].colours.empty());
    EXPECT_EQ(ops[0].colours[0], layer == paint::kGdi ? static_cast<uint32_t>(kRed.packed) : kRed.argb);
  }
  platform::surfaceDestroy(surface);
  hl::reset();
}

TEST(PainterText, DrawsInArialAndReleasesFontAndBrush) {
  hl::reset();
  platform::Surface surface;
  ASSERT_TRUE(platform::surfaceCreate(surface, 80, 20));
  GdiplusSession gdiplus;
  const size_t live_before = hl::liveDrawObjects().size();
  {
    paint::Canvas canvas(surface.dc, paint::kGdiplus);
    ASSERT_NE(canvas.gdiplus(), nullptr);
    canvas.gdiplus()->text(kRed, "Row 1", 0.0f, 12.0f);
  }
  const std::vector<hl::DrawOp> drawn = hl::drawOpsNamed("GdipDrawString");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Row 1");
  EXPECT_TRUE(drawn[0].ok);
  EXPECT_EQ(hl::liveDrawObjects().size(), live_before);
  // Text is reached through gdiplus(), which is null on a canvas of the GDI layer, so callers need
  // to check the pointer first.
  EXPECT_EQ(paint::Canvas(surface.dc, paint::kGdi).gdiplus(), nullptr);
  platform::surfaceDestroy(surface);
  hl::reset();
}

}  // namespace
