// Splits one MIDI stream: the primary channel's notes, transposed and
// reshaped by a velocity curve, to "MIDI Notes"; a second channel's notes
// and other messages to outputs of their own; and the primary channel's
// bender, aftertouch and four controllers as smoothed audio signals.

#include <cmath>
#include <cstdint>

#include "common/midi_choice_lists.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/repeated_pins.h"
#include "common/sleep_countdown.h"
#include "common/velocity_contour.h"
#include "host_interface/se_midi.h"

namespace midi_split_controllers {
namespace {

enum Pin {
  kMidiIn,
  kChannel,
  kTranspose,
  kContour,
  kNotesOut,
  kChannel2,
  kTranspose2,
  kNotes2Out,
  kOther2Out,
  kTrackingMode,
  kBenderTracking,
  kAftertouchTracking,
  kController1,
  kController1Tracking,
  kController2,
  kController2Tracking,
  kController3,
  kController3Tracking,
  kController4,
  kController4Tracking,
  kReduceMessages,
  kControllersActive,
  kBenderOut,
  kAftertouchOut,
  kController1Out,
  kController2Out,
  kController3Out,
  kController4Out,
  kPinCount
};

// The six signal outputs, in pin order.
enum Signal { kBender, kAftertouch, kCc1, kCc2, kCc3, kCc4, kSignalCount };

enum TrackingMode { kTime, kRate };

constexpr int kNoTranspose = -1000;  // no Transpose value seen since open
constexpr int kOff = -1;             // an unused second channel or controller
constexpr double kHoldOffMs = 150.0;
constexpr double kSecondsPerMs = 0.001;
// A tracking time beyond this many samples (about 100 minutes at 44.1 kHz)
// is held there, so a huge value never overflows a sample count.
constexpr double kMaxTrackingSamples = 1 << 28;
constexpr float kPerVelocityStep = 1.0f / 127.0f;
constexpr float kPerBendStep = 0.0001220703125f;  // 1/8192
constexpr int kBendCentre = 8192;

// One signal output's smoothing from the value it holds to the last one
// received.
struct ControllerRamp {
  float tracking_ms = 0.0f;  // bound to the output's tracking pin; its sign is ignored
  float step = 0.0f;         // added per sample while ramping
  float current = 0.0f;
  float target = 0.0f;
  bool connected = false;  // taken at open; an unconnected output ignores its messages
  int32_t tracking_samples = 0;
  int32_t remaining = -1;      // -1 idle, 0 settled, n > 0 samples of ramp left
  int32_t hold_countdown = 0;  // samples the settled value is still written
  uint32_t end_clock = 0;      // the clock at which the ramp ends
  int32_t last_status = PS_ONE_CHANGE;
  SEPin* pin = nullptr;
};

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;
  void midiInput(int time_stamp, int message, int16_t value2) override;

  void processRamp(int start, int count);
  void processHoldOff(int start, int count);
  void processZeros(int start, int count);

  // Bound pin variables, kept current by the host.
  float* outputs_[kSignalCount] = {};
  ControllerRamp ramps_[kSignalCount];
  int16_t channel_ = 0;
  int16_t transpose_ = 0;
  int16_t contour_ = 0;
  int16_t channel2_ = kOff;
  int16_t transpose2_ = 0;
  int16_t tracking_mode_ = kTime;
  int16_t controller_numbers_[4] = {kOff, kOff, kOff, kOff};
  int16_t reduce_messages_ = 0;
  int16_t controllers_active_ = 0;

 private:
  void routeNote(int time_stamp, int message);
  bool feedControllers(int time_stamp, int message);
  void setRamp(ControllerRamp& ramp, float value, uint32_t clock);
  void sendStatus(ControllerRamp& ramp, uint32_t clock, int status);
  void transposeChanged(int16_t transpose, int16_t& previous, int channel, SEPin* out);
  void trackingChanged(ControllerRamp& ramp);

