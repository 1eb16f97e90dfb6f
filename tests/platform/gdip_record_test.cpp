// The headless GDI+ record: each call with its arguments, the objects it
// made, and the calls that would fail on Windows.
#include <gtest/gtest.h>

#include <functional>

#include "../kit/case_name.h"
#include "platform/gdip.h"
#include "platform/surface.h"
#include "recorded_op.h"

namespace {

using namespace platform;
namespace hl = platform::headless;

// Exercises the GDI+ wrappers on the headless backend and checks three things: the recorded
// arguments, the objects that stay live, and the status of calls that must fail. The fixture
// creates a surface and starts GDI+, then clears the call list but not the objects, so the surface
// and the token remain live. Plain tests paint and compare the record. The parameterised suites
// feed table rows to one test body, either texts with a length or lambdas that misuse the API.
class GdipRecord : public testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    ASSERT_TRUE(surfaceCreate(surface_, 200, 120));
    GdiplusStartupInput input;
    ASSERT_EQ(gdiplusStartup(&token_, &input, nullptr), GpStatus::Ok);
    hl::clearDrawOps();
  }
  void TearDown() override { hl::reset(); }

  Surface surface_;
  uintptr_t token_ = 0;
};

TEST_F(GdipRecord, PaintRecordsEachCallWithItsExactArguments) {
  GpGraphics g = nullptr;
  gdipCreateFromHDC(surface_.dc, &g);
  gdipSetSmoothingMode(g, SmoothingModeAntiAlias);
  gdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
  gdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
  GpBrush fill = nullptr;
  gdipCreateSolidFill(0xFF102030, &fill);
  gdipFillRectangleI(g, fill, 0, 0, 201, 101);
  GpFontFamily family = nullptr;
  gdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
  GpFont font = nullptr;
  gdipCreateFont(family, 10.0f, FontStyleRegular, UnitPixel, &font);
  // Zero width and height set no limit on the layout in GDI+, so the rectangle acts as a starting
  // point at (0, 12). All four numbers still appear in the record, after the length.
  const RectF at = {0.0f, 12.0f, 0.0f, 0.0f};
  gdipDrawString(g, u"  1: kick", -1, font, &at, nullptr, fill);
  GpPen pen = nullptr;
  gdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, &pen);
  // The first point is repeated at the end because this call draws an open curve. The tension of 0
  // below makes its segments straight.
  const Point arrow[] = {{190, 10}, {193, 2}, {197, 10}, {190, 10}};
  gdipDrawCurve2I(g, pen, arrow, 4, 0.0f);
  gdipDrawLineI(g, pen, 0, 12, 200, 12);
  gdipDrawRectangleI(g, pen, 4, 14, 7, 9);
  const Point from = {0, 0}, to = {25, 50};
  GpBrush gradient = nullptr;
  gdipCreateLineBrushI(&from, &to, 0xFFFF0000, 0xFF550000, WrapModeTile, &gradient);
  gdipSetLineWrapMode(gradient, WrapModeTileFlipX);
  const Point lane[] = {{0, 50}, {0, 20}, {1, 30}, {1, 50}, {0, 50}};
  gdipFillPolygonI(g, gradient, lane, 5, FillModeAlternate);

  // Enum arguments are recorded as their numbers beside the plain ones: {10, 0, 2} for the font is
  // size 10, regular style and pixel units. Drawing calls take their colours from the brush or pen
  // passed in, so the polygon shows both ends of the gradient.
  expectOps(hl::drawOps(), {
      {"GdipCreateFromHDC", {}},
      {"GdipSetSmoothingMode", {4}},
      {"GdipSetPixelOffsetMode", {2}},
      {"GdipSetInterpolationMode", {7}},
      {"GdipCreateSolidFill", {}, {0xFF102030}},
      {"GdipFillRectangleI", {0, 0, 201, 101}, {0xFF102030}},
      {"GdipCreateFontFamilyFromName", {}, {}, "Arial"},
      {"GdipCreateFont", {10, 0, 2}},
      {"GdipDrawString", {-1, 0, 12, 0, 0}, {0xFF102030}, "  1: kick"},
      {"GdipCreatePen1", {1, 0}, {0xFFFFFFFF}},
      {"GdipDrawCurve2I", {4, 0}, {0xFFFFFFFF}, "", {{190, 10}, {193, 2}, {197, 10}, {190, 10}}},
      {"GdipDrawLineI", {0, 12, 200, 12}, {0xFFFFFFFF}},
      {"GdipDrawRectangleI", {4, 14, 7, 9}, {0xFFFFFFFF}},
      {"GdipCreateLineBrushI", {0}, {0xFFFF0000, 0xFF550000}, "", {{0, 0}, {25, 50}}},
      {"GdipSetLineWrapMode", {1}},
      {"GdipFillPolygonI", {5, 0}, {0xFFFF0000, 0xFF550000}, "", {{0, 50}, {0, 20}, {1, 30}, {1, 50}, {0, 50}}},
  });
}

