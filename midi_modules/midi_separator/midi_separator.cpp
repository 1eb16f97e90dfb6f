// Separates the messages of one MIDI channel: notes spread over twelve
// note outputs (Separate, Unison n or Poly n), bender and aftertouch on
// outputs of their own, eight chosen controllers on one output each, and
// everything else on "Other Midi".

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/midi_choice_lists.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/repeated_pins.h"
#include "common/velocity_contour.h"
#include "host_interface/se_midi.h"

namespace midi_separator {
namespace {

constexpr int kControllers = 8;
constexpr int kSlots = 12;

enum Pin {
  kMidiIn,
  kChannel,
  kFirstControllerNumber,
  kContour = kFirstControllerNumber + kControllers,
  kActive,
  kFirstNoteOut,
  kBenderOut = kFirstNoteOut + kSlots,
  kAftertouchOut,
  kFirstControllerOut,
  kOtherOut = kFirstControllerOut + kControllers,
  kNoteMode,
  kUnisonDelay,
  kPinCount
};
static_assert(kContour == 10 && kBenderOut == 24 && kOtherOut == 34 && kPinCount == 37);

// Note Mode values: the position in its list.
constexpr int kSeparate = 0;
constexpr int kFirstUnison = 1;     // Unison2: outputs 1 and 2
constexpr int kFirstPoly = 12;      // Poly2: two outputs in rotation
constexpr int kLastPoly = 22;       // Poly12
constexpr int kPolyVoiceBase = 10;  // Poly n has the value n + 10

constexpr uint8_t kNoSlot = 255;
constexpr int32_t kFree = -1;
constexpr int kOff = -1;
constexpr double kSecondsPer10Ms = 0.01;
// The longest unison step (about 2 minutes at 44.1 kHz): eleven of them
// still leave every stamp far ahead of the clock, never wrapped past it.
constexpr float kMaxDelaySamples = 1 << 22;

constexpr char kNoteModeList[] =
    "Separate,Unison2,Unison3,Unison4,Unison5,Unison6,Unison7,Unison8,Unison9,Unison10,Unison11,"
    "Unison12,"
    "Poly2,Poly3,Poly4,Poly5,Poly6,Poly7,Poly8,Poly9,Poly10,Poly11,Poly12";

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  using PinTable = repeated_pins::PinRows<PinSpec<Module>, kPinCount>;
  static const PinTable kPins;
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;
  void midiInput(int time_stamp, int message, int16_t value2) override;

  // Bound pin variables, kept current by the host.
  float* delay_input_ = nullptr;
  int16_t active_ = 0;
  int16_t channel_ = 0;
  int16_t contour_ = 0;
  int16_t note_mode_ = kSeparate;
  int16_t controller_numbers_[kControllers] = {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff};

 private:
  void noteOn(uint32_t t, int note, int message);
  void noteOff(uint32_t t, int note, int message);
  bool takeSlot(int note, int voices, bool wrap);
  void sendNote(int slot, uint32_t clock, int message);
  void sendIfConnected(SEPin* pin, bool connected, int clock, int message);
  void freeAllSlots();
  void endAllNotes(int clock, int message);