  float samples_per_ms_ = 0.0f;
  int32_t block_size_ = kDefaultBlockSize;
  int32_t zeros_countdown_ = 0;
  uint32_t hold_off_end_ = 0;
  int32_t hold_off_samples_ = 0;
  int16_t previous_transpose_ = kNoTranspose;
  int16_t previous_transpose2_ = kNoTranspose;
  bool other2_connected_ = false;
  SEPin* notes_out_ = nullptr;
  SEPin* notes2_out_ = nullptr;
  SEPin* other2_out_ = nullptr;
};

using repeated_pins::element;

// The tracking time inside each ramp record.
template <int S>
void* rampTracking(Module& m) {
  return &m.ramps_[S].tracking_ms;
}

constexpr const char* kContourList = velocity_contour::kCurveList;

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Channel (1-16)", DR_INPUT, DT_CHOICE, "0", midi_lists::kChannels.data(), IO_SETTING_CHOICE,
     bind<&Module::channel_>},
    {"Transpose (+/-48)", DR_INPUT, DT_CHOICE, "0", midi_lists::kTranspose48.data(),
     IO_SETTING_CHOICE, bind<&Module::transpose_>},
    {"Velocity Contour", DR_INPUT, DT_CHOICE, "0", kContourList, 0, bind<&Module::contour_>},
    {"MIDI Notes", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Channel2 (Off:1-16)", DR_INPUT, DT_CHOICE, "-1", midi_lists::kChannelsOrOff.data(),
     IO_SETTING_CHOICE, bind<&Module::channel2_>},
    {"Transpose2 (+/-48)", DR_INPUT, DT_CHOICE, "0", midi_lists::kTranspose48.data(),
     IO_SETTING_CHOICE, bind<&Module::transpose2_>},
    {"MIDI Notes 2", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"MIDI Other 2", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Tracking Mode", DR_INPUT, DT_CHOICE, "0", "Time,Rate", 0, bind<&Module::tracking_mode_>},
    {"Bender Tracking (ms)", DR_INPUT, DT_FVALUE, "16", nullptr, 0, &rampTracking<kBender>},
    {"Aftertouch Tracking (ms)", DR_INPUT, DT_FVALUE, "16", nullptr, 0, &rampTracking<kAftertouch>},
    {"Controller 1", DR_INPUT, DT_CHOICE, "-1", midi_lists::kControllerNumbers.data(), 0,
     element<&Module::controller_numbers_, 0>},
    {"Controller 1 Tracking (ms)", DR_INPUT, DT_FVALUE, "16", nullptr, 0, &rampTracking<kCc1>},
    {"Controller 2", DR_INPUT, DT_CHOICE, "-1", midi_lists::kControllerNumbers.data(), 0,
     element<&Module::controller_numbers_, 1>},
    {"Controller 2 Tracking (ms)", DR_INPUT, DT_FVALUE, "16", nullptr, 0, &rampTracking<kCc2>},
    {"Controller 3", DR_INPUT, DT_CHOICE, "-1", midi_lists::kControllerNumbers.data(), 0,
     element<&Module::controller_numbers_, 2>},
    {"Controller 3 Tracking (ms)", DR_INPUT, DT_FVALUE, "16", nullptr, 0, &rampTracking<kCc3>},
    {"Controller 4", DR_INPUT, DT_CHOICE, "-1", midi_lists::kControllerNumbers.data(), 0,
     element<&Module::controller_numbers_, 3>},
    {"Controller 4 Tracking (ms)", DR_INPUT, DT_FVALUE, "16", nullptr, 0, &rampTracking<kCc4>},
    {"Reduce Messages", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::reduce_messages_>},
    {"Controllers Active?", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0,
     bind<&Module::controllers_active_>},
    {"Bender", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, element<&Module::outputs_, kBender>},
    {"Aftertouch", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0,
     element<&Module::outputs_, kAftertouch>},
    {"Controller 1", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, element<&Module::outputs_, kCc1>},
    {"Controller 2", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, element<&Module::outputs_, kCc2>},
    {"Controller 3", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, element<&Module::outputs_, kCc3>},
    {"Controller 4", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, element<&Module::outputs_, kCc4>},
};