TEST_F(GdipRecord, HandlesNameTheObjectsACallWorksOn) {
  GpGraphics g = nullptr;
  gdipCreateFromHDC(surface_.dc, &g);
  GpBrush brush = nullptr;
  gdipCreateSolidFill(0xFF000000, &brush);
  GpFontFamily family = nullptr;
  gdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
  GpFont font = nullptr;
  gdipCreateFont(family, 10.0f, FontStyleRegular, UnitPixel, &font);
  const RectF at = {};
  gdipDrawString(g, u"x", 1, font, &at, nullptr, brush);

  // Handles are compared here by hand because expectOps leaves them out; their values differ with
  // the objects made.
  const auto v = hl::handleValue;
  const auto& ops = hl::drawOps();
  ASSERT_EQ(ops.size(), 5u);
  // A creating call lists what it was given first and the new object last.
  EXPECT_EQ(ops[0].handles, (std::vector<uintptr_t>{v(surface_.dc), v(g)}));
  EXPECT_EQ(ops[3].handles, (std::vector<uintptr_t>{v(family), v(font)}));
  // The null string format keeps its place as a 0, so the brush is still the fourth handle.
  EXPECT_EQ(ops[4].handles, (std::vector<uintptr_t>{v(g), v(font), 0, v(brush)}));
  EXPECT_EQ(hl::findDrawObject(g)->handles, std::vector<uintptr_t>{v(surface_.dc)});
  // The font carries the name of the family it was made from.
  EXPECT_EQ(hl::findDrawObject(font)->text, "Arial");
}

TEST_F(GdipRecord, EveryObjectMadeStaysLiveUntilDeleted) {
  GpGraphics g = nullptr;
  GpBrush fill = nullptr, gradient = nullptr;
  GpPen pen = nullptr;
  GpFontFamily family = nullptr;
  GpFont font = nullptr;
  const Point from = {0, 0}, to = {1, 1};
  gdipCreateFromHDC(surface_.dc, &g);
  gdipCreateSolidFill(0xFF000000, &fill);
  gdipCreateLineBrushI(&from, &to, 0, 0, WrapModeTile, &gradient);
  gdipCreatePen1(0xFF000000, 1.0f, UnitWorld, &pen);
  gdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
  gdipCreateFont(family, 10.0f, FontStyleRegular, UnitPixel, &font);

  // Reads the list anew at each call, so the same lambda serves before and after the deletions.
  auto liveKinds = [] {
    std::vector<std::string> kinds;
    for (const auto& object : hl::liveDrawObjects()) kinds.push_back(object.kind);
    return kinds;
  };
  // Kinds come back in order of creation. The first two were made by the fixture before it cleared
  // the calls.
  EXPECT_EQ(liveKinds(), (std::vector<std::string>{"Surface", "GdiplusToken", "Graphics", "SolidFill",
                                                   "LineGradient", "GpPen", "FontFamily", "Font"}));
  // Deletion goes before shutdown, since GDI+ calls fail once the last token is gone, and the
  // surface outlives the graphics drawn on it. The loop at the end would catch a call that failed
  // on the way.
  gdipDeleteBrush(fill);
  gdipDeleteBrush(gradient);
  gdipDeletePen(pen);
  gdipDeleteFont(font);
  gdipDeleteFontFamily(family);
  gdipDeleteGraphics(g);
  gdiplusShutdown(token_);
  surfaceDestroy(surface_);
  EXPECT_EQ(liveKinds(), std::vector<std::string>{});
  // A deleted object leaves the live list but can still be looked up by its handle, with its flag
  // set.
  EXPECT_TRUE(hl::findDrawObject(pen)->deleted);
  for (const auto& op : hl::drawOps()) EXPECT_TRUE(op.ok) << op.name;
}

