// The headless GDI record: drawing calls carry the colours of what the
// device context has selected, and object lifetimes follow Windows' rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi.h"
#include "platform/surface.h"
#include "recorded_op.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

// Drives the GDI wrappers against the headless backend and reads back what it kept: the list of
// calls from drawOps and the objects behind handles from findDrawObject and liveDrawObjects. That
// record is shared state, so the fixture resets it before and after each test and hands over a
// fresh 200 by 100 surface. Tests draw through the surface's device context, then compare the
// recorded calls or check what select, delete and move calls answer.
class GdiRecord : public testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    ASSERT_TRUE(surfaceCreate(surface_, 200, 100));
    // Cleared after the surface is made, so a test's expected list starts with its own first call.
    hl::clearDrawOps();
  }
  void TearDown() override { hl::reset(); }

  Surface surface_;
};

TEST_F(GdiRecord, DrawingCallsRecordTheSelectedPenAndBrush) {
  DeviceContext dc = surface_.dc;
  GdiObject background = createSolidBrush(0x00203040);
  GdiObject pen = createPen(kPenSolid, 2, 0x000000FF);
  GdiObject brush = createSolidBrush(0x0000FF00);
  fillRect(dc, Rect{0, 0, 201, 101}, background);
  GdiObject old_pen = selectObject(dc, pen);
  GdiObject old_brush = selectObject(dc, brush);
  const Point lane[] = {{0, 50}, {0, 10}, {1, 20}, {1, 50}};
  polygon(dc, lane, 4);
  // Passing lane + 1 with a count of 2 hands over {0, 10} and {1, 20}; the record must hold just
  // those, not the whole array.
  polyline(dc, lane + 1, 2);
  moveToEx(dc, 0, 50, nullptr);
  lineTo(dc, 200, 50);
  selectObject(dc, old_pen);
  selectObject(dc, old_brush);
  // The red pen is still alive but no longer selected, so a recorded 0x00000000 shows that the
  // colour is looked up when the line is drawn.
  lineTo(dc, 0, 0);

  expectOps(hl::drawOps(), {
      {"CreateSolidBrush", {}, {0x00203040}},
      {"CreatePen", {0, 2}, {0x000000FF}},
      {"CreateSolidBrush", {}, {0x0000FF00}},
      {"FillRect", {0, 0, 201, 101}, {0x00203040}},
      {"SelectObject", {}},
      {"SelectObject", {}},
      {"Polygon", {4}, {0x000000FF, 0x0000FF00}, "", {{0, 50}, {0, 10}, {1, 20}, {1, 50}}},
      {"Polyline", {2}, {0x000000FF}, "", {{0, 10}, {1, 20}}},
      {"MoveToEx", {0, 50}},
      {"LineTo", {200, 50}, {0x000000FF}},
      {"SelectObject", {}},
      {"SelectObject", {}},
      {"LineTo", {0, 0}, {0x00000000}},  // the stock black pen is back
  });
}

TEST_F(GdiRecord, SelectAnswersWhatWasSelectedBefore) {
  DeviceContext dc = surface_.dc;
  GdiObject first = createPen(kPenSolid, 1, 0x1);
  GdiObject second = createPen(kPenSolid, 1, 0x2);
  GdiObject brush = createSolidBrush(0x3);
  const GdiObject stock_pen = selectObject(dc, first);
  ASSERT_NE(stock_pen, nullptr);
  EXPECT_EQ(hl::findDrawObject(stock_pen)->kind, "StockPen");
  EXPECT_EQ(selectObject(dc, second), first);
  // Pens and brushes have separate places in the device context. Selecting a brush answers the
  // stock brush, and the next line still finds the second pen selected.
  EXPECT_EQ(hl::findDrawObject(selectObject(dc, brush))->kind, "StockBrush");
  EXPECT_EQ(selectObject(dc, stock_pen), second);
}

TEST_F(GdiRecord, AnObjectStillSelectedCannotBeDeleted) {
  DeviceContext dc = surface_.dc;
  GdiObject pen = createPen(kPenSolid, 1, 0x00FFFFFF);
  GdiObject brush = createSolidBrush(0x00FFFFFF);
  GdiObject old_pen = selectObject(dc, pen);
  GdiObject old_brush = selectObject(dc, brush);
  EXPECT_FALSE(deleteObject(pen));
  EXPECT_FALSE(deleteObject(brush));
  selectObject(dc, old_pen);
  selectObject(dc, old_brush);
  EXPECT_TRUE(deleteObject(pen));
  EXPECT_TRUE(deleteObject(brush));
  EXPECT_FALSE(deleteObject(brush));
  // The surface counts as a live object too, so the list can't be empty until it is destroyed.
  surfaceDestroy(surface_);
  EXPECT_TRUE(hl::liveDrawObjects().empty());
}

TEST_F(GdiRecord, DestroyingTheSurfaceLetsGoOfItsSelections) {
  GdiObject pen = createPen(kPenSolid, 1, 0);
  selectObject(surface_.dc, pen);
  // The old pen is not put back first. Destroying the surface has to release the selection, or the
  // delete below would be refused.
  surfaceDestroy(surface_);
  EXPECT_TRUE(deleteObject(pen));
}

TEST_F(GdiRecord, MoveToExAnswersThePreviousPosition) {
  DeviceContext dc = surface_.dc;
  // Starts away from {0, 0}, so the first check proves that the call wrote the answer.
  Point previous = {-1, -1};
  moveToEx(dc, 10, 20, &previous);
  EXPECT_EQ(previous, (Point{0, 0}));
  // Drawing a line moves the current position to its end, which is why the next move answers {30,
  // 40} and not {10, 20}.
  lineTo(dc, 30, 40);
  moveToEx(dc, 0, 0, &previous);
  EXPECT_EQ(previous, (Point{30, 40}));
}

TEST_F(GdiRecord, ADestroyedSurfaceRefusesDrawing) {
  // Copied before the surface goes, so the calls below use the handle it had while alive.
  DeviceContext dc = surface_.dc;
  GdiObject brush = createSolidBrush(0);
  surfaceDestroy(surface_);
  EXPECT_FALSE(fillRect(dc, Rect{0, 0, 1, 1}, brush));
  EXPECT_FALSE(lineTo(dc, 1, 1));
  EXPECT_FALSE(hl::drawOps().back().ok);
}

TEST_F(GdiRecord, HeadlessSurfaceRecordsTheSaveButWritesNoFile) {
  // A file left by an earlier run would make the exists check fail.
  std::filesystem::remove("panel.png");
  EXPECT_FALSE(surfaceSavePng(surface_, "panel.png"));
  EXPECT_FALSE(std::filesystem::exists("panel.png"));
  const auto saves = hl::drawOpsNamed("surfaceSavePng");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].text, "panel.png");
  EXPECT_EQ(saves[0].handles, std::vector<uintptr_t>{hl::handleValue(surface_.dc)});
  EXPECT_EQ(surfacePixel(surface_, 0, 0), 0u);
}

}  // namespace
