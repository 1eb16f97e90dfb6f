// The painter: the recorded drawing of small known waveforms in Quick and
// Peak, Reverse and stereo, lines and fills in GDI and GDI+, the loop
// region, the pin rules, windows that must draw nothing; on Windows the
// real GDI+ picture.
#include "display_fixture.h"
#include "platform/gdip.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "testhost/paint.h"

namespace waveform_test {
namespace {

using platform::Point;
using platform::headless::DrawOp;
using Points = std::vector<Point>;

// One period of a triangle, sampled at eight points.
const std::vector<int32_t> kTriangle = {0, 16384, 32767, 16384, 0, -16384, -32768, -16384};
// The negative of kTriangle with the two extremes exchanged, because 32768 does not fit a 16-bit
// sample.
const std::vector<int32_t> kTriangleDown = {0, -16384, -32768, -16384, 0, 16384, 32767, 16384};

constexpr uint32_t kWaveformGdi = 0x1E140A;  // red 10, green 20, blue 30
// Alpha is the top byte, then red, green and blue: 255, 10, 20, 30 give FF 0A 14 1E, the colour
// show sets on the pins.
constexpr uint32_t kWaveformArgb = 0xFF0A141Eu;

// Each test opens its display through show, changes pins, then paints. Wave Mode, Display Mode and
// the colours are pins of the GUI side; Invert, Reverse and the percent inputs belong to the audio
// side and need a block to run before a new window reaches the painter.
class Panel : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
#ifndef _WIN32
    // The drawing record is reached through free functions, not through an instance, so it is
    // emptied before each test.
    platform::headless::reset();
#endif
  }

  // A display showing these samples on a panel of this size.
  Instance& show(const std::vector<int32_t>& samples, int channels, int width, int height) {
    // No loader and no link: with its file-name input connected, the display loads the file
    // itself.
    Instance& d = openDisplay(nullptr, "panel", true);
    const std::pair<int, int> pins[] = {{kWaveformRed, 10}, {kWaveformGreen, 20}, {kWaveformBlue, 30},
                                        {kWaveformAlpha, 255}, {kBackgroundAlpha, 255}};
    for (const auto& [pin, value] : pins) d.setGuiInt(pin, value);
    d.setText(kFileName, file("wave.wav", pcm16File(samples, channels)));
    // One block takes the name and asks for the load, a further one sends the window of the new
    // data. Messages are not delivered by hand here, so this relies on the host's default
    // delivery.
    host.run(2 * host.blockSize());
    d.window().width = width;
    d.window().height = height;
    return d;
  }
};

#ifndef _WIN32

// Where the polygon of one lane goes, whatever the layer.
Points fillsOf(const std::vector<DrawOp>& ops, const char* name, size_t lane = 0) {
  // The counter moves only on a matching name, because && stops at a mismatch: lane 1 passes over
  // the first match and returns the second. With too few matches the result is empty, which no
  // expected polygon equals.
  size_t seen = 0;
  for (const DrawOp& op : ops)
    if (op.name == name && seen++ == lane) return op.points;
  return {};
}

// Clears the record first, so both the returned list and later drawOpsNamed calls describe this
// one paint.
std::vector<DrawOp> paint(Instance& d) {
  platform::headless::clearDrawOps();
  std::string error;
  testhost::paintPanel(d, "", &error);
  return platform::headless::drawOps();
}

size_t count(const std::vector<DrawOp>& ops, const std::string& name) {
  size_t n = 0;
  for (const DrawOp& op : ops) n += op.name == name;
  return n;
}

struct LaneCase {
  const char* name;
  int wave_mode, invert, reverse;
  // For W = 8 these are 17 points: the start, eight upper points for columns 0 to 7, then eight
  // lower points from column 7 back to 0. The lower point of the last column lies at x = W instead
  // of W - 1, so the shape reaches the right edge.
  Points polygon;  // 2W + 1 points from the start on the centre line
};