TEST_F(GdipRecord, GradientKeepsItsLatestWrapMode) {
  const Point from = {0, 0}, to = {10, 5};
  GpBrush gradient = nullptr;
  gdipCreateLineBrushI(&from, &to, 0xFF00FF00, 0xFF000000, WrapModeTile, &gradient);
  EXPECT_EQ(hl::findDrawObject(gradient)->numbers, std::vector<double>{WrapModeTile});
  gdipSetLineWrapMode(gradient, WrapModeTileFlipX);
  const auto* object = hl::findDrawObject(gradient);
  // The new mode replaces the old one in the object's single number; it is not appended. The end
  // points and colours must come through unchanged.
  EXPECT_EQ(object->numbers, std::vector<double>{WrapModeTileFlipX});
  EXPECT_EQ(object->points, (std::vector<Point>{{0, 0}, {10, 5}}));
  EXPECT_EQ(object->colours, (std::vector<uint32_t>{0xFF00FF00, 0xFF000000}));
}

// One row for the text test: the UTF-16 text and length passed to the call, and the UTF-8 text
// expected in the record. With length 6, "Sample Filename" is recorded as "Sample".
struct TextCase {
  std::string name;
  std::u16string text;
  int length;
  std::string recorded;
  PRINTS_AS_ITS_NAME(TextCase)
};

class DrawStringText : public GdipRecord, public testing::WithParamInterface<TextCase> {};

TEST_P(DrawStringText, RecordsTheUnitsTheCallDraws) {
  GpGraphics g = nullptr;
  GpBrush brush = nullptr;
  GpFontFamily family = nullptr;
  GpFont font = nullptr;
  gdipCreateFromHDC(surface_.dc, &g);
  gdipCreateSolidFill(0xFF000000, &brush);
  gdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
  gdipCreateFont(family, 10.0f, FontStyleRegular, UnitPixel, &font);
  const RectF at = {};
  gdipDrawString(g, GetParam().text.c_str(), GetParam().length, font, &at, nullptr, brush);
  const auto drawn = hl::drawOpsNamed("GdipDrawString");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, GetParam().recorded);
  // The length is recorded as it was passed, so -1 stays -1 and is not replaced by the counted
  // length.
  EXPECT_EQ(drawn[0].numbers[0], GetParam().length);
}

// The last two rows test the encoding: é is one UTF-16 unit and two UTF-8 bytes, while U+1F3B5 is
// two units that must join into one character of four bytes.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DrawStringText,
    testing::Values(TextCase{"MinusOneRunsToTheTerminator", u"Sample Filename", -1, "Sample Filename"},
                    TextCase{"LengthCutsTheText", u"Sample Filename", 6, "Sample"},
                    TextCase{"LengthZeroDrawsNothing", u"abc", 0, ""},
                    TextCase{"LatinLettersBecomeUtf8", u"caf\u00e9", -1, "caf\xc3\xa9"},
                    TextCase{"SurrogatePairsBecomeOneCharacter", u"\U0001F3B5", -1, "\xf0\x9f\x8e\xb5"}),
    CaseName());

// One row for the misuse test. The misused call has to be the last one the lambda makes, because
// the test looks at the last recorded call.
struct MisuseCase {
  std::string name;
  // Runs the misuse after the fixture's start-up; returns the call's status.
  std::function<GpStatus(Surface&, uintptr_t)> call;
  GpStatus status;
  PRINTS_AS_ITS_NAME(MisuseCase)
};

// Answers null when creation fails, which lets the startup test use it to ask whether GDI+ is
// running. The caller owns the brush.
GpBrush solidFill() {
  GpBrush brush = nullptr;
  gdipCreateSolidFill(0xFF000000, &brush);
  return brush;
}

// Does not check the status, so a case that uses it needs a live surface and a running GDI+.
GpGraphics graphicsOn(Surface& s) {
  GpGraphics g = nullptr;
  gdipCreateFromHDC(s.dc, &g);
  return g;
}

class GdipMisuse : public GdipRecord, public testing::WithParamInterface<MisuseCase> {};