// A tracking time in samples: NaN and infinities are immediate, a huge
// time is held at the longest ramp, and only then is it made an integer.
int32_t trackingSamples(float tracking_ms, float samples_per_ms) {
  // The product of two floats is exact in double.
  const double samples = std::fabs(static_cast<double>(tracking_ms) * samples_per_ms);
  if (!std::isfinite(samples)) return 0;
  if (samples >= kMaxTrackingSamples) return static_cast<int32_t>(kMaxTrackingSamples);
  return static_cast<int32_t>(std::floor(samples + 0.5));
}

// The hold-off in samples, 150 × samples per millisecond formed in double
// (6614 at 44.1 kHz); a rate that is no rate gives none, a huge one the
// longest ramp, so the conversion to an integer is always defined.
int32_t holdOffSamples(float samples_per_ms) {
  const double samples = kHoldOffMs * static_cast<double>(samples_per_ms);
  if (!std::isfinite(samples) || !(samples > 0.0)) return 0;
  if (samples >= kMaxTrackingSamples) return static_cast<int32_t>(kMaxTrackingSamples);
  return static_cast<int32_t>(samples);
}

bool isNote(int message) {
  const int kind = midi::kind(message);
  return kind == midi::kNoteOn || kind == midi::kNoteOff;
}

// ---- pins and open ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  switchProcess(&processIdle);
  // Each instance keeps its own rate: instances opened at other rates
  // never change each other's ramps.
  // The rate × 0.001 in double, held as a float: 44.0999985 at 44.1 kHz.
  samples_per_ms_ = static_cast<float>(currentSampleRate() * kSecondsPerMs);
  // In double: 150 × 44.0999985 is 6614.9998, which a float product rounds up to 6615.
  hold_off_samples_ = holdOffSamples(samples_per_ms_);
  block_size_ = currentBlockSize();
  for (int s = 0; s < kSignalCount; ++s) {
    ControllerRamp& ramp = ramps_[s];
    ramp.pin = pinAt(kBenderOut + s);
    ramp.connected = ramp.pin->hasConnection();
    ramp.last_status = PS_ONE_CHANGE;
    ramp.current = 0.0f;
    ramp.remaining = -1;
    ramp.hold_countdown = 0;
    ramp.tracking_samples = trackingSamples(ramp.tracking_ms, samples_per_ms_);
  }
  previous_transpose_ = kNoTranspose;
  previous_transpose2_ = kNoTranspose;
  notes_out_ = pinAt(kNotesOut);
  notes2_out_ = pinAt(kNotes2Out);
  other2_out_ = pinAt(kOther2Out);
  other2_connected_ = other2_out_->hasConnection();
}

void Module::pinStatusChanged(SEPin* pin) {
  const int index = pin->getIndex();
  switch (index) {
    case kTranspose:
      transposeChanged(transpose_, previous_transpose_, channel_, notes_out_);
      break;
    case kTranspose2:
      transposeChanged(transpose2_, previous_transpose2_, channel2_, notes2_out_);
      break;
    case kBenderTracking:
    case kAftertouchTracking:
      trackingChanged(ramps_[index - kBenderTracking]);
      break;
    case kController1Tracking:
    case kController2Tracking:
    case kController3Tracking:
    case kController4Tracking:
      trackingChanged(ramps_[kCc1 + (index - kController1Tracking) / 2]);
      break;
    case kControllersActive:
      if (controllers_active_) break;  // ON waits for the next controller message
      for (ControllerRamp& ramp : ramps_) {
        ramp.current = 0.0f;
        ramp.remaining = -1;
        ramp.hold_countdown = 0;
        sendStatus(ramp, static_cast<uint32_t>(SampleClock()), PS_ONE_CHANGE);
      }
      zeros_countdown_ = block_size_;
      switchProcess(processOf<&Module::processZeros>());
      break;
    default:
      break;  // the rest is read where it is used
  }
}

