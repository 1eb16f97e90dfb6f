#pragma once
// The display's GUI side: reads the files its audio side asks for into the
// display's blocks, keeps the latest window, and paints the background, the
// loop region, the centre lines and one lane (mono) or two (stereo) of the
// waveform, with GDI or with GDI+.

#include <cstdint>

#include "common/module_skeleton.h"
#include "common/paint.h"
#include "common/panel_area.h"
#include "common/panel_pins.h"
#include "common/pin_colour.h"
#include "common/repaint.h"
#include "platform/draw_types.h"
#include "peak_summary.h"
#include "platform/gdip.h"
#include "waveform_module.h"

namespace waveform_display {

constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 100;
constexpr int kMaxColumns = 800;
constexpr int kLanePoints = 2 * kMaxColumns + 3;

class GuiModule : public SEGUI_base {
 public:
  GuiModule(HostCallback host, int host_cookie);
  ~GuiModule() override;

  void guiOpen(bool flag) override;
  void drawGui(void* device_context, WindowInfo* wi) override;
  void dspMessage(int value, int index, void* ptr) override;
  void guiPinChanged(GuiPinHandle* pin) override;

 private:
  // What one paint works with, fixed at its start.
  struct Geometry {
    int columns;  // W
    int height;   // H
    int mid;
    int upper;    // centre of the upper lane (stereo)
    int lower;    // centre of the lower lane (stereo)
    uint32_t frames;  // N: samples in the window
    float step;       // samples per column
  };
  struct Lane {
    int centre;
    float scale;
    platform::Point* points;
    uint32_t first_index;  // 0, or the right offset in the lower lane
  };

  void takeRequest(int address);
  void takeWindow(int address);
  void readColours();
  void storePin(int pin, int value);
  void requestRepaint();
  bool showsWave() const;
  bool windowFits() const;
  int16_t sampleAt(uint32_t index) const;
  void summarise(const sample_bank::SlotInfo* record);
  bool summarised() const;
  void peakOf(uint32_t from, uint32_t to, int16_t& lo, int16_t& hi) const;
  void buildLane(const Geometry& g, const Lane& lane);
  void paintLoop(paint::Painter& painter, const Geometry& g);

  static const ColourGroup<GuiModule> kColourGroups[];
  static const PanelValuePin<GuiModule> kValuePins[];

  GdiplusSession gdiplus_;
  RepaintCoalescer repaint_;
  int32_t invert_ = 0;
  int32_t reverse_ = 0;  // the Reverse bits as sent, not shifted down
  int32_t display_mode_ = 0;
  int32_t wave_mode_ = 0;
  int32_t display_active_ = 0;
  int32_t fx_mode_ = 0;
  int32_t last_width_ = -1, last_height_ = -1;
  PinColour loop_, background_, waveform_, shading_;
  int32_t shading_x_ = 0, shading_y_ = 0;
  const sample_bank::SlotInfo* wave_record_ = nullptr;
  int32_t shown_state_ = -2;
  uint32_t first_ = 0, end_ = 0;
  int32_t right_offset_ = 0;
  uint32_t loop_start_ = 0, loop_end_ = 0;
  bool recompute_ = false;
  platform::Point lanes_[2][kLanePoints] = {};
  PeakSummary peaks_;  // of the buffer loaded, for Peak
  WaveBlocks blocks_;
  bool counted_ = false;
};

}  // namespace waveform_display