  float samples_per_10ms_ = 0.0f;
  uint32_t delay_samples_ = 0;
  // The unison delay each sounding note started with, so its note-off
  // follows the same pattern even after the delay has changed.
  uint32_t note_delays_[128] = {};
  bool bender_connected_ = false;
  bool aftertouch_connected_ = false;
  bool other_connected_ = false;
  bool controller_connected_[kControllers] = {};
  bool note_connected_[kSlots] = {};
  // The voice slot table: which output plays each incoming note, which
  // outputs are busy, and where the next search starts.
  uint8_t note_slots_[128] = {};
  int32_t slots_[kSlots] = {};
  int32_t search_position_ = 0;
  int16_t previous_channel_ = 0;
  int16_t previous_note_mode_ = -1;
  SEPin* bender_pin_ = nullptr;
  SEPin* aftertouch_pin_ = nullptr;
  SEPin* other_pin_ = nullptr;
  SEPin* delay_pin_ = nullptr;
  SEPin* controller_pins_[kControllers] = {};
  SEPin* note_pins_[kSlots] = {};
};

using repeated_pins::elements;
using repeated_pins::numberedLabels;

constexpr auto kControllerLabels = numberedLabels<kControllers>("Controller #");
constexpr auto kNoteLabels = numberedLabels<kSlots>("Note #");
constexpr auto kControllerBound = elements<Module, &Module::controller_numbers_, kControllers>();

constexpr Module::PinTable makePins() {
  Module::PinTable t{};
  t.rows[kMidiIn] = {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kChannel] = {"Channel (1-16)",
                      DR_INPUT,
                      DT_CHOICE,
                      "0",
                      midi_lists::kChannels.data(),
                      IO_SETTING_CHOICE,
                      bind<&Module::channel_>};
  for (int c = 0; c < kControllers; ++c) {
    t.rows[kFirstControllerNumber + c] = {kControllerLabels[c].text,
                                          DR_INPUT,
                                          DT_CHOICE,
                                          "-1",
                                          midi_lists::kControllerNumbers.data(),
                                          0,
                                          kControllerBound[c]};
    t.rows[kFirstControllerOut + c] = {
        kControllerLabels[c].text, DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  }
  t.rows[kContour] = {
      "Velocity Contour",     DR_INPUT, DT_CHOICE, "0", velocity_contour::kCurveList, 0,
      bind<&Module::contour_>};
  t.rows[kActive] = {"Active", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::active_>};
  for (int s = 0; s < kSlots; ++s)
    t.rows[kFirstNoteOut + s] = {
        kNoteLabels[s].text, DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kBenderOut] = {"Bender", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kAftertouchOut] = {"Aftertouch", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kOtherOut] = {"Other Midi", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kNoteMode] = {
      "Note Mode", DR_INPUT, DT_CHOICE, "0", kNoteModeList, 0, bind<&Module::note_mode_>};
  t.rows[kUnisonDelay] = {"Unison Delay(ms)",         DR_INPUT, DT_FSAMPLE, "0", nullptr, 0,
                          bind<&Module::delay_input_>};
  return t;
}

constexpr Module::PinTable Module::kPins = makePins();

bool isUnison(int mode) { return mode >= kFirstUnison && mode < kFirstPoly; }
bool isPoly(int mode) { return mode >= kFirstPoly && mode <= kLastPoly; }
bool validChannel(int channel) { return channel >= 0 && channel <= 15; }

// ---- pins and open ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  switchProcess(&processIdle);
  bender_pin_ = pinAt(kBenderOut);
  aftertouch_pin_ = pinAt(kAftertouchOut);
  other_pin_ = pinAt(kOtherOut);
  delay_pin_ = pinAt(kUnisonDelay);
  bender_connected_ = bender_pin_->hasConnection();
  aftertouch_connected_ = aftertouch_pin_->hasConnection();
  other_connected_ = other_pin_->hasConnection();
  for (int c = 0; c < kControllers; ++c) {
    controller_pins_[c] = pinAt(kFirstControllerOut + c);
    controller_connected_[c] = controller_pins_[c]->hasConnection();
  }
  for (int s = 0; s < kSlots; ++s) {
    note_pins_[s] = pinAt(kFirstNoteOut + s);
    note_connected_[s] = note_pins_[s]->hasConnection();
  }
  freeAllSlots();
  // Each instance keeps its own rate: an instance opened at another rate
  // never changes this one's delay.
  samples_per_10ms_ = static_cast<float>(currentSampleRate() * kSecondsPer10Ms);
  previous_channel_ = 0;
  previous_note_mode_ = -1;
}

void Module::pinStatusChanged(SEPin* pin) {
  switch (pin->getIndex()) {
    case kChannel:
    case kNoteMode:
      if (active_ && (note_mode_ != previous_note_mode_ || channel_ != previous_channel_)) {
        freeAllSlots();
        if (validChannel(previous_channel_))
          endAllNotes(SampleClock(),
                      midi::pack(midi::kControlChange | previous_channel_, midi::kAllNotesOff, 0));
      }
      previous_note_mode_ = note_mode_;
      previous_channel_ = channel_;
      [[fallthrough]];
    case kActive:
      // Switching off forgets the sounding notes; it sends nothing.
      if (!active_) freeAllSlots();
      break;
    case kUnisonDelay: {
      // 0.1 (1 V) is 1 ms. A negative or NaN delay counts as 0.
      const float samples = delay_pin_->currentSample() * samples_per_10ms_;
      if (!(samples > 0.0f))
        delay_samples_ = 0;
      else
        delay_samples_ = samples >= kMaxDelaySamples ? static_cast<uint32_t>(kMaxDelaySamples)
                                                     : static_cast<uint32_t>(samples);
      break;
    }
    default:
      break;  // the rest is read where it is used
  }
}

void Module::freeAllSlots() {
  std::memset(note_slots_, kNoSlot, sizeof note_slots_);
  for (int32_t& slot : slots_) slot = kFree;
  search_position_ = 0;
}

void Module::endAllNotes(int clock, int message) {
  for (int s = 0; s < kSlots; ++s)
    sendIfConnected(note_pins_[s], note_connected_[s], clock, message);
}

void Module::sendIfConnected(SEPin* pin, bool connected, int clock, int message) {
  if (connected) pin->sendMidi(clock, message);
}

void Module::sendNote(int slot, uint32_t clock, int message) {
  sendIfConnected(note_pins_[slot], note_connected_[slot], static_cast<int>(clock), message);
}

// ---- MIDI ----

void Module::midiInput(int time_stamp, int message, int16_t) {
  // Only the low four bits are tested, so a system message whose low bits
  // equal the channel passes on to "Other Midi".
  if (!active_ || midi::channel(message) != channel_) return;
  if (midi::isAllNotesOff(message)) {
    freeAllSlots();
    endAllNotes(time_stamp, message);
    return;
  }
  const uint32_t t = static_cast<uint32_t>(time_stamp);
  const int kind = midi::kind(message);
  if (kind == midi::kNoteOn || kind == midi::kNoteOff) {
    const int note = midi::note(message) & 0x7F;
    const int velocity = midi::velocity(message) & 0x7F;
    const int shaped = velocity ? velocity_contour::apply(contour_, velocity) : 0;
    const int out = midi::pack(midi::status(message), note, shaped);
    // The data bytes are read as seven bits, so a velocity byte of 0x80 is 0: a note-off.
    if (kind == midi::kNoteOn && velocity != 0)
      noteOn(t, note, out);
    else
      noteOff(t, note, out);
    return;
  }
  switch (kind) {
    case midi::kControlChange: {
      // Each controller is tested on its own; a number nobody connected
      // takes goes on to "Other Midi".
      bool taken = false;
      const int number = midi::controller(message) & 0x7F;  // seven-bit data, as the notes
      for (int c = 0; c < kControllers; ++c) {
        if (controller_numbers_[c] != number || !controller_connected_[c])
          continue;
        controller_pins_[c]->sendMidi(time_stamp, message);
        taken = true;
      }
      if (!taken) sendIfConnected(other_pin_, other_connected_, time_stamp, message);
      break;
    }
    case midi::kChannelPressure:
      sendIfConnected(aftertouch_pin_, aftertouch_connected_, time_stamp, message);
      break;
    case midi::kPitchBend:
      sendIfConnected(bender_pin_, bender_connected_, time_stamp, message);
      break;
    default:
      sendIfConnected(other_pin_, other_connected_, time_stamp, message);
      break;
  }
}

void Module::noteOn(uint32_t t, int note, int message) {
  const int mode = note_mode_;
  if (mode == kSeparate) {
    if (takeSlot(note, kSlots, false)) sendNote(note_slots_[note], t, message);
  } else if (isUnison(mode)) {
    note_delays_[note] = delay_samples_;
    for (int k = 0; k <= mode; ++k)
      sendNote(k, t + static_cast<uint32_t>(k) * delay_samples_, message);
  } else if (isPoly(mode)) {
    if (takeSlot(note, mode - kPolyVoiceBase, true)) sendNote(note_slots_[note], t, message);
  }
  // Modes past the list play nothing.
}

// The first free slot from the search position for a note that has none.
// Separate stops at the last output; Poly wraps at its voice count, also
// when the position lies past it.
bool Module::takeSlot(int note, int voices, bool wrap) {
  if (note_slots_[note] != kNoSlot) return false;
  if (wrap) {
    if (search_position_ < 0 || search_position_ >= voices) search_position_ = 0;
    const int32_t start = search_position_;
    while (slots_[search_position_] != kFree) {
      search_position_ = (search_position_ + 1) % voices;
      if (search_position_ == start) return false;  // every voice busy
    }
  } else {
    if (search_position_ < 0) search_position_ = 0;
    while (search_position_ < voices && slots_[search_position_] != kFree) ++search_position_;
    if (search_position_ >= voices) return false;
  }
  const int32_t slot = search_position_;
  note_slots_[note] = static_cast<uint8_t>(slot);
  slots_[slot] = slot;
  search_position_ = wrap ? (slot + 1) % voices : slot + 1;
  return true;
}

void Module::noteOff(uint32_t t, int note, int message) {
  const int mode = note_mode_;
  const int slot = note_slots_[note];
  note_slots_[note] = kNoSlot;
  if (isUnison(mode)) {
    // With the delay its note-on used: a note-off never overtakes its note-on.
    const uint32_t delay = note_delays_[note];
    for (int k = 0; k <= mode; ++k) sendNote(k, t + static_cast<uint32_t>(k) * delay, message);
    return;
  }
  if ((mode != kSeparate && !isPoly(mode)) || slot == kNoSlot) return;
  sendNote(slot, t, message);
  slots_[slot] = kFree;
  if (mode == kSeparate && slot < search_position_) search_position_ = slot;
}

}  // namespace
}  // namespace midi_separator

const LibraryDescription kLibrary = describeLibrary<midi_separator::Module, PlainGuiModule>({
    .title = "ZQ_Midi_Separator",
    .ident = "Midi_Separator_ZQ2010",
    .about = "Midi Separator\n"
             "Ver:2.91\n"
             "\n"
             "Separates midi events with 8 User CC options\n"
             "Separate outputs for individual notes in up to 12 note chords",
    .sdk_revision = 2240,
});