TEST_F(Panel, AKnownMonoWaveDrawsItsTraceAndEnvelope) {
  // A height of 100 gives centre 50 and scale 50, and y is cut to a whole number. 16384 gives 50 -
  // 25 = 25; 32767 gives 0.0015, so 0, but inverted 99.998, so 99, while -32768 reaches 100
  // exactly. Reverse turns column i into 7 - i and the two edge points x into 8 - x. In Quick the
  // lower edge stays on the centre line.
  const LaneCase cases[] = {
      {"Quick", 0, 0, 0,
       {{0, 50}, {0, 50}, {1, 25}, {2, 0}, {3, 25}, {4, 50}, {5, 75}, {6, 100}, {7, 75},
        {8, 50}, {6, 50}, {5, 50}, {4, 50}, {3, 50}, {2, 50}, {1, 50}, {0, 50}}},
      {"Quick inverted", 0, 1, 0,
       {{0, 50}, {0, 50}, {1, 75}, {2, 99}, {3, 75}, {4, 50}, {5, 25}, {6, 0}, {7, 25},
        {8, 50}, {6, 50}, {5, 50}, {4, 50}, {3, 50}, {2, 50}, {1, 50}, {0, 50}}},
      {"Quick reversed", 0, 0, 1,
       {{8, 50}, {7, 50}, {6, 25}, {5, 0}, {4, 25}, {3, 50}, {2, 75}, {1, 100}, {0, 75},
        {0, 50}, {1, 50}, {2, 50}, {3, 50}, {4, 50}, {5, 50}, {6, 50}, {7, 50}}},
      // Each column scans from the previous column's sample to its own.
      {"Peak", 1, 0, 0,
       {{0, 50}, {0, 50}, {1, 25}, {2, 0}, {3, 0}, {4, 25}, {5, 50}, {6, 50}, {7, 50},
        {8, 100}, {6, 100}, {5, 75}, {4, 50}, {3, 50}, {2, 50}, {1, 50}, {0, 50}}},
      {"Peak reversed", 1, 0, 1,
       {{8, 50}, {7, 50}, {6, 25}, {5, 0}, {4, 0}, {3, 25}, {2, 50}, {1, 50}, {0, 50},
        {0, 100}, {1, 100}, {2, 75}, {3, 50}, {4, 50}, {5, 50}, {6, 50}, {7, 50}}},
  };
  Instance& d = show(kTriangle, 1, 8, 100);
  for (const LaneCase& c : cases) {
    SCOPED_TRACE(c.name);
    d.setGuiInt(kWaveMode, c.wave_mode);
    d.setInt(kInvert, c.invert);
    d.setInt(kReverse, c.reverse);
    // Invert and Reverse reach the painter in the window, which the audio side sends while it
    // runs.
    host.run(host.blockSize());
    // GDI and GDI+ must give the same points; only the name of the recorded call differs.
    for (const int fx : {0, 1}) {
      d.setGuiInt(kGuiFxMode, fx);
      const std::vector<DrawOp> ops = paint(d);
      EXPECT_EQ(fillsOf(ops, fx == 0 ? "Polygon" : "GdipFillPolygonI"), c.polygon) << "fx " << fx;
    }
  }
}

TEST_F(Panel, StereoDrawsTwoLanesAboutTheirOwnCentres) {
  std::vector<int32_t> interleaved;
  // The channels are opposite in sign, so exchanged lanes or one channel drawn twice would fail.
  for (size_t k = 0; k < kTriangle.size(); ++k) {
    interleaved.push_back(kTriangle[k]);
    interleaved.push_back(kTriangleDown[k]);
  }
  Instance& d = show(interleaved, 2, 8, 100);
  const std::vector<DrawOp> ops = paint(d);
  // Lane scale 25: the upper lane about y 25, the lower one about y 75.
  EXPECT_EQ(fillsOf(ops, "Polygon", 0),
            (Points{{0, 25}, {0, 25}, {1, 12}, {2, 0}, {3, 12}, {4, 25}, {5, 37}, {6, 50}, {7, 37},
                    {8, 25}, {6, 25}, {5, 25}, {4, 25}, {3, 25}, {2, 25}, {1, 25}, {0, 25}}));
  // Halves are cut, not rounded: -16384 gives 75 + 12.5 = 87.5, drawn at 87, and 16384 gives 62.5,
  // drawn at 62.
  EXPECT_EQ(fillsOf(ops, "Polygon", 1),
            (Points{{0, 75}, {0, 75}, {1, 87}, {2, 100}, {3, 87}, {4, 75}, {5, 62}, {6, 50}, {7, 62},
                    {8, 75}, {6, 75}, {5, 75}, {4, 75}, {3, 75}, {2, 75}, {1, 75}, {0, 75}}));
  std::vector<std::vector<double>> lines;
  // A line is a move followed directly by a LineTo, kept as start y, end x, end y. Writing k + 1 <
  // size keeps an empty list from wrapping the unsigned bound.
  for (size_t k = 0; k + 1 < ops.size(); ++k)
    if (ops[k].name == "MoveToEx" && ops[k + 1].name == "LineTo")
      lines.push_back({ops[k].numbers[1], ops[k + 1].numbers[0], ops[k + 1].numbers[1]});
  // In drawing order: the divider between the lanes, then the centre line of each lane.
  EXPECT_EQ(lines, (std::vector<std::vector<double>>{{50, 8, 50}, {25, 8, 25}, {75, 8, 75}}));
}

