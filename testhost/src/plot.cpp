#include "testhost/plot.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "testhost/generators.h"
#include "testhost/wav_file.h"

namespace testhost {
namespace {

// ---- a 5x7 font, one byte a column, bit 0 the top row; ' ' to '~' ----
constexpr uint8_t kFont[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
    {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x0C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x0C, 0x52, 0x52, 0x52, 0x3E},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x7F, 0x10, 0x28, 0x44, 0x00}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x08, 0x04, 0x08, 0x10, 0x08},
};

constexpr uint32_t kPalette[] = {0x1F77B4, 0xFF7F0E, 0x2CA02C, 0xD62728,
                                 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF};
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrid = 0xE4E4E4, kAxis = 0x404040;
constexpr int kTextScale = 2;
constexpr int kGlyphWidth = 6 * kTextScale;  // five columns and a gap
constexpr int kGlyphHeight = 7 * kTextScale;

class Canvas {
 public:
  Canvas(int w, int h) {
    image_.width = w;
    image_.height = h;
    image_.rgb.assign(static_cast<size_t>(w) * h * 3, 0xFF);
  }
  void clip(int x0, int y0, int x1, int y1) { cx0_ = x0, cy0_ = y0, cx1_ = x1, cy1_ = y1; }
  void noClip() { clip(0, 0, image_.width - 1, image_.height - 1); }

  void pixel(int x, int y, uint32_t c) {
    if (x < cx0_ || y < cy0_ || x > cx1_ || y > cy1_) return;
    uint8_t* p = &image_.rgb[(static_cast<size_t>(y) * image_.width + x) * 3];
    p[0] = (c >> 16) & 0xFF;
    p[1] = (c >> 8) & 0xFF;
    p[2] = c & 0xFF;
  }
  void fill(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) pixel(x, y, c);
  }
  // A line two pixels wide; the ends are far-off points clamped first, so
  // a huge coordinate cannot make the walk endless.
  void line(double fx0, double fy0, double fx1, double fy1, uint32_t c, int width = 2) {
    constexpr double kFar = 1e5;
    if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1))
      return;
    int x0 = static_cast<int>(std::lround(std::clamp(fx0, -kFar, kFar)));
    int y0 = static_cast<int>(std::lround(std::clamp(fy0, -kFar, kFar)));
    const int x1 = static_cast<int>(std::lround(std::clamp(fx1, -kFar, kFar)));
    const int y1 = static_cast<int>(std::lround(std::clamp(fy1, -kFar, kFar)));
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      for (int a = 0; a < width; ++a)
        for (int b = 0; b < width; ++b) pixel(x0 + a, y0 + b, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  void text(int x, int y, const std::string& s, uint32_t c, int scale = kTextScale) {
    for (unsigned char ch : s) {
      const int g = ch >= 32 && ch < 127 ? ch - 32 : '?' - 32;
      for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 7; ++row)
          if (kFont[g][col] & (1 << row)) fill(x + col * scale, y + row * scale,
                                                x + col * scale + scale - 1,
                                                y + row * scale + scale - 1, c);
      x += 6 * scale;
    }
  }
  // The text turned a quarter to the left, reading upwards.
  void textUp(int x, int y, const std::string& s, uint32_t c, int scale = kTextScale) {
    for (unsigned char ch : s) {
      const int g = ch >= 32 && ch < 127 ? ch - 32 : '?' - 32;
      for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 7; ++row)
          if (kFont[g][col] & (1 << row))
            fill(x + row * scale, y - col * scale - scale + 1, x + row * scale + scale - 1,
                 y - col * scale, c);
      y -= 6 * scale;
    }
  }
  RgbImage take() { return std::move(image_); }

 private:
  RgbImage image_;
  int cx0_ = 0, cy0_ = 0, cx1_ = 1 << 30, cy1_ = 1 << 30;
};

int textWidth(const std::string& s) { return static_cast<int>(s.size()) * kGlyphWidth - kTextScale; }

