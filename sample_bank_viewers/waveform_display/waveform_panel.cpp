#include "waveform_panel.h"

#include <cstring>

#include "common/sample_convert.h"

namespace waveform_display {
namespace {

using platform::Point;

constexpr int kNoShownState = -2;
using wav::Extended;
constexpr double kSampleScale = 1.0 / 32768.0;  // a 16-bit cell as a value of about +/-1
constexpr int kMaxLineWidth = 3;                // Display Mode "Line 3"

// Display Mode as drawn: 0 Solid, or a line width of 1 to 3 pixels. A
// stored patch may hold anything; the rest draws Solid.
int lineWidthOf(int32_t display_mode) {
  return display_mode >= 1 && display_mode <= kMaxLineWidth ? display_mode : 0;
}

uint32_t wordOf(const void* p) { return static_cast<uint32_t>(addressToInt(p)); }

// One end of the gradient: size x percent / 100, kept in the int range.
int32_t gradientEnd(int size, int32_t percent) {
  const int64_t v = int64_t{size} * percent / 100;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

GuiModule::GuiModule(HostCallback host, int host_cookie) : SEGUI_base(host, host_cookie) {}

GuiModule::~GuiModule() {
  leaveWaveBlocks(blocks_, false, counted_);
}

// ---- pins ----

const ColourGroup<GuiModule> GuiModule::kColourGroups[] = {
    {kBackgroundRed, kBackgroundGreen, kBackgroundBlue, kBackgroundAlpha, &GuiModule::background_,
     true},
    {kLoopRed, kLoopGreen, kLoopBlue, kLoopAlpha, &GuiModule::loop_, true},
    // The waveform colour is never off.
    {kWaveformRed, kWaveformGreen, kWaveformBlue, kWaveformAlpha, &GuiModule::waveform_, false},
    {kShadingRed, kShadingGreen, kShadingBlue, kShadingAlpha, &GuiModule::shading_, false},
};

const PanelValuePin<GuiModule> GuiModule::kValuePins[] = {
    {kDisplayMode, &GuiModule::display_mode_}, {kWaveMode, &GuiModule::wave_mode_},
    {kDisplayActive, &GuiModule::display_active_}, {kGuiFxMode, &GuiModule::fx_mode_},
    {kShadingX, &GuiModule::shading_x_},         {kShadingY, &GuiModule::shading_y_},
};

void GuiModule::storePin(int pin, int value) {
  if (!storeColourPin(kColourGroups, *this, pin, value)) storePanelPin(kValuePins, *this, pin, value);
}

void GuiModule::readColours() {
  for (int pin = kBackgroundRed; pin <= kShadingY; ++pin) storePin(pin, guiPinAt(pin)->readInt());
}

void GuiModule::guiOpen(bool flag) {
  SEGUI_base::guiOpen(flag);
  last_width_ = last_height_ = -1;
  readColours();
  if (shading_x_ == 0 && shading_y_ == 0) {
    shading_x_ = shading_y_ = 100;
    guiPinAt(kShadingX)->writeInt(100);
    guiPinAt(kShadingY)->writeInt(100);
  }
  invert_ = reverse_ = 0;
  wave_record_ = nullptr;
  shown_state_ = kNoShownState;
}

void GuiModule::requestRepaint() {
  if (repaint_.request(*this)) recompute_ = true;
}

void GuiModule::guiPinChanged(GuiPinHandle* pin) {
  const int p = pin->index;
  const int value = pin->readInt();
  storePin(p, value);
  // Peak draws Solid: the host's report of this write stores the 0.
  if ((p == kDisplayMode && wave_mode_ != 0 && value != 0) || (p == kWaveMode && value != 0))
    guiPinAt(kDisplayMode)->writeInt(0);
  if (p == kWaveMode && wave_record_ && shown_state_ != kNoShownState && !summarised())
    summarise(wave_record_);
  requestRepaint();
}

// ---- messages from the audio side ----

void GuiModule::takeRequest(int address) {
  auto* box = intToAddress<DisplayMailbox>(address);
  if (!box) return;
  // The record outlives the audio side, which may have gone before this
  // message came: then it is withdrawn and asks for nothing, or a later
  // instance has taken it. What it names lies in the display's blocks.
  const sample_bank::LoadRequest request = box->request;
  // The blocks this side joined are the ones it leaves.
  if (request.id_block && (!counted_ || request.id_block == blocks_.id)) {
    blocks_.id = request.id_block;
    blocks_.info = request.info_block;
    blocks_.buff = request.buff_block;
    enterWaveBlocks(blocks_, false, counted_);
  }
  int answered;
  if (box->handover.answered(&answered)) {
    sendToDsp(this, answered, 0, nullptr);
    return;
  }
  if (!box->handover.take()) return;
  const int result = loadWaveform(request, &box->request);
  DisplayWords& words = displayWords();
  if (result == 0) {
    request.slot_info->state_word = words.serial;
    words.serial = loading::serialAfter(words.serial);
  }
  box->handover.finish(result);
  sendToDsp(this, result, 0, nullptr);
  if (result == 0) summarise(request.slot_info);
  recompute_ = true;
  repaint_.requestAlways(*this);
}

void GuiModule::takeWindow(int address) {
  const auto* source = intToAddress<const volatile uint32_t>(address);
  if (!source) return;
  // Read twice: a window the audio side rewrote meanwhile differs between
  // the reads and is dropped; the next one it sends is whole.
  constexpr int kWords = sizeof(DisplayWindow) / sizeof(uint32_t);
  uint32_t once[kWords], again[kWords];
  for (int k = 0; k < kWords; ++k) once[k] = source[k];
  for (int k = 0; k < kWords; ++k) again[k] = source[k];
  DisplayWindow w;
  std::memcpy(&w, once, sizeof w);
  const bool whole = std::memcmp(once, again, sizeof once) == 0;

  const auto* record = intToAddress<const sample_bank::SlotInfo>(static_cast<int>(w.wave_record));
  // Once a request has named the blocks, no other record is ours to read.
  const bool ours = !blocks_.info || record == blocks_.info;
  first_ = w.first;
  end_ = w.end;
  right_offset_ = w.right_offset;
  wave_record_ = whole && ours ? record : nullptr;
  loop_start_ = w.loop_start;
  loop_end_ = w.loop_end;
  invert_ = static_cast<int32_t>(w.view_flags & 0x0000FFFFu);
  reverse_ = static_cast<int32_t>(w.view_flags & 0xFFFF0000u);
  shown_state_ = wave_record_ && wave_record_->state_word != -1 ? wave_record_->state_word
                                                                 : kNoShownState;
  if (wave_record_ && shown_state_ != kNoShownState && !summarised()) summarise(wave_record_);
  requestRepaint();
}

void GuiModule::dspMessage(int value, int index, void*) {
  if (index == kMessageLoad)
    takeRequest(value);
  else
    takeWindow(value);
}

// ---- painting ----

// The window belongs to the buffer loaded now.
bool GuiModule::showsWave() const {
  return display_active_ != 0 && wave_record_ && wave_record_->state_word != -1 &&
         wave_record_->state_word == shown_state_ && windowFits();
}

// Every sample a lane reads lies inside the record's data: a window that
// points elsewhere (forged, or from another load) draws nothing.
bool GuiModule::windowFits() const {
  const sample_bank::SlotInfo& r = *wave_record_;
  const uint64_t data = wordOf(r.sample_data);
  const int64_t frames = r.frame_count;
  if (data == 0 || frames < 1 || right_offset_ != r.right_offset) return false;
  // Planar stereo: the right channel follows the left one and its guard cell.
  if (right_offset_ != 0 && (right_offset_ < frames || right_offset_ > frames + 1)) return false;
  const uint64_t data_end = data + 2 * static_cast<uint64_t>(frames);
  return first_ >= data && end_ > first_ && end_ <= data_end && ((first_ - data) & 1) == 0 &&
         ((end_ - first_) & 1) == 0;
}

int16_t GuiModule::sampleAt(uint32_t index) const {
  int16_t v;
  std::memcpy(&v, intToAddress<const char>(static_cast<int>(first_ + 2 * index)), sizeof v);
  return v;
}

// The summary of the buffer the wave record holds now, made when a load of
// ours finished or, when another display sharing the blocks loaded since,
// when the next window arrives: never in a paint.
void GuiModule::summarise(const sample_bank::SlotInfo* r) {
  if (wave_mode_ == 0) return;  // Quick reads one sample a column: no summary needed
  if (!r || r->state_word == -1 || r->frame_count < 1 || r->right_offset < 0) {
    peaks_.clear();
    return;
  }
  const auto count = static_cast<uint32_t>(r->right_offset) + static_cast<uint32_t>(r->frame_count);
  const auto* cells = static_cast<const int16_t*>(r->sample_data);
  if (!peaks_.holds(cells, count, r->state_word)) peaks_.build(cells, count, r->state_word);
}

bool GuiModule::summarised() const {
  const sample_bank::SlotInfo& r = *wave_record_;
  return peaks_.holds(static_cast<const int16_t*>(r.sample_data),
                      static_cast<uint32_t>(r.right_offset) + static_cast<uint32_t>(r.frame_count),
                      r.state_word);
}

// The extremes of window samples from..to, both included: from the summary
// when it holds this buffer, else by reading them.
void GuiModule::peakOf(uint32_t from, uint32_t to, int16_t& lo, int16_t& hi) const {
  if (summarised()) {
    const uint32_t base = (first_ - wordOf(wave_record_->sample_data)) / 2;
    peaks_.range(base + from, base + to, lo, hi);
    return;
  }
  lo = INT16_MAX;
  hi = INT16_MIN;
  for (uint32_t j = from; j <= to; ++j) {
    const int16_t s = sampleAt(j);
    if (s < lo) lo = s;
    if (s > hi) hi = s;
  }
}

void GuiModule::buildLane(const Geometry& g, const Lane& lane) {
  const int w = g.columns;
  const double scale = lane.scale;
  const bool peak = wave_mode_ != 0;
  // The last sample of the window: float steps never reach past it.
  const uint32_t last = g.frames - 1;
  uint32_t previous = lane.first_index;
  for (int i = 0; i < w; ++i) {
    uint32_t k = static_cast<uint32_t>(static_cast<float>(i) * g.step);
    if (k > last) k = last;
    k += lane.first_index;
    double top;
    int bottom = lane.centre;
    if (!peak) {
      top = sampleAt(k) * kSampleScale;
      if (invert_) top = -top;
    } else {
      // A sample with its sign bit clear raises the maximum from 0, any
      // other lowers the minimum from 0.
      int16_t lowest, highest;
      peakOf(previous, k, lowest, highest);
      double high = highest > 0 ? highest * kSampleScale : 0.0;
      double low = lowest < 0 ? lowest * kSampleScale : 0.0;
      if (invert_) {
        high = -high;
        low = -low;
      }
      top = high;
      bottom = static_cast<int>(lane.centre - low * scale);
    }
    previous = k;
    const int y = static_cast<int>(lane.centre - static_cast<Extended>(top) * scale);
    const int x = reverse_ ? w - 1 - i : i;
    lane.points[i + 1] = {x, y};
    lane.points[2 * w - i] = {x, bottom};
  }
  const Point rim = {reverse_ ? w : 0, lane.centre};
  lane.points[0] = rim;
  lane.points[2 * w + 1] = rim;
  if (!reverse_) lane.points[w + 1].x = w;
}

void GuiModule::paintLoop(paint::Painter& painter, const Geometry& g) {
  if (loop_.none() || !(loop_end_ > loop_start_ && first_ < loop_end_ && loop_start_ < end_)) return;
  const Extended step = g.step;  // the divisions at extended precision
  const int w = g.columns;
  const int a = first_ > loop_start_ ? 0 : static_cast<int>(((loop_start_ - first_) / 2) / step);
  const int b = loop_end_ > end_ ? w + 1 : static_cast<int>(((loop_end_ - first_) / 2) / step);
  const int left = reverse_ ? w - b - 1 : a;
  const int right = reverse_ ? w - a : b + 1;
  painter.fillRect(loop_, left, 0, right - left, g.height + 1);
}

void GuiModule::drawGui(void* device_context, WindowInfo* wi) {
  const wav::NearestRounding rounding;  // extended precision, whatever the host thread's x87 mode
  repaint_.painted();
  Geometry g{};
  g.columns = wi->width < kMaxColumns ? wi->width : kMaxColumns;
  g.height = wi->height;
  // Less than one pixel has no column to draw, and no step to divide by.
  if (g.columns < 1 || g.height < 1) return;
  if (g.columns != last_width_ || g.height != last_height_) recompute_ = true;
  g.mid = static_cast<int>(g.height * 0.5f);
  g.upper = g.mid / 2;
  g.lower = g.upper + g.mid;
  g.frames = (end_ - first_) / 2;
  g.step = static_cast<float>(g.frames) / static_cast<float>(g.columns);
  const int w = g.columns;
  const int h = g.height;

  // GUI_FX_Mode OFF paints with GDI, Blend with GDI+, Blend+Smooth smoothed
  // (and so does anything above it that a stored patch holds).
  paint::Canvas canvas(device_context, fx_mode_ > 1    ? paint::kGdiplusSmooth
                                       : fx_mode_ == 0 ? paint::kGdi
                                                       : paint::kGdiplus);
  paint::Painter& painter = canvas.painter();
  if (!background_.none()) painter.fillRect(background_, 0, 0, w + 1, h + 1);
  if (!showsWave()) return;

  paintLoop(painter, g);

  const bool stereo = right_offset_ != 0;
  const int centres[] = {g.mid, g.upper, g.lower};
  for (int c = 0; c < (stereo ? 3 : 1); ++c) painter.line(waveform_, 1, 0, centres[c], w, centres[c]);

  const int line_width = lineWidthOf(display_mode_);
  const paint::Shading shading{{0, 0}, {gradientEnd(w, shading_x_), gradientEnd(h, shading_y_)},
                               shading_.argb};
  const Lane lanes[2] = {
      {stereo ? g.upper : g.mid, static_cast<float>(h * (stereo ? 0.25f : 0.5f)), lanes_[0], 0},
      {g.lower, static_cast<float>(h * 0.25f), lanes_[1], static_cast<uint32_t>(right_offset_)},
  };
  for (int n = 0; n < (stereo ? 2 : 1); ++n) {
    const Lane& lane = lanes[n];
    if (recompute_) {
      if (!stereo || n == 1) {
        last_width_ = w;
        last_height_ = h;
        recompute_ = false;
      }
      buildLane(g, lane);
    }
    if (line_width == 0)
      painter.fillPolygon(waveform_, &shading, lane.points, 2 * w + 1);
    else
      painter.polyline(waveform_, line_width, lane.points + 1, w);
  }
}

}  // namespace waveform_display