// Peak on files long enough for the buffer summary: every point is the one
// a scan of each column's samples gives, as the envelope rule states it.
Points scannedPeakLane(const std::vector<int16_t>& cells, uint32_t first_index, uint32_t frames, int w,
                       int centre, float scale) {
  // One point more than the polygon keeps, dropped at the end. Both w and frames must be at least
  // 1, since the step divides by w and the clamp uses frames - 1.
  Points points(2 * w + 2);
  // Single precision matters: with 4410017 frames the products are rounded to steps of up to half
  // a sample, so computing in double could choose a neighbouring sample and other points. For
  // 100003 frames on 200 columns the step is 500.015: column 1 ends at sample 500 and column 199
  // at 99502.
  const float step = static_cast<float>(frames) / static_cast<float>(w);
  uint32_t previous = first_index;
  for (int i = 0; i < w; ++i) {
    uint32_t k = static_cast<uint32_t>(static_cast<float>(i) * step);
    // Rounding up in the product must not take the index past the last frame.
    if (k > frames - 1) k = frames - 1;
    k += first_index;
    // Starting both at 0 keeps the centre line inside the envelope: a column of positive samples
    // only has its lower point on the centre.
    double high = 0.0, low = 0.0;
    // Both ends are included, so neighbouring columns share a sample and the envelope has no gap.
    // Column 0 scans just the first sample.
    for (uint32_t j = previous; j <= k; ++j) {
      const double v = cells[j] / 32768.0;
      if (cells[j] >= 0) {
        if (v > high) high = v;
      } else if (v < low) {
        low = v;
      }
    }
    previous = k;
    points[i + 1] = {i, static_cast<int>(centre - high * scale)};
    // Lower points are filled from the back, so the outline runs right along the top and returns
    // left below.
    points[2 * w - i] = {i, static_cast<int>(centre - low * scale)};
  }
  points[0] = points[2 * w + 1] = {0, centre};
  // This is the last column's lower point, moved from w - 1 to the right edge.
  points[w + 1].x = w;
  points.pop_back();
  return points;
}