// A new transpose ends the notes that sound under the old one; the first
// value after open has nothing to end.
void Module::transposeChanged(int16_t transpose, int16_t& previous, int channel, SEPin* out) {
  if (transpose == previous) return;
  if (channel >= 0 && channel <= 15 && previous != kNoTranspose)
    out->sendMidi(SampleClock(), midi::pack(midi::kControlChange | channel, midi::kAllNotesOff, 0));
  previous = transpose;
}

void Module::trackingChanged(ControllerRamp& ramp) {
  ramp.tracking_samples = trackingSamples(ramp.tracking_ms, samples_per_ms_);
}

// ---- MIDI ----

void Module::midiInput(int time_stamp, int message, int16_t) {
  if (midi::isSystem(message)) return;
  if (isNote(message)) {
    routeNote(time_stamp, message);
    return;
  }
  const int channel = midi::channel(message);
  const bool ends_notes = midi::isAllNotesOff(message);
  if (channel == channel2_) {
    if (other2_connected_) other2_out_->sendMidi(time_stamp, message);
    if (ends_notes) notes2_out_->sendMidi(time_stamp, message);
  }
  if (channel != channel_) return;
  if (ends_notes) notes_out_->sendMidi(time_stamp, message);
  if (controllers_active_ && feedControllers(time_stamp, message))
    switchProcess(processOf<&Module::processRamp>());
}

void Module::routeNote(int time_stamp, int message) {
  const int status = midi::status(message);
  const int channel = midi::channel(message);
  const int note = midi::note(message) & 0x7F;
  int velocity = midi::velocity(message) & 0x7F;
  // A note-on of velocity 0 stays a note-off; release velocities are shaped too.
  if (velocity != 0) velocity = velocity_contour::apply(contour_, velocity);
  if (channel == channel2_) {
    const int note2 = note + transpose2_;
    if (note2 >= 0 && note2 <= 127)
      notes2_out_->sendMidi(time_stamp, midi::pack(status, note2, velocity));
  }
  if (channel == channel_) {
    const int note1 = note + transpose_;
    if (note1 >= 0 && note1 <= 127)
      notes_out_->sendMidi(time_stamp, midi::pack(status, note1, velocity));
  }
}

// The controller values of one primary-channel message into their ramps;
// true when at least one ramp took a value.
bool Module::feedControllers(int time_stamp, int message) {
  const uint32_t clock = static_cast<uint32_t>(time_stamp);
  const int d1 = midi::data1(message) & 0x7F;
  const int d2 = midi::data2(message) & 0x7F;
  bool fed = false;
  auto feed = [&](Signal s, float value) {
    if (!ramps_[s].connected) return;
    setRamp(ramps_[s], value, clock);
    fed = true;
  };
  switch (midi::kind(message)) {
    case midi::kPitchBend:
      feed(kBender, static_cast<float>(d2 * 128 + d1 - kBendCentre) * kPerBendStep);
      break;
    case midi::kChannelPressure:
      feed(kAftertouch, static_cast<float>(d1) * kPerVelocityStep);
      break;
    case midi::kControlChange:
      // Each controller is tested on its own: two set to one number both follow it.
      for (int c = 0; c < 4; ++c)
        if (controller_numbers_[c] == d1)
          feed(static_cast<Signal>(kCc1 + c), static_cast<float>(d2) * kPerVelocityStep);
      break;
    default:
      break;
  }
  return fed;
}

// ---- ramps ----

void Module::sendStatus(ControllerRamp& ramp, uint32_t clock, int status) {
  ramp.pin->sendStatus(static_cast<int>(clock), status);
  ramp.last_status = status;
}