std::string number(double v) {
  if (std::fabs(v) < 1e-12) v = 0.0;
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

std::string frequencyText(double v) {
  if (v >= 1000.0) return number(v / 1000.0) + "k";
  return number(v);
}

// Ticks at 1, 2 or 5 times a power of ten, about n of them.
std::vector<double> linearTicks(double lo, double hi, int n) {
  const double span = hi - lo;
  if (!(span > 0.0)) return {lo};
  const double rough = span / n;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double unit = rough / power;
  const double step = power * (unit < 1.5 ? 1.0 : unit < 3.5 ? 2.0 : unit < 7.5 ? 5.0 : 10.0);
  std::vector<double> ticks;
  for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9; t += step)
    ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
  return ticks;
}

// Two glyphs of space at least between neighbouring tick labels.
template <typename Map>
bool labelsFit(const std::vector<std::pair<double, std::string>>& ticks, Map at) {
  for (size_t k = 1; k < ticks.size(); ++k) {
    const double gap = at(ticks[k].first) - at(ticks[k - 1].first);
    const double half_widths = (textWidth(ticks[k].second) + textWidth(ticks[k - 1].second)) / 2.0;
    if (gap - half_widths < 2 * kGlyphWidth) return false;
  }
  return true;
}

struct Range {
  double lo, hi;
  bool log;
  double map(double v, double a, double b) const {
    const double t = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo))
                         : (v - lo) / (hi - lo);
    return a + t * (b - a);
  }
  bool usable(double v) const { return std::isfinite(v) && (!log || v > 0.0); }
};

Range rangeOf(const PlotAxis& axis, const std::vector<PlotSeries>& series, bool is_x) {
  Range r{axis.min, axis.max, axis.log};
  if (axis.min != axis.max && (!axis.log || axis.min > 0.0)) return r;
  double lo = INFINITY, hi = -INFINITY;
  for (const PlotSeries& s : series)
    for (double v : is_x ? s.x : s.y)
      if (r.usable(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  if (!(lo <= hi)) lo = axis.log ? 1.0 : 0.0, hi = axis.log ? 10.0 : 1.0;
  // A span past the largest double would map every point to NaN.
  lo = std::max(lo, -1e300), hi = std::min(hi, 1e300);
  if (lo == hi) {
    const double pad = axis.log ? 0.0 : (lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1);
    lo = axis.log ? lo / 2 : lo - pad;
    hi = axis.log ? hi * 2 : hi + pad;
  } else if (!axis.log && !is_x) {
    const double pad = (hi - lo) * 0.05;  // values clear of the frame
    lo -= pad, hi += pad;
  }
  return {lo, hi, axis.log};
}

// ---- PNG ----

uint32_t crcOf(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t k = 0; k < 256; ++k) {
      uint32_t c = k;
      for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[k] = c;
    }
    return t;
  }();
  for (size_t k = 0; k < n; ++k) crc = table[(crc ^ p[k]) & 0xFF] ^ (crc >> 8);
  return crc;
}

void putBe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xFF);
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  putBe32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  putBe32(png, crcOf(&png[start], png.size() - start) ^ 0xFFFFFFFFu);
}

// ---- transform ----

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    for (size_t k = 0; k < len / 2; ++k) {
      const double cycles = -static_cast<double>(k) / static_cast<double>(len);
      const std::complex<double> w(sineOfCycles(cycles + 0.25), sineOfCycles(cycles));
      for (size_t i = 0; i < n; i += len) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

}  // namespace