TEST_F(Panel, PeakOnALongFileDrawsWhatAScanOfEveryColumnFinds) {
  struct Case {
    int channels;
    uint32_t frames;
    int width;
  };
  // None of the frame counts is a multiple of its width, so the step has a fraction in each case.
  for (const Case& c : {Case{1, 100003, 200}, Case{1, 4410017, 800}, Case{2, 300001, 199}}) {
    SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.frames << " frames");
    std::vector<int32_t> samples(c.frames * c.channels);
    // Seeding with the frame count makes every run produce the same samples; the unsigned product
    // wraps by definition.
    uint32_t x = c.frames;
    for (int32_t& v : samples) {
      x = x * 1664525u + 1013904223u;
      // Noise that swells and fades, so columns differ.
      const int32_t amplitude = static_cast<int32_t>((x >> 7) % 32768);
      // The + 1 avoids a remainder by zero when amplitude is 0. At the largest amplitude, 32767,
      // values run from -16383 to 16384 and fit 16 bits.
      v = static_cast<int16_t>(static_cast<int32_t>(x >> 16) % (amplitude + 1) - amplitude / 2);
    }
    Instance& d = show(samples, c.channels, c.width, 100);
    d.setGuiInt(kWaveMode, 1);
    host.run(host.blockSize());
    // The cells as the reader stores them: planar channels, a zero between.
    std::vector<int16_t> cells;
    // With 300001 frames the left channel fills cells 0 to 300000, the zero is cell 300001 and the
    // right channel starts at 300002. A right-lane scan starts there and never reads the zero.
    const uint32_t right = c.channels == 2 ? c.frames + 1 : 0;
    for (uint32_t f = 0; f < c.frames; ++f) cells.push_back(static_cast<int16_t>(samples[f * c.channels]));
    if (c.channels == 2) {
      cells.push_back(0);
      for (uint32_t f = 0; f < c.frames; ++f) cells.push_back(static_cast<int16_t>(samples[f * 2 + 1]));
    }
    ASSERT_EQ(waveRecord().frame_count, static_cast<int32_t>(c.frames));
    const std::vector<DrawOp> ops = paint(d);
    if (c.channels == 1) {
      EXPECT_EQ(fillsOf(ops, "Polygon"), scannedPeakLane(cells, 0, c.frames, c.width, 50, 50.0f));
    } else {
      EXPECT_EQ(fillsOf(ops, "Polygon", 0), scannedPeakLane(cells, 0, c.frames, c.width, 25, 25.0f));
      EXPECT_EQ(fillsOf(ops, "Polygon", 1), scannedPeakLane(cells, right, c.frames, c.width, 75, 25.0f));
    }
    // Displays on one host number share the wave record, so each round closes its own before the
    // next file is loaded.
    host.close(d);
  }
}

TEST_F(Panel, LineModesDrawTheTopPointsWithAPenOfTheirWidth) {
  Instance& d = show(kTriangle, 1, 8, 100);
  // Line modes use the eight column points alone, without the start point and the lower edge of
  // the filled shape.
  const Points trace = {{0, 50}, {1, 25}, {2, 0}, {3, 25}, {4, 50}, {5, 75}, {6, 100}, {7, 75}};
  for (const int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    d.setGuiInt(kDisplayMode, mode);
    d.setGuiInt(kGuiFxMode, 0);
    std::vector<DrawOp> ops = paint(d);
    EXPECT_EQ(fillsOf(ops, "Polyline"), trace);
    EXPECT_EQ(count(ops, "Polygon"), 0u);
    // Other pens may be recorded too, so one CreatePen with style 0 and the mode as its width is
    // enough.
    bool wide_pen = false;
    for (const DrawOp& op : ops)
      wide_pen |= op.name == "CreatePen" && op.numbers == std::vector<double>{0, double(mode)};
    EXPECT_TRUE(wide_pen);

    d.setGuiInt(kGuiFxMode, 1);
    ops = paint(d);
    const auto curves = platform::headless::drawOpsNamed("GdipDrawCurve2I");
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].points, trace);
    // A curve of tension 0 runs straight between its points, so GDI+ draws the same trace as the
    // GDI polyline.
    EXPECT_EQ(curves[0].numbers, (std::vector<double>{8, 0.0}));  // count, tension
    EXPECT_EQ(curves[0].colours, (std::vector<uint32_t>{kWaveformArgb}));
  }
}

