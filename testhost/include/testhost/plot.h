#pragma once
// Line plots as PNG files, for demonstrations: signals over time and
// spectra in dB over a log frequency axis, several series each, with ticks,
// labels and a legend. A rasterizer and PNG encoder of its own (stored
// deflate blocks), so it needs nothing beyond the standard library.

#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

struct PlotSeries {
  std::string name;
  std::vector<double> x, y;  // same length; non-finite points break the line
  uint32_t colour = 0;       // 0xRRGGBB; 0 picks the next of the palette
};

struct PlotAxis {
  std::string label;
  bool log = false;  // decades; points at or below 0 are left out
  // The range; both equal (the default) takes the data's.
  double min = 0.0, max = 0.0;
};

struct Plot {
  std::string title;
  PlotAxis x, y;
  std::vector<PlotSeries> series;
  int width = 900, height = 500;
};

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
  uint32_t at(int x, int y) const;
};

RgbImage renderPlot(const Plot& plot);
std::vector<uint8_t> encodePng(const RgbImage& image);
bool writePng(const std::string& path, const RgbImage& image, std::string* error = nullptr);
bool writePlot(const std::string& path, const Plot& plot, std::string* error = nullptr);

// A signal against time in seconds, sample k at k / rate.
PlotSeries signalSeries(std::string name, const std::vector<float>& samples, float sample_rate,
                        double start_seconds = 0.0);
// The level in dB (a full-scale sine reads 0 dB) against frequency in Hz,
// from a Hann-windowed transform of the first power-of-two samples (at most
// max_size); the DC bin is left out.
PlotSeries spectrumSeries(std::string name, const std::vector<float>& samples, float sample_rate,
                          size_t max_size = 16384);
// A plot of spectra: log frequency axis, dB axis.
Plot spectrumPlot(std::string title, std::vector<PlotSeries> spectra);
// A plot of signals: seconds, and value.
Plot signalPlot(std::string title, std::vector<PlotSeries> signals);

}  // namespace testhost