void Module::setRamp(ControllerRamp& ramp, float value, uint32_t clock) {
  ramp.target = value;
  ramp.hold_countdown = block_size_;
  const uint32_t hold_off = reduce_messages_ ? static_cast<uint32_t>(hold_off_samples_) : 0;
  if (ramp.tracking_samples > 0) {
    const float distance = ramp.target - ramp.current;
    int32_t samples = ramp.tracking_samples;
    if (tracking_mode_ == kRate) {
      // A change of 1.0 takes the tracking time, smaller ones proportionally less.
      samples = static_cast<int32_t>(
          std::floor(std::fabs(static_cast<double>(distance)) * ramp.tracking_samples + 0.5));
    }
    if (tracking_mode_ != kRate || samples > 1) {
      const float step = distance / static_cast<float>(samples);
      if (step != 0.0f) {
        ramp.remaining = samples;
        ramp.step = step;
        if (ramp.last_status != PS_STREAMING) sendStatus(ramp, clock, PS_STREAMING);
        ramp.end_clock = clock + static_cast<uint32_t>(samples) + hold_off;
        return;
      }
    }
  }
  // Immediate change.
  if (reduce_messages_) {
    if (ramp.last_status != PS_STREAMING) sendStatus(ramp, clock, PS_STREAMING);
    ramp.end_clock = clock + hold_off;
  } else {
    sendStatus(ramp, clock, PS_ONE_CHANGE);
    ramp.end_clock = clock;
  }
  ramp.remaining = 0;
  ramp.current = ramp.target;
}

void Module::processRamp(int start, int count) {
  int32_t holding = 0;
  for (int s = 0; s < kSignalCount; ++s) {
    ControllerRamp& ramp = ramps_[s];
    float* out = outputs_[s] ? outputs_[s] + start : nullptr;
    if (ramp.remaining == 0) {
      if (out)
        for (int i = 0; i < count; ++i) out[i] = ramp.current;
      ramp.hold_countdown -= count;
      if (ramp.hold_countdown <= 0) {
        ramp.hold_countdown = 0;
        ramp.remaining = -1;
      }
    } else if (ramp.remaining > 0) {
      float running = ramp.current;
      int i = 0;
      for (; i < count && ramp.remaining > 0; ++i) {
        running += ramp.step;
        if (--ramp.remaining > 0) {
          if (out) out[i] = running;
        } else {
          // The last ramp sample is the target exactly.
          if (out) out[i] = ramp.target;
          running = ramp.target;
          if (!reduce_messages_) sendStatus(ramp, ramp.end_clock - 1, PS_ONE_CHANGE);
        }
      }
      for (; i < count; ++i)
        if (out) out[i] = ramp.target;
      ramp.current = running;
    }
    holding |= ramp.hold_countdown;
  }
  if (holding == 0) {
    hold_off_end_ = static_cast<uint32_t>(SampleClock()) + static_cast<uint32_t>(count) +
                    static_cast<uint32_t>(hold_off_samples_);
    switchProcess(processOf<&Module::processHoldOff>());
  }
}

void Module::processHoldOff(int, int) {
  const uint32_t now = static_cast<uint32_t>(SampleClock());
  // Past the end in clock order, which wraps.
  if (static_cast<int32_t>(now - hold_off_end_) <= 0) return;
  for (ControllerRamp& ramp : ramps_)
    if (ramp.last_status != PS_ONE_CHANGE) sendStatus(ramp, now, PS_ONE_CHANGE);
  switchProcess(&processIdle);
  sleep();
}

void Module::processZeros(int start, int count) {
  for (float* out : outputs_)
    if (out)
      for (int i = 0; i < count; ++i) out[start + i] = 0.0f;
  zeros_countdown_ = countDown(zeros_countdown_, count);
  if (zeros_countdown_ <= 0) {
    switchProcess(&processIdle);
    sleep();
  }
}

}  // namespace
}  // namespace midi_split_controllers

const LibraryDescription kLibrary =
    describeLibrary<midi_split_controllers::Module, PlainGuiModule>({
        .title = "ZQ_Midi_Split_Vel+Controllers",
        .ident = "Midi_Split_Vel+Controllers_ZQ2010",
        .about = "Midi Split:Vel_Contour + Controllers\n"
                 "Ver:2.90\n"
                 "\n"
                 "Splits Notes from Midi CC\n"
                 "Applies Velocity contouring to Midi Note Vel\n"
                 "Generates Controller signals from Primary Midi channel\n"
                 "Can also reduce STATUS messages, reducing CPU in VST when modulating",
        .sdk_revision = 2240,
    });
