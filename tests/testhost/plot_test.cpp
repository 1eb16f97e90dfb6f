// The plot writer: a PNG any viewer opens (chunks with their CRCs, a zlib
// stream whose stored blocks hold the rows), series drawn inside the frame
// in their colours, and spectra that read a full-scale sine as 0 dB.
#include <cmath>

#include <gtest/gtest.h>

#include "testhost/generators.h"
#include "testhost/plot.h"

namespace testhost_tests {
namespace {

using namespace testhost;
using Bytes = std::vector<uint8_t>;

// Reads a big-endian word, the byte order of PNG lengths and CRCs and of the zlib checksum. The
// cast keeps the top byte's shift unsigned: a value of 0x80 or more shifted by 24 would not fit an
// int. The caller must have four bytes left at this offset.
uint32_t be32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// The reflected CRC-32 that PNG uses, one bit at a time: it starts from all ones and is inverted
// at the end.
uint32_t crc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t k = 0; k < n; ++k) {
    c ^= p[k];
    for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// The image back out of the PNG, checking every layer on the way.
RgbImage decode(const Bytes& png) {
  // The gtest ASSERT macros can't be used in a function that returns a value, so a failed check is
  // reported and decoding goes on with whatever bytes are there.
  RgbImage image;
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}));
  Bytes z;
  std::vector<std::string> types;
  // A chunk is length, type, n data bytes and CRC, 12 + n bytes in all. The CRC covers type and
  // data but not the length, hence n + 4 bytes from at + 4.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = be32(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    types.push_back(type);
    EXPECT_EQ(be32(png, at + 8 + n), crc(&png[at + 4], n + 4)) << type;
    if (type == "IHDR") {
      image.width = static_cast<int>(be32(png, at + 8));
      image.height = static_cast<int>(be32(png, at + 12));
      // Eight bits a channel, colour type 2 (plain RGB), and zero for compression, filter and
      // interlace; the row arithmetic below relies on this.
      EXPECT_EQ(Bytes(png.begin() + at + 16, png.begin() + at + 21), (Bytes{8, 2, 0, 0, 0}));
    }
    if (type == "IDAT") z.insert(z.end(), png.begin() + at + 8, png.begin() + at + 8 + n);
    at += 12 + n;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ((z[0] << 8 | z[1]) % 31, 0);  // the zlib header check
  Bytes raw;
  size_t at = 2;
  // Each stored block has a header byte (bit 0 marks the last block, bits 1 and 2 are zero), then
  // its length and the length's complement, low byte first. That makes five bytes before the data.
  for (bool last = false; !last;) {
    last = z[at] & 1;
    EXPECT_EQ(z[at] & 6, 0) << "stored blocks";
    const size_t n = z[at + 1] | z[at + 2] << 8;
    EXPECT_EQ(n ^ 0xFFFF, static_cast<size_t>(z[at + 3] | z[at + 4] << 8));
    raw.insert(raw.end(), z.begin() + at + 5, z.begin() + at + 5 + n);
    at += 5 + n;
  }
  // Adler-32 over the unpacked rows, filter bytes included; it follows the last block.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  EXPECT_EQ(be32(z, at), b << 16 | a);
  const size_t row = static_cast<size_t>(image.width) * 3;
  EXPECT_EQ(raw.size(), (row + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    EXPECT_EQ(raw[y * (row + 1)], 0) << "filter byte";
    image.rgb.insert(image.rgb.end(), raw.begin() + y * (row + 1) + 1,
                     raw.begin() + (y + 1) * (row + 1));
  }
  return image;
}

// Both column bounds are inclusive, and a negative x1 means the last column.
int count(const RgbImage& image, uint32_t colour, int x0 = 0, int x1 = -1) {
  int n = 0;
  if (x1 < 0) x1 = image.width - 1;
  for (int y = 0; y < image.height; ++y)
    for (int x = x0; x <= x1; ++x) n += image.at(x, y) == colour;
  return n;
}