TEST_F(Panel, GdiPlusFillsWithAGradientTowardsTheShadingCorner) {
  Instance& d = show(kTriangle, 1, 8, 100);
  EXPECT_EQ(d.guiInt(kShadingX), 100);  // both 0 at open: the far corner
  EXPECT_EQ(d.guiInt(kShadingY), 100);
  const std::pair<int, int> pins[] = {{kShadingRed, 1}, {kShadingGreen, 2}, {kShadingBlue, 3},
                                      {kShadingAlpha, 0x80}, {kShadingX, 50}, {kGuiFxMode, 2}};
  for (const auto& [pin, value] : pins) d.setGuiInt(pin, value);
  paint(d);
  const auto gradients = platform::headless::drawOpsNamed("GdipCreateLineBrushI");
  ASSERT_EQ(gradients.size(), 1u);
  // The shading corner is a percentage of the panel: 50 % of 8 is 4, and Y, still at 100 %, gives
  // 100.
  EXPECT_EQ(gradients[0].points, (Points{{0, 0}, {4, 100}}));
  EXPECT_EQ(gradients[0].colours, (std::vector<uint32_t>{kWaveformArgb, 0x80010203u}));
  EXPECT_EQ(gradients[0].numbers, (std::vector<double>{platform::WrapModeTile}));
  const auto wraps = platform::headless::drawOpsNamed("GdipSetLineWrapMode");
  ASSERT_EQ(wraps.size(), 1u);
  // The brush is created with plain tiling and changed afterwards, so both calls are checked.
  // Flipping makes the gradient run back in the columns past x = 4.
  EXPECT_EQ(wraps[0].numbers, (std::vector<double>{platform::WrapModeTileFlipX}));
  const auto fills = platform::headless::drawOpsNamed("GdipFillPolygonI");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].colours, (std::vector<uint32_t>{kWaveformArgb, 0x80010203u}));
  // Blend+Smooth asks for the quality modes.
  for (const auto& [name, mode] : std::vector<std::pair<std::string, int>>{
           {"GdipSetSmoothingMode", 4}, {"GdipSetPixelOffsetMode", 2}, {"GdipSetInterpolationMode", 7}}) {
    const auto set = platform::headless::drawOpsNamed(name);
    ASSERT_EQ(set.size(), 1u) << name;
    EXPECT_EQ(set[0].numbers, (std::vector<double>{double(mode)})) << name;
  }
  // A brush, pen or graphics object left undeleted by the paint would raise this count.
  EXPECT_LE(platform::headless::liveDrawObjects().size(), 2u);  // the token and the surface
}

TEST_F(Panel, PeakAlwaysDrawsSolid) {
  Instance& d = show(kTriangle, 1, 8, 100);
  d.setGuiInt(kDisplayMode, 2);
  d.setGuiInt(kWaveMode, 1);
  // Choosing Peak rewrites the Display Mode pin itself, and a line mode set during Peak is turned
  // back to 0 as well. The earlier value is overwritten, so the test sets 3 again once Quick is
  // back.
  EXPECT_EQ(d.guiInt(kDisplayMode), 0);
  d.setGuiInt(kDisplayMode, 3);
  EXPECT_EQ(d.guiInt(kDisplayMode), 0);
  d.setGuiInt(kWaveMode, 0);
  d.setGuiInt(kDisplayMode, 3);
  EXPECT_EQ(d.guiInt(kDisplayMode), 3);
}

TEST_F(Panel, ModeValuesOutsideTheirListsStillDraw) {
  Instance& d = show(kTriangle, 1, 8, 100);
  d.setGuiInt(kDisplayMode, 9);  // draws Solid
  d.setGuiInt(kGuiFxMode, -4);   // not 0: GDI+
  std::vector<DrawOp> ops = paint(d);
  EXPECT_EQ(fillsOf(ops, "GdipFillPolygonI").size(), 17u);
  d.setGuiInt(kDisplayMode, 0);
  d.setGuiInt(kWaveMode, 5);  // any Wave Mode but 0 is Peak
  d.setGuiInt(kGuiFxMode, 0);
  ops = paint(d);
  // Columns 2 and 3 both at the top prove Peak: column 3 also scans sample 2, where Quick would
  // draw it at y 25.
  EXPECT_EQ(fillsOf(ops, "Polygon")[3], (Point{2, 0}));
  EXPECT_EQ(fillsOf(ops, "Polygon")[4], (Point{3, 0}));
}

