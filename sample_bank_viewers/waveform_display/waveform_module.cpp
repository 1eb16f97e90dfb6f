#include "waveform_module.h"

#include <cmath>
#include <cstring>

#include "common/choice_list.h"
#include "common/pin_table.h"
#include "common/sample_options.h"
#include "waveform_panel.h"

namespace waveform_display {
namespace {

constexpr auto kSlotList = choice_list::numberList<1, kSlotCount>();
constexpr char kUpdateRates[] =
    "OFF,5Hz=5,10Hz=10,20Hz=20,30Hz=30,40Hz=40,50Hz=50,60Hz=60,70Hz=70,80Hz=80,90Hz=90,"
    "100Hz=100";

// A GUI-side integer pin: no default, a hint or none.
constexpr PinSpec<Module> guiInt(const char* label, const char* hint) {
  return {label, DR_INPUT, DT_IVALUE, nullptr, hint, IO_UI_COMMUNICATION, nullptr};
}
constexpr PinSpec<Module> guiChoice(const char* label, const char* list) {
  return {label, DR_INPUT, DT_CHOICE, nullptr, list, IO_UI_COMMUNICATION, nullptr};
}

}  // namespace

const PinSpec<Module> Module::kPins[kPinCount] = {
    {">ZQ_Dravel Link (Option 1)", DR_INPUT, DT_FSAMPLE, "", nullptr, 0,
     bind<&Module::link_buffer_>},
    {"Sample # (Option 1)", DR_INPUT, DT_CHOICE, "0", kSlotList.data(), IO_SETTING_CHOICE,
     bind<&Module::sample_number_>},
    {"Sample Filename (Option 2)", DR_INPUT, DT_STRING, nullptr, "wav", IO_FILE_TEXT,
     bind<&Module::file_name_text_>},
    {"Stereo Mode", DR_INPUT, DT_CHOICE, "1", "Mono,Stereo", 0, bind<&Module::stereo_mode_>},
    {"Normalise (dBFS)", DR_INPUT, DT_CHOICE, "0", "OFF,0 dB,-6 dB,-12 dB,-18 dB,-24 dB", 0,
     bind<&Module::normalise_>},
    {"LoFi", DR_INPUT, DT_CHOICE, "1", "OFF=1,1/2=2,1/4=4,1/8=8,1/16=16", 0,
     bind<&Module::lofi_>},
    {"Start % (Display)", DR_INPUT, DT_FSAMPLE, "0", "99.99,0,99.99,0", 0,
     bind<&Module::start_buffer_>},
    {"Size % (Display)", DR_INPUT, DT_FSAMPLE, "100", "100,0.001,100,0.001", 0,
     bind<&Module::size_buffer_>},
    {"Loop Start %", DR_INPUT, DT_FSAMPLE, "0", "99.99,0,99.99,0", 0,
     bind<&Module::loop_start_buffer_>},
    {"Loop End % (* Not Size!)", DR_INPUT, DT_FSAMPLE, "0", "100,0.001,100,0.001", 0,
     bind<&Module::loop_end_buffer_>},
    {"Invert", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::invert_>},
    {"Reverse", DR_INPUT, DT_CHOICE, "0", "Foward,Reverse", 0, bind<&Module::reverse_>},
    {"Update Rate (Hz)", DR_INPUT, DT_CHOICE, "20", kUpdateRates, 0,
     bind<&Module::update_rate_>},
    guiInt("Background Red", "0"),
    guiInt("Background Green", "0"),
    guiInt("Background Blue", "0"),
    guiInt("Waveform Red", "255"),
    guiInt("Waveform Green", "255"),
    guiInt("Waveform Blue", "255"),
    guiInt("Loop Red", "255"),
    guiInt("Loop Green", "255"),
    guiInt("Loop Blue", "255"),
    guiChoice("Display Mode", "Solid,Line 1,Line 2, Line 3"),
    guiChoice("Wave Mode", "Quick, Peak"),
    guiChoice("Display Active", "OFF,ON"),
    guiChoice("GUI_FX_Mode", "OFF,Blend,Blend+Smooth"),
    guiInt("Background Alpha (blend)", nullptr),
    guiInt("Waveform Alpha (blend)", nullptr),
    guiInt("Loop Alpha (blend)", nullptr),
    guiInt("Shading Red", nullptr),
    guiInt("Shading Green", nullptr),
    guiInt("Shading Blue", nullptr),
    guiInt("Shading Alpha (blend)", nullptr),
    guiInt("Shading X%", nullptr),
    guiInt("Shading Y%", nullptr),
};

namespace {

constexpr char kAbout[] =
    "Sample Wave Display_2\n"
    "Ver:2.90\n"
    "\n"
    "Displays Sample waves or Sections of samples\n"
    "\n"
    "*Note: The Display only updates when 'Playing' in SE";

constexpr double kPercentToFrames = 0.1;  // an input of 1.0 stands for 10 %
constexpr double kTimeoutSeconds = 20.0;
constexpr int kSampleBytes = 2;           // the reader keeps 16-bit cells
// Frame indices are kept within this, far beyond any buffer a 32-bit
// process holds, so sums of two never leave 64 bits.
constexpr double kIndexBound = 9.0e15;

// A percent input as a frame index: v x scale, truncated toward zero. NaN
// reads as 0; huge values are held at the bound.
int64_t frameIndex(float v, double scale) {
  const double x = static_cast<double>(v) * scale;
  if (std::isnan(x)) return 0;
  if (x >= kIndexBound) return static_cast<int64_t>(kIndexBound);
  if (x <= -kIndexBound) return -static_cast<int64_t>(kIndexBound);
  return static_cast<int64_t>(x);
}

int64_t atLeastZero(int64_t v) { return v < 0 ? 0 : v; }

// The shown section [first, end) of frames frames, from the Start and Size
// indices: a negative Size ends the section at Start, a Size of 0 shows one
// sample, and a section running off the end shows the last n samples.
void section(int64_t start, int64_t size, int64_t frames, int64_t* first, int64_t* end) {
  int64_t s = atLeastZero(start);
  int64_t n = size;
  if (n < 0) {
    *first = atLeastZero(s + n);
    n = -n;
  } else if (n == 0) {
    *first = s;
    n = 1;
  } else {
    *first = s;
  }
  if (*first + n > frames) {
    *end = frames;
    *first = atLeastZero(frames - n);
  } else {
    *end = *first + n;
  }
}

library_state::RecordPool<DisplayMailbox> g_mailboxes;

// A sample of an input buffer, or 0 when the host gave none.
float sampleAt(const float* buffer, int offset) { return buffer ? buffer[offset] : 0.0f; }

// trunc(rate x 20) samples, held within the int32 range.
int32_t timeoutSamples(float rate) {
  const double samples = static_cast<double>(rate) * kTimeoutSeconds;
  if (!(samples > 0.0)) return 0;
  return samples >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(samples);
}

}  // namespace

Module::Module(HostCallback host, int host_cookie)
    : PinTableModule(host, host_cookie),
      mailbox_(g_mailboxes),
      box_(mailbox_.get()) {}

Module::~Module() {
  // A request still out will never be answered for us: the other displays
  // of the library must not wait for it (a running reader keeps its claim).
  displayWords().busy.releaseHeldBy(claimant());
  leaveWaveBlocks(blocks_, true, counted_);
  // The mailbox goes back withdrawn after this: a message still on its way
  // finds nothing to load or show.
}

void Module::moduleOpen() {
  const unsigned host_id = hostId();
  SEModule_base::moduleOpen();
  switchProcess(processOf<&Module::updateDisplay>());

  next_update_clock_ = static_cast<uint32_t>(SampleClock());
  timeout_length_ = timeoutSamples(currentSampleRate());
  displayWords().host_rate = currentSampleRate();
  // A host that reports no status for the Update Rate still paces by it.
  applyUpdateRate();

  chosen_slot_ = -1;
  link_bits_ = kNoLink;
  link_proven_ = false;
  seen_state_ = -1;
  chosen_record_ = nullptr;

  attachWaveBlocks(*this, host_id, blocks_);
  attachBankList(*this, &bank_list_);
  enterWaveBlocks(blocks_, true, counted_);

  last_stereo_ = last_normalise_ = last_lofi_ = -1;
  for (bool& s : streaming_) s = false;
  streaming_count_ = 0;
  reload_ = false;
  if (load_pending_ != kLoadPending) load_pending_ = 0;  // an outstanding request stays out
  timeout_countdown_ = timeout_length_;
  display_due_ = true;

  file_name_connected_ = pinAt(kFileName)->hasConnection();
  link_connected_ = pinAt(kLink)->hasConnection();
}

// ---- pin events ----

void Module::pinStatusChanged(SEPin* pin) {
  switch (pin->getIndex()) {
    case kLink: {
      if (!link_connected_) break;
      // The address travels in the sample's bits; a float could quiet them.
      const uint32_t bits = pin->currentSampleBits();
      if (bits != link_bits_) {
        link_bits_ = bits;
        link_proven_ = provenBank(bank_list_, bits) != nullptr;
        chosen_record_ = nullptr;
        choose();
      } else if (chosen_record_ && chosen_record_->state_word != seen_state_) {
        choose();
      }
      break;
    }
    case kSampleNumber:
      if (sample_number_ != chosen_slot_) choose();
      break;
    case kFileName:
      reload_ = true;
      display_due_ = true;
      break;
    case kNormalise:
      normalise_level_ = normaliseLevel(normalise_);
      applyOptionRule();
      break;
    case kStereoMode:
    case kLoFi:
      applyOptionRule();
      break;
    case kStart:
    case kSize:
    case kLoopStart:
    case kLoopEnd:
      readStreaming(pin);
      break;
    case kInvert:
    case kReverse:
      display_due_ = true;
      break;
    case kUpdateRate:
      applyUpdateRate();
      break;
    default:
      break;
  }
}

const SlotInfo* Module::bankRecord(int slot) const {
  return intToAddress<const SlotInfo>(static_cast<int>(link_bits_)) + slot;
}

void Module::choose() {
  if (!link_connected_ || !bankKnown()) return;
  if (sample_number_ < 0 || sample_number_ >= kSlotCount) {
    seen_state_ = -1;  // the slot chosen before stays chosen
    return;
  }
  chosen_slot_ = sample_number_;
  chosen_record_ = bankRecord(chosen_slot_);
  seen_state_ = chosen_record_->state_word;
  reload_ = true;
  display_due_ = true;
}

void Module::applyOptionRule() {
  if (stereo_mode_ == last_stereo_ && normalise_ == last_normalise_ && lofi_ == last_lofi_) return;
  last_stereo_ = stereo_mode_;
  last_normalise_ = normalise_;
  last_lofi_ = lofi_;
  reload_ = true;
  display_due_ = true;
}

void Module::applyUpdateRate() {
  // OFF, and any rate below it that a stored patch holds, sends every call.
  if (update_rate_ <= 0) {
    update_interval_ = -1;
    return;
  }
  const double interval = static_cast<double>(currentSampleRate()) / update_rate_;
  update_interval_ = interval >= 0.0 && interval < 2147483647.0 ? static_cast<int32_t>(interval) : -1;
}

void Module::readStreaming(SEPin* pin) {
  streaming_[pin->getIndex() - kStart] = pin->getStatus() == PS_STREAMING;
  display_due_ = true;
  streaming_count_ = 0;
  for (bool s : streaming_) streaming_count_ += s ? 1 : 0;
}

// ---- process ----

bool Module::buildPath() {
  if (file_name_connected_) {
    copyPinText(kFileName, box_.path, kPathBytes);
    return true;
  }
  if (chosen_slot_ < 0 || !bankKnown()) return false;
  // Record 0 names the FILE block; -1 there means no loader has written it.
  const void* files = bankRecord(0)->file_table;
  if (!files || addressToInt(files) == -1) return false;
  // The loader may rewrite the entry meanwhile: the copy stays within it.
  const char* entry = static_cast<const char*>(files) + kPathBytes * chosen_slot_;
  size_t n = 0;
  char* path = box_.path;
  while (n < kPathBytes - 1 && entry[n]) {
    path[n] = entry[n];
    ++n;
  }
  path[n] = '\0';
  return true;
}

void Module::sendLoadRequest() {
  blocks_.info->state_word = -1;
  LoadRequest& request = box_.request;
  request.path = box_.path;
  request.slot_info = blocks_.info;
  request.buffer_cell = blocks_.buff;
  request.reserved = 0;
  request.normalise_level = normalise_level_;
  request.host_rate = displayWords().host_rate;
  request.lofi = lofiFactor(lofi_);
  request.stereo_mode = stereo_mode_ != 0 ? kStereo : kMono;
  request.normalise_index = normalise_ >= 0 && normalise_ < kNormaliseChoices ? normalise_ : 0;
  request.slot = 0;
  request.id_block = blocks_.id;
  request.buff_block = blocks_.buff;
  request.info_block = blocks_.info;
  request.file_block = nullptr;
  load_pending_ = kLoadPending;
  timeout_countdown_ = timeout_length_;
  if (!mailbox_.pooled()) return;
  box_.handover.sent();
  sendToGui(this, addressToInt(&request), kMessageLoad, &request);
}

void Module::takeWaveRecord() {
  const SlotInfo& record = *blocks_.info;
  data_start_ = static_cast<uint32_t>(addressToInt(record.sample_data));
  frame_count_ = record.frame_count < 0 ? 0 : record.frame_count;
  right_offset_ = record.right_offset;
  window_scale_ = frame_count_ * kPercentToFrames;
}

void Module::fillWindow(int offset) {
  DisplayWindow& window = box_.window;
  if (!blocks_.complete() || blocks_.info->state_word == -1) {
    window = {kNoWindow, kNoWindow, 0, 0, 0, 0, 0};
    return;
  }
  const int64_t frames = frame_count_;
  int64_t first = 0, end = 0;
  section(frameIndex(sampleAt(start_buffer_, offset), window_scale_),
          frameIndex(sampleAt(size_buffer_, offset), window_scale_), frames, &first, &end);
  // Loop positions are only compared by the panel; one frame beyond either
  // end of the data keeps every comparison of a position past it.
  const auto loopIndex = [&](const float* buffer) {
    const int64_t i = frameIndex(sampleAt(buffer, offset), window_scale_);
    return i < -1 ? -1 : i > frames + 1 ? frames + 1 : i;
  };
  const auto address = [&](int64_t index) {
    return data_start_ + static_cast<uint32_t>(index * kSampleBytes);
  };
  window.first = address(first);
  window.end = address(end);
  window.view_flags = (invert_ != 0 ? 1u : 0u) | (reverse_ != 0 ? 1u : 0u) << 16;
  window.right_offset = right_offset_;
  window.wave_record = static_cast<uint32_t>(addressToInt(blocks_.info));
  window.loop_start = address(loopIndex(loop_start_buffer_));
  window.loop_end = address(loopIndex(loop_end_buffer_));
}

void Module::updateDisplay(int buffer_offset, int sample_count) {
  DisplayWords& words = displayWords();
  if (load_pending_ == kLoadPending) {
    timeout_countdown_ -= sample_count;
    if (timeout_countdown_ > 0) return;
    // No answer: ask again with what the inputs say then.
    load_pending_ = 0;
    reload_ = true;
    display_due_ = true;
    words.busy.releaseHeldBy(claimant());
    return;
  }
  // While another instance's request is out, or the reader runs, this call
  // does nothing at all; it neither paces nor sleeps.
  if (!words.busy.claim(claimant())) return;

  if (reload_) {
    if (blocks_.complete() && buildPath()) {
      reload_ = false;
      sendLoadRequest();  // the busy flag stays claimed until the reader or the time-out frees it
      return;
    }
    reload_ = false;
  }
  if (blocks_.complete()) takeWaveRecord();
  words.busy.release();

  if (display_due_) {
    bool send = true;
    if (streaming_count_ != 0) {
      const uint32_t now = static_cast<uint32_t>(SampleClock());
      if (now < next_update_clock_) {
        send = false;
      } else {
        next_update_clock_ = now + static_cast<uint32_t>(update_interval_);
      }
    } else {
      display_due_ = false;  // the only window until the next event
    }
    if (send) {
      fillWindow(buffer_offset);
      if (mailbox_.pooled()) sendToGui(this, addressToInt(&box_.window), kMessageWindow, nullptr);
    }
  }
  if (streaming_count_ == 0) sleep();
}

void Module::guiMessage(int, int, void*) {
  // While our claim still stands, the request it holds has not been read:
  // the answer is a late one to a request given up after the time-out.
  if (!displayWords().busy.heldBy(claimant())) load_pending_ = 0;
}

}  // namespace waveform_display

const LibraryDescription kLibrary =
    describeLibrary<waveform_display::Module, waveform_display::GuiModule>({
        .title = "ZQ_Sample_Wave_Display2",
        .ident = "Sample_Wave_Display2_ZQ2008",
        .about = waveform_display::kAbout,
        .sdk_revision = 2240,
        .option_bits = 0x40,
        .view_bits = 0x180,
        .panel = {waveform_display::kPanelWidth, waveform_display::kPanelHeight, 1},
    });