TEST(PlotPng, TheEncodedFileHoldsTheImage) {
  Plot p = signalPlot("t", {signalSeries("a", {0.0f, 1.0f, 0.0f, -1.0f}, 4.0f)});
  // With its filter byte a row is 901 bytes, so the image takes 225250. A stored block holds at
  // most 65535, which makes at least four blocks.
  p.width = 300;  // 900 bytes a row: several stored blocks for the whole image
  p.height = 250;
  const RgbImage image = renderPlot(p);
  const RgbImage back = decode(encodePng(image));
  EXPECT_EQ(back.width, 300);
  EXPECT_EQ(back.height, 250);
  EXPECT_EQ(back.rgb, image.rgb);
}

TEST(PlotImage, SeriesAreDrawnInTheirColoursAndGapsStayEmpty) {
  PlotSeries left{"left", {0, 1, 2, 3, 4}, {0, 1, 0, 1, 0}, 0xFF0000};
  // NAN in x must break the line between 7 and 9, and INFINITY in y must drop the last point,
  // leaving 6 to 7 as the only drawn segment.
  PlotSeries right{"right", {6, 7, NAN, 9, 10}, {0, 1, 0, 1, INFINITY}, 0x0000FF};
  Plot p;
  p.series = {left, right};
  p.x.min = 0, p.x.max = 10;
  const RgbImage image = renderPlot(p);
  const int w = image.width;
  EXPECT_GT(count(image, 0xFF0000), 100);
  EXPECT_GT(count(image, 0x0000FF), 100);
  // Red stays in the left half; blue has nothing between x = 7 and x = 9
  // but its legend line (top right).
  EXPECT_EQ(count(image, 0xFF0000, w / 2 + 40, w - 1), count(image, 0xFF0000, w - 200, w - 1));
  // Filling the gap with a point at x = 8 must add clearly more blue, which shows that the gap was
  // really left empty.
  Plot gapless = p;
  gapless.series[1].x[2] = 8;
  gapless.series[1].y[2] = 0.5;
  EXPECT_GT(count(renderPlot(gapless), 0x0000FF), count(image, 0x0000FF) + 50);
}

TEST(PlotImage, NothingBreaksOnEmptyOrHugeData) {
  Plot p;
  // No points at all, a single point with no span, and a range whose width of 3.4e308 overflows a
  // double to infinity. The logarithmic x axis also meets an x of 0.
  p.series = {{"none", {}, {}}, {"one", {1}, {1}}, {"huge", {0, 1}, {-1.7e308, 1.7e308}}};
  p.x.log = true;
  p.y.log = false;
  const RgbImage image = renderPlot(p);
  EXPECT_EQ(image.width, 900);
  Plot empty;
  EXPECT_EQ(decode(encodePng(renderPlot(empty))).height, 500);
}

TEST(Spectrum, AFullScaleSineReadsZeroDecibelsAtItsFrequency) {
  std::vector<float> samples;
  // Bins are 48000 / 4096 = 11.71875 Hz apart, and 256 of them make exactly 3000 Hz, so the sine
  // fits the transform a whole number of times.
  const AudioGenerator sine = sineGenerator(3000.0, 1.0f, 48000.0f);  // bin 256 of 4096
  for (int k = 0; k < 5000; ++k) samples.push_back(sine(k));
  const PlotSeries s = spectrumSeries("sine", samples, 48000.0f, 4096);
  // The series starts at bin 1, not at 0 Hz, which has no place on a logarithmic axis. Index k is
  // therefore bin k + 1, and the peak belongs at index 255.
  ASSERT_EQ(s.x.size(), 2048u);
  EXPECT_DOUBLE_EQ(s.x[0], 48000.0 / 4096);
  const size_t peak = static_cast<size_t>(
      std::max_element(s.y.begin(), s.y.end()) - s.y.begin());
  EXPECT_DOUBLE_EQ(s.x[peak], 3000.0);
  EXPECT_NEAR(s.y[peak], 0.0, 0.01);
  EXPECT_LT(s.y[peak + 10], -100.0);
  const Plot p = spectrumPlot("s", {s});
  EXPECT_TRUE(p.x.log);
  EXPECT_EQ(p.y.max, 10.0);
}

}  // namespace
}  // namespace testhost_tests