TEST_F(Panel, TheLoopRegionCoversItsColumnsMirroredWithReverse) {
  std::vector<int32_t> samples(1000, 100);
  Instance& d = show(samples, 1, 200, 60);
  for (const int pin : {kLoopRed, kLoopGreen}) d.setGuiInt(pin, 0);
  d.setGuiInt(kLoopBlue, 200);
  struct Case {
    const char* name;
    float size;
    int reverse;
    std::vector<double> rect;  // FillRect: left, top, right, bottom
  };
  // 1000 frames on 200 pixels are 5 per pixel, so frames 250 to 750 cover x 50 to 150; FillRect
  // leaves out right and bottom, hence 151 and 61. Reverse maps x to 200 - x: 151 becomes 49 and
  // 50 becomes 150. At size 50 % a pixel is 2.5 frames: the start falls at 100, and the end,
  // beyond the window, is held at 202, or -2 when reversed.
  const Case cases[] = {
      {"loop 25 % to 75 %", 100, 0, {50, 0, 151, 61}},
      {"reversed", 100, 1, {49, 0, 150, 61}},
      {"a loop end past the window reaches past the edge", 50, 0, {100, 0, 202, 61}},
      {"... the left edge, reversed", 50, 1, {-2, 0, 100, 61}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setPercent(d, kSize, c.size);
    setPercent(d, kLoopStart, 25);
    setPercent(d, kLoopEnd, 75);
    d.setInt(kReverse, c.reverse);
    host.run(host.blockSize());
    paint(d);
    const auto fills = platform::headless::drawOpsNamed("FillRect");
    ASSERT_EQ(fills.size(), 2u);  // background, loop
    EXPECT_EQ(fills[1].numbers, c.rect);
    EXPECT_EQ(fills[1].colours, (std::vector<uint32_t>{0xC80000u}));
  }
  // A negative value in one colour component is enough to leave the region out.
  d.setGuiInt(kLoopGreen, -1);  // none
  paint(d);
  EXPECT_EQ(platform::headless::drawOpsNamed("FillRect").size(), 1u);
}

TEST_F(Panel, OnlyTheBackgroundWhenTheWaveIsNotShown) {
  Instance& d = show(kTriangle, 1, 8, 100);
  d.setGuiInt(kDisplayActive, 0);
  std::vector<DrawOp> ops = paint(d);
  EXPECT_EQ(count(ops, "FillRect"), 1u);
  // The centre line goes together with the wave.
  EXPECT_EQ(count(ops, "Polygon") + count(ops, "LineTo"), 0u);

  d.setGuiInt(kDisplayActive, 1);
  d.setGuiInt(kBackgroundGreen, -1);  // no background either
  ops = paint(d);
  EXPECT_EQ(count(ops, "FillRect"), 0u);
  EXPECT_EQ(count(ops, "Polygon"), 1u);
}

TEST_F(Panel, AWindowOutsideTheRecordsDataDrawsNothing) {
  Instance& d = show(kTriangle, 1, 8, 100);
  // A copy of a window that draws; each case spoils a fresh copy of it, so no change carries over.
  const Window good = lastWindow(d);
  const uint32_t data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(waveRecord().sample_data));
  struct Case {
    const char* name;
    void (*forge)(Window&, uint32_t data);
  };
  const Case cases[] = {
      {"end before first", [](Window& w, uint32_t) { std::swap(w.first, w.end); }},
      {"no samples", [](Window& w, uint32_t) { w.end = w.first; }},
      {"end past the buffer", [](Window& w, uint32_t data) { w.end = data + 2 * 8 + 2; }},
      {"first before the data", [](Window& w, uint32_t data) { w.first = data - 2; }},
      {"half a sample in", [](Window& w, uint32_t) { w.first += 1; }},
      {"a right offset the record does not have", [](Window& w, uint32_t) { w.right_offset = 3; }},
      {"first far away", [](Window& w, uint32_t) { w.first = 0x10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window forged = good;
    c.forge(forged, data);
    // Hands the window straight to the GUI side, as index 0 does for the audio side's own. The
    // message carries an address, so forged stays alive until the paint is over.
    d.guiCommand(GC_DSP_MESSAGE, 0, addressToInt(&forged));
    const std::vector<DrawOp> ops = paint(d);
    EXPECT_EQ(count(ops, "FillRect"), 1u);
    EXPECT_EQ(count(ops, "Polygon") + count(ops, "LineTo"), 0u);
  }
  // The good window draws again, so the blanks above came from the forged values and a refusal
  // does not last.
  Window again = good;
  d.guiCommand(GC_DSP_MESSAGE, 0, addressToInt(&again));
  EXPECT_EQ(count(paint(d), "Polygon"), 1u);
}

TEST_F(Panel, AWindowFromAnEarlierLoadDrawsNothingUntilItsOwnArrives) {
  Instance& d = show(kTriangle, 1, 8, 100);
  // Copied before the change, because lastWindow reads what the audio side holds at the time of
  // the call.
  const Window old = lastWindow(d);
  d.setInt(kLoFi, 2);  // a new load, announced by a new window
  host.run(host.blockSize());
  d.guiCommand(GC_DSP_MESSAGE, 0, addressToInt(&old));
  EXPECT_EQ(count(paint(d), "Polygon"), 0u);
}

TEST_F(Panel, APanelWithoutAColumnOrARowDrawsNothing) {
  Instance& d = show(kTriangle, 1, 8, 100);
  // A working surface is supplied, so an empty record is due to the panel's size and not to a
  // missing drawing context.
  platform::Surface surface;
  ASSERT_TRUE(platform::surfaceCreate(surface, 8, 8));
  host.setDrawContextProvider([&](Instance&, const WindowInfo&) { return surface.dc; });
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 100}, {-3, 100}, {8, 0}, {8, -1}}) {
    WindowInfo wi = d.window();
    wi.width = w;
    wi.height = h;
    platform::headless::clearDrawOps();
    d.draw(&wi);
    EXPECT_TRUE(platform::headless::drawOps().empty()) << w << "x" << h;
  }
  // The provider refers to the local surface, so it is removed before the surface is destroyed.
  host.setDrawContextProvider(nullptr);
  platform::surfaceDestroy(surface);
}