TEST_P(GdipMisuse, IsRecordedAsAFailedCallWithTheWindowsStatus) {
  const GpStatus status = GetParam().call(surface_, token_);
  EXPECT_EQ(status, GetParam().status);
  // Guards the back() below, which is undefined on an empty list.
  ASSERT_FALSE(hl::drawOps().empty());
  EXPECT_FALSE(hl::drawOps().back().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GdipMisuse,
    testing::Values(
        MisuseCase{"DrawingWithADeletedBrush",
                   [](Surface& s, uintptr_t) {
                     GpBrush brush = solidFill();
                     gdipDeleteBrush(brush);
                     // The graphics is made while the arguments are evaluated, before the fill
                     // runs, so the fill is still the last call recorded.
                     return gdipFillRectangleI(graphicsOn(s), brush, 0, 0, 1, 1);
                   },
                   GpStatus::InvalidParameter},
        MisuseCase{"APenGivenAsABrush",
                   [](Surface& s, uintptr_t) {
                     GpPen pen = nullptr;
                     gdipCreatePen1(0xFF000000, 1.0f, UnitWorld, &pen);
                     // A pen handle is accepted here by the compiler, so the mix-up has to be
                     // caught at run time from the kind of object behind the handle.
                     return gdipFillRectangleI(graphicsOn(s), pen, 0, 0, 1, 1);
                   },
                   GpStatus::InvalidParameter},
        MisuseCase{"DeletingTwice",
                   [](Surface&, uintptr_t) {
                     GpBrush brush = solidFill();
                     gdipDeleteBrush(brush);
                     return gdipDeleteBrush(brush);
                   },
                   GpStatus::InvalidParameter},
        MisuseCase{"GraphicsOnADestroyedSurface",
                   [](Surface& s, uintptr_t) {
                     surfaceDestroy(s);
                     GpGraphics g = nullptr;
                     return gdipCreateFromHDC(s.dc, &g);
                   },
                   GpStatus::InvalidParameter},
        MisuseCase{"GradientWhoseEndsCoincide",
                   [](Surface&, uintptr_t) {
                     const Point p = {3, 3};
                     GpBrush brush = nullptr;
                     // Both ends are {3, 3}, which leaves the gradient without a direction.
                     return gdipCreateLineBrushI(&p, &p, 0, 0, WrapModeTile, &brush);
                   },
                   GpStatus::InvalidParameter},
        MisuseCase{"FontInWorldUnits",
                   [](Surface&, uintptr_t) {
                     GpFontFamily family = nullptr;
                     gdipCreateFontFamilyFromName(u"Arial", nullptr, &family);
                     GpFont font = nullptr;
                     // The arguments match the working font calls except for the unit, so the
                     // refusal can come only from UnitWorld. Pens do accept that unit.
                     return gdipCreateFont(family, 10.0f, FontStyleRegular, UnitWorld, &font);
                   },
                   GpStatus::InvalidParameter},
        MisuseCase{"DrawingAfterShutdown",
                   [](Surface& s, uintptr_t token) {
                     // Both objects are made while GDI+ runs, so the shutdown is the one thing
                     // wrong, and its status must come back instead of InvalidParameter.
                     GpGraphics g = graphicsOn(s);
                     GpBrush brush = solidFill();
                     gdiplusShutdown(token);
                     return gdipFillRectangleI(g, brush, 0, 0, 1, 1);
                   },
                   GpStatus::GdiplusNotInitialized},
        MisuseCase{"CreatingBeforeStartup",
                   [](Surface&, uintptr_t token) {
                     // The fixture has already started GDI+; giving back its only token returns to
                     // the state before startup.
                     gdiplusShutdown(token);
                     GpBrush brush = nullptr;
                     return gdipCreateSolidFill(0xFF000000, &brush);
                   },
                   GpStatus::GdiplusNotInitialized}),
    CaseName());

TEST_F(GdipRecord, FailedCreationHandsBackNoObject) {
  gdiplusShutdown(token_);
  // A value other than null, so the check below proves that the failed call cleared the output.
  GpBrush brush = reinterpret_cast<GpBrush>(0x1234);
  EXPECT_EQ(gdipCreateSolidFill(0xFF000000, &brush), GpStatus::GdiplusNotInitialized);
  EXPECT_EQ(brush, nullptr);
  EXPECT_EQ(hl::liveDrawObjects().size(), 1u);  // the surface only
}

TEST_F(GdipRecord, EachStartupHasItsOwnTokenAndGdiplusRunsUntilTheLastShutdown) {
  uintptr_t second = 0;
  GdiplusStartupInput input;
  ASSERT_EQ(gdiplusStartup(&second, &input, nullptr), GpStatus::Ok);
  EXPECT_NE(second, token_);
  // Gives back the first token while the second is still held, so brushes can still be made. Once
  // the second is gone too, creation fails and solidFill answers null.
  gdiplusShutdown(token_);
  EXPECT_NE(solidFill(), nullptr);
  gdiplusShutdown(second);
  EXPECT_EQ(solidFill(), nullptr);
}

}  // namespace
