#pragma once
// The display's audio side: decides which file is shown and when it is read
// again, turns the four percent inputs into a window of sample addresses,
// and sends both to its GUI side, which reads the file and paints.

#include <cstdint>

#include "common/library_state.h"
#include "common/module_skeleton.h"
#include "common/sample_link.h"
#include "wave_blocks.h"

namespace waveform_display {

using namespace sample_bank;

// Pin numbers. Pins 0 to 12 are the audio side's (its DSP pin numbers equal
// them); the GUI-only pins follow, read by the panel by these numbers.
enum Pin {
  kLink,
  kSampleNumber,
  kFileName,
  kStereoMode,
  kNormalise,
  kLoFi,
  kStart,
  kSize,
  kLoopStart,
  kLoopEnd,
  kInvert,
  kReverse,
  kUpdateRate,
  kBackgroundRed,  // first GUI-only pin
  kBackgroundGreen,
  kBackgroundBlue,
  kWaveformRed,
  kWaveformGreen,
  kWaveformBlue,
  kLoopRed,
  kLoopGreen,
  kLoopBlue,
  kDisplayMode,
  kWaveMode,
  kDisplayActive,
  kGuiFxMode,
  kBackgroundAlpha,
  kWaveformAlpha,
  kLoopAlpha,
  kShadingRed,
  kShadingGreen,
  kShadingBlue,
  kShadingAlpha,
  kShadingX,
  kShadingY,
  kPinCount
};

// Messages to the GUI side (their index); the GUI side answers a load
// request with the reader's result, which the audio side does not examine.
constexpr int kMessageWindow = 0;
constexpr int kMessageLoad = 1;

// The part of the wave record to show, as the GUI side receives it. Seven
// 32-bit words; addresses are words, so the arithmetic that forms them
// never leaves the integers.
struct DisplayWindow {
  uint32_t first;           // first sample shown (left or mono), or kNoWindow
  uint32_t end;             // one past the last sample shown, or kNoWindow
  uint32_t view_flags;      // Invert in bits 0-15, Reverse in bits 16-31 (0 or 1 each)
  int32_t right_offset;     // first right-channel cell; 0 for mono data
  uint32_t wave_record;     // address of the wave record; 0 in the empty form
  uint32_t loop_start;      // address of the loop-start sample
  uint32_t loop_end;        // address of the loop-end sample
};
static_assert(sizeof(DisplayWindow) == 28);
constexpr uint32_t kNoWindow = 0xFFFFFFFFu;

constexpr int32_t kLoadPending = 12345678;

// What the messages to the GUI side name. A host may deliver them after the
// audio side has gone, so the records live in the library's pool, which
// outlives every instance; withdrawn, they ask for no load and show no wave.
// The load message's value is the request's address, the window message's
// the window's.
struct DisplayMailbox {
  LoadRequest request{};  // the GUI side reads its first 14 words; unchanged while out
  library_state::Handover handover;
  char path[kPathBytes] = {};  // the file to load; the request's path names it
  DisplayWindow window{kNoWindow, kNoWindow, 0, 0, 0, 0, 0};
};

class Module : public PinTableModule<Module> {
 public:
  Module(HostCallback host, int host_cookie);
  static const PinSpec<Module> kPins[kPinCount];
  ~Module() override;

  void moduleOpen() override;
  void moduleClose() override {}
  void pinStatusChanged(SEPin* pin) override;
  void guiMessage(int value, int index, void* ptr) override;

  void updateDisplay(int buffer_offset, int sample_count);

  // Bound pin variables, kept current by the host.
  float* link_buffer_ = nullptr;
  float* start_buffer_ = nullptr;
  float* size_buffer_ = nullptr;
  float* loop_start_buffer_ = nullptr;
  float* loop_end_buffer_ = nullptr;
  char* file_name_text_ = nullptr;  // the text is copied with HR_PIN_TEXT_COPY instead
  int16_t sample_number_ = 0;
  int16_t stereo_mode_ = kStereo;
  int16_t normalise_ = 0;
  int16_t lofi_ = 1;
  int16_t invert_ = 0;
  int16_t reverse_ = 0;
  int16_t update_rate_ = 20;

 private:
  void choose();
  void applyOptionRule();
  void applyUpdateRate();
  void readStreaming(SEPin* pin);
  bool buildPath();
  void sendLoadRequest();
  void takeWaveRecord();
  void fillWindow(int buffer_offset);
  // A link value counts as a bank only once the bank list holds it.
  bool bankKnown() const { return link_proven_; }
  const SlotInfo* bankRecord(int slot) const;
  // The busy flag's claims are made in the name of the request record, so
  // that the reader on the GUI side can tell the claim of its request.
  const void* claimant() const { return &box_.request; }

  static constexpr uint32_t kNoLink = 0xFFFFFFFFu;

  bool file_name_connected_ = false;
  bool link_connected_ = false;
  int32_t timeout_countdown_ = 0;
  int32_t timeout_length_ = 0;     // samples: 20 s at the rate read at open
  int32_t load_pending_ = 0;       // kLoadPending while a request is out
  uint32_t next_update_clock_ = 0;
  int32_t update_interval_ = -1;   // samples between paced windows; -1 every call
  double window_scale_ = 0.0;      // frames of the wave record x 0.1: percent to frames
  const SlotInfo* chosen_record_ = nullptr;
  // The pool's record, or this object's own when the pool had none to give
  // (then no message goes out).
  library_state::PooledRecord<DisplayMailbox> mailbox_;
  DisplayMailbox& box_;
  float normalise_level_ = 0.0f;
  bool reload_ = false;
  WaveBlocks blocks_;
  bool counted_ = false;
  int16_t last_stereo_ = -1, last_normalise_ = -1, last_lofi_ = -1;
  bool streaming_[4] = {};  // Start, Size, Loop Start, Loop End
  int streaming_count_ = 0;
  uint32_t link_bits_ = kNoLink;  // the last link sample, as bits
  bool link_proven_ = false;      // link_bits_ is a listed bank's INFO block
  sample_bank::BankList* bank_list_ = nullptr;
  uint32_t data_start_ = 0;
  int32_t frame_count_ = 0;
  int32_t right_offset_ = 0;
  int32_t seen_state_ = -1;
  bool display_due_ = false;
  int16_t chosen_slot_ = -1;
};

}  // namespace waveform_display