uint32_t RgbImage::at(int x, int y) const {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

RgbImage renderPlot(const Plot& plot) {
  const int w = std::clamp(plot.width, 200, 8000), h = std::clamp(plot.height, 150, 8000);
  Canvas c(w, h);
  const int left = 24 + kGlyphHeight + 7 * kGlyphWidth, right = w - 20;
  const int top = 16 + (plot.title.empty() ? 0 : kGlyphHeight + 10);
  const int bottom = h - (20 + 2 * kGlyphHeight + (plot.x.label.empty() ? 0 : 8));
  const Range rx = rangeOf(plot.x, plot.series, true);
  const Range ry = rangeOf(plot.y, plot.series, false);
  auto X = [&](double v) { return rx.map(v, left, right); };
  auto Y = [&](double v) { return ry.map(v, bottom, top); };

  // Grid and tick labels.
  std::vector<std::pair<double, std::string>> xticks;
  std::vector<double> xminor;
  if (rx.log) {
    for (double d = std::pow(10.0, std::floor(std::log10(rx.lo))); d <= rx.hi * 1.000001; d *= 10)
      for (int m = 1; m < 10; ++m) {
        const double v = d * m;
        if (v < rx.lo * 0.999999 || v > rx.hi * 1.000001) continue;
        if (m == 1) xticks.push_back({v, frequencyText(v)});
        else xminor.push_back(v);
      }
  } else {
    // Fewer ticks while their labels would run into each other.
    for (int n = 8; n >= 2 && (xticks.empty() || !labelsFit(xticks, X)); --n) {
      xticks.clear();
      for (double v : linearTicks(rx.lo, rx.hi, n)) xticks.push_back({v, number(v)});
    }
  }
  for (double v : xminor) c.line(X(v), top, X(v), bottom, kGrid, 1);
  for (const auto& [v, label] : xticks) {
    c.line(X(v), top, X(v), bottom, kGrid, 1);
    c.line(X(v), bottom, X(v), bottom + 6, kAxis, 1);
    const int tx = static_cast<int>(X(v)) - textWidth(label) / 2;
    c.text(std::clamp(tx, 0, w - textWidth(label)), bottom + 10, label, kBlack);
  }
  for (double v : linearTicks(ry.lo, ry.hi, 6)) {
    c.line(left, Y(v), right, Y(v), kGrid, 1);
    c.line(left - 6, Y(v), left, Y(v), kAxis, 1);
    const std::string label = number(v);
    c.text(left - 10 - textWidth(label), static_cast<int>(Y(v)) - kGlyphHeight / 2, label, kBlack);
  }

  // The series, clipped to the frame.
  c.clip(left, top, right, bottom);
  size_t next_colour = 0;
  std::vector<uint32_t> colours;
  for (const PlotSeries& s : plot.series) {
    const uint32_t colour =
        s.colour ? s.colour : kPalette[next_colour++ % (sizeof kPalette / sizeof kPalette[0])];
    colours.push_back(colour);
    const size_t n = std::min(s.x.size(), s.y.size());
    bool have = false;
    double px = 0, py = 0;
    for (size_t k = 0; k < n; ++k) {
      if (!rx.usable(s.x[k]) || !std::isfinite(s.y[k])) {
        have = false;
        continue;
      }
      const double qx = X(s.x[k]), qy = Y(s.y[k]);
      if (have) c.line(px, py, qx, qy, colour);
      else if (n == 1) c.line(qx, qy, qx, qy, colour, 4);
      px = qx, py = qy, have = true;
    }
  }
  c.noClip();
  // The frame over the series' ends.
  c.line(left, top, right, top, kAxis, 1);
  c.line(left, bottom, right, bottom, kAxis, 1);
  c.line(left, top, left, bottom, kAxis, 1);
  c.line(right, top, right, bottom, kAxis, 1);

  if (!plot.title.empty()) c.text((w - textWidth(plot.title)) / 2, 12, plot.title, kBlack);
  if (!plot.x.label.empty())
    c.text((left + right - textWidth(plot.x.label)) / 2, h - 10 - kGlyphHeight, plot.x.label, kBlack);
  if (!plot.y.label.empty())
    c.textUp(10, (top + bottom + textWidth(plot.y.label)) / 2, plot.y.label, kBlack);

  // The legend, top right inside the frame.
  int legend_width = 0;
  for (const PlotSeries& s : plot.series) legend_width = std::max(legend_width, textWidth(s.name));
  if (legend_width > 0) {
    const int lx = right - legend_width - 54, ly = top + 8;
    const int lh = static_cast<int>(plot.series.size()) * (kGlyphHeight + 6) + 6;
    c.fill(lx, ly, right - 8, ly + lh, kWhite);
    c.line(lx, ly, right - 8, ly, kAxis, 1);
    c.line(lx, ly + lh, right - 8, ly + lh, kAxis, 1);
    c.line(lx, ly, lx, ly + lh, kAxis, 1);
    c.line(right - 8, ly, right - 8, ly + lh, kAxis, 1);
    for (size_t k = 0; k < plot.series.size(); ++k) {
      const int y = ly + 6 + static_cast<int>(k) * (kGlyphHeight + 6);
      c.line(lx + 6, y + kGlyphHeight / 2, lx + 28, y + kGlyphHeight / 2, colours[k], 3);
      c.text(lx + 34, y, plot.series[k].name, kBlack);
    }
  }
  return c.take();
}

std::vector<uint8_t> encodePng(const RgbImage& image) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBe32(header, static_cast<uint32_t>(image.width));
  putBe32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  putChunk(png, "IHDR", header);

  // Rows with filter byte 0, in stored deflate blocks inside a zlib stream.
  std::vector<uint8_t> raw;
  const size_t row = static_cast<size_t>(image.width) * 3;
  raw.reserve((row + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), image.rgb.begin() + y * row, image.rgb.begin() + (y + 1) * row);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  constexpr size_t kBlock = 65535;
  for (size_t at = 0; at < raw.size() || at == 0; at += kBlock) {
    const size_t n = std::min(kBlock, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.push_back(n & 0xFF);
    z.push_back(n >> 8);
    z.push_back(~n & 0xFF);
    z.push_back((~n >> 8) & 0xFF);
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    if (raw.empty()) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  putBe32(z, b << 16 | a);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", {});
  return png;
}

bool writePng(const std::string& path, const RgbImage& image, std::string* error) {
  return writeFileBytes(path, encodePng(image), error);
}

bool writePlot(const std::string& path, const Plot& plot, std::string* error) {
  return writePng(path, renderPlot(plot), error);
}

PlotSeries signalSeries(std::string name, const std::vector<float>& samples, float sample_rate,
                        double start_seconds) {
  PlotSeries s;
  s.name = std::move(name);
  const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
  for (size_t k = 0; k < samples.size(); ++k) {
    s.x.push_back(start_seconds + static_cast<double>(k) / rate);
    s.y.push_back(samples[k]);
  }
  return s;
}

PlotSeries spectrumSeries(std::string name, const std::vector<float>& samples, float sample_rate,
                          size_t max_size) {
  PlotSeries s;
  s.name = std::move(name);
  size_t n = 1;
  while (n * 2 <= samples.size() && n * 2 <= max_size) n *= 2;
  if (n < 4) return s;
  std::vector<std::complex<double>> a(n);
  double window_sum = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const double hann = 0.5 - 0.5 * sineOfCycles(static_cast<double>(k) / n + 0.25);
    window_sum += hann;
    const double v = std::isfinite(samples[k]) ? samples[k] : 0.0;
    a[k] = v * hann;
  }
  fft(a);
  const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
  for (size_t k = 1; k <= n / 2; ++k) {
    const double magnitude = std::abs(a[k]) * 2.0 / window_sum;
    s.x.push_back(static_cast<double>(k) * rate / static_cast<double>(n));
    s.y.push_back(20.0 * std::log10(std::max(magnitude, 1e-12)));
  }
  return s;
}

Plot spectrumPlot(std::string title, std::vector<PlotSeries> spectra) {
  Plot p;
  p.title = std::move(title);
  p.x.label = "frequency (Hz)";
  p.x.log = true;
  p.y.label = "level (dB)";
  // Down to 120 dB below the loudest, so the floor of a clean signal does
  // not flatten the rest.
  double top = -INFINITY;
  for (const PlotSeries& s : spectra)
    for (double v : s.y) top = std::max(top, v);
  if (std::isfinite(top)) {
    p.y.max = std::ceil(top / 10.0) * 10.0 + 10.0;
    p.y.min = p.y.max - 130.0;
  }
  p.series = std::move(spectra);
  return p;
}

Plot signalPlot(std::string title, std::vector<PlotSeries> signals) {
  Plot p;
  p.title = std::move(title);
  p.x.label = "time (s)";
  p.y.label = "value";
  p.series = std::move(signals);
  return p;
}

}  // namespace testhost