TEST_F(Panel, AWidePanelDrawsItsFirst801Pixels) {
  Instance& d = show(kTriangle, 1, 1000, 100);
  const std::vector<DrawOp> ops = paint(d);
  const auto fills = platform::headless::drawOpsNamed("FillRect");
  ASSERT_EQ(fills.size(), 1u);
  // Width is held at 800 columns: the right edge is 801 because FillRect leaves it out, the centre
  // line ends at x 800, and the polygon has 2 * 800 + 1 = 1601 points.
  EXPECT_EQ(fills[0].numbers, (std::vector<double>{0, 0, 801, 101}));
  const auto lines = platform::headless::drawOpsNamed("LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].numbers, (std::vector<double>{800, 50}));
  EXPECT_EQ(fillsOf(ops, "Polygon").size(), 2u * 800 + 1);
}

#else

// The real GDI and GDI+ under Windows: a square wave, red on blue.
TEST_F(Panel, PaintsTheWaveWithTheRealGdiAndGdiPlus) {
  // 400 samples on 200 pixels are two per column: column 50 shows sample 100 with its trace at y
  // 25, column 150 shows sample 300 at y 75. The four pixels tested lie on either side of those
  // traces.
  std::vector<int32_t> square(400, 16384);
  for (size_t k = 200; k < square.size(); ++k) square[k] = -16384;
  Instance& d = show(square, 1, 200, 100);
  // Shading is opaque red like the wave, so the gradient of mode 2 is expected to give the same
  // pixels as the plain fills.
  const std::pair<int, int> pins[] = {{kWaveformRed, 255}, {kWaveformGreen, 0}, {kWaveformBlue, 0},
                                      {kShadingRed, 255}, {kShadingAlpha, 255}, {kBackgroundBlue, 255}};
  for (const auto& [pin, value] : pins) d.setGuiInt(pin, value);
  for (const int fx : {0, 1, 2}) {
    SCOPED_TRACE(fx);
    d.setGuiInt(kGuiFxMode, fx);
    platform::Surface surface;
    ASSERT_TRUE(platform::surfaceCreate(surface, 200, 100));
    host.setDrawContextProvider([&](Instance&, const WindowInfo&) { return surface.dc; });
    d.draw();
    host.setDrawContextProvider(nullptr);
    EXPECT_EQ(platform::surfacePixel(surface, 50, 10), 0x0000FFu);   // above the trace
    EXPECT_EQ(platform::surfacePixel(surface, 50, 40), 0xFF0000u);   // between trace and centre
    EXPECT_EQ(platform::surfacePixel(surface, 150, 60), 0xFF0000u);
    EXPECT_EQ(platform::surfacePixel(surface, 150, 90), 0x0000FFu);
    platform::surfaceDestroy(surface);
  }
}

#endif

}  // namespace
}  // namespace waveform_test
