// Thirteen note triggers tied to thirteen GUI pins: a matching note at the
// input sets its trigger's pin to 1.0 (and back to 0.0 on its note-off) so
// panel images light with the playing; a panel control setting a trigger's
// pin plays that trigger's note on the output.

#include <cstdint>

#include "common/midi_choice_lists.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/repeated_pins.h"
#include "host_interface/se_midi.h"

namespace midi_multi_trigger {
namespace {

constexpr int kTriggers = 13;
constexpr int kPinsPerTrigger = 3;

enum Pin {
  kMidiIn,
  kThrough,
  kMidiOut,
  kNoteShift,
  kFirstTrigger,  // note, velocity, channel; thirteen times
  kFirstGuiTrigger = kFirstTrigger + kTriggers * kPinsPerTrigger,
  kPinCount = kFirstGuiTrigger + kTriggers
};
static_assert(kFirstGuiTrigger == 43 && kPinCount == 56);

enum TriggerPin { kNote, kVelocity, kChannel };

constexpr int triggerPin(int k, TriggerPin which) {
  return kFirstTrigger + k * kPinsPerTrigger + which;
}

// The trigger message between the two sides: the trigger number in the low
// 16 bits, on or off above them; -1 (audio side to GUI side) clears all.
constexpr int kTriggerOn = 1;
constexpr int kTriggerOff = 2;
constexpr int kAllTriggersOff = -1;
constexpr int triggerMessage(int k, int what) { return k + (what << 16); }
constexpr int triggerOf(int message) { return message & 0xFFFF; }
constexpr int actionOf(int message) { return message >> 16; }
constexpr bool validTrigger(int k) { return k >= 0 && k < kTriggers; }

constexpr int kOffNote = -1;
constexpr int kReleaseVelocity = 64;
constexpr float kLitThreshold = 0.5f;  // a pin above it is pressed

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  using PinTable = repeated_pins::PinRows<PinSpec<Module>, kPinCount>;
  static const PinTable kPins;
  void moduleOpen() override;
  void midiInput(int time_stamp, int message, int16_t value2) override;
  void guiMessage(int value, int index, void* ptr) override;

  // Bound pin variables, kept current by the host.
  int16_t through_ = 1;
  int16_t note_shift_ = 0;
  int16_t channels_[kTriggers] = {};
  int16_t notes_[kTriggers] = {};
  int16_t velocities_[kTriggers] = {};

 private:
  SEPin* midi_out_ = nullptr;
};

using repeated_pins::elements;
using repeated_pins::numberedLabels;

constexpr auto kNoteLabels = numberedLabels<kTriggers>("#: Midi Note");
constexpr auto kVelocityLabels = numberedLabels<kTriggers>("#: Velocity");
constexpr auto kChannelLabels = numberedLabels<kTriggers>("#: Channel");
constexpr auto kGuiLabels = numberedLabels<kTriggers>("#: Note Trigger (animation)");
constexpr auto kNoteBound = elements<Module, &Module::notes_, kTriggers>();
constexpr auto kVelocityBound = elements<Module, &Module::velocities_, kTriggers>();
constexpr auto kChannelBound = elements<Module, &Module::channels_, kTriggers>();
constexpr auto kShiftList = midi_lists::valuedRunList<-24, 24>();
constexpr auto kVelocityList = midi_lists::valuedRunList<1, 127>();

constexpr Module::PinTable makePins() {
  Module::PinTable t{};
  t.rows[kMidiIn] = {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kThrough] = {"Midi Through? (in->out)", DR_INPUT, DT_CHOICE, "1", "OFF,ON", 0,
                      bind<&Module::through_>};
  t.rows[kMidiOut] = {"Midi Out", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kNoteShift] = {
      "GUI Note Shift",          DR_INPUT, DT_CHOICE, "0", kShiftList.data(), IO_SETTING_CHOICE,
      bind<&Module::note_shift_>};
  for (int k = 0; k < kTriggers; ++k) {
    t.rows[triggerPin(k, kNote)] = {
        kNoteLabels[k].text,       DR_INPUT,          DT_CHOICE,    "-1",
        midi_lists::kNotes.data(), IO_SETTING_CHOICE, kNoteBound[k]};
    t.rows[triggerPin(k, kVelocity)] = {
        kVelocityLabels[k].text, DR_INPUT,          DT_CHOICE,        "90",
        kVelocityList.data(),    IO_SETTING_CHOICE, kVelocityBound[k]};
    t.rows[triggerPin(k, kChannel)] = {
        kChannelLabels[k].text,       DR_INPUT,          DT_CHOICE,       "0",
        midi_lists::kChannels.data(), IO_SETTING_CHOICE, kChannelBound[k]};
    // The GUI side's own: the audio side gets no pin for them.
    t.rows[kFirstGuiTrigger + k] = {kGuiLabels[k].text,  DR_INPUT, DT_FVALUE, nullptr, nullptr,
                                    IO_UI_COMMUNICATION, nullptr};
  }
  return t;
}

constexpr Module::PinTable Module::kPins = makePins();

// ---- audio side ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  midi_out_ = pinAt(kMidiOut);
  switchProcess(&processIdle);
}

void Module::midiInput(int time_stamp, int message, int16_t) {
  if (through_) midi_out_->sendMidi(time_stamp, message);
  if (midi::isAllNotesOff(message)) {
    toGui(kAllTriggersOff, 0, nullptr);
    return;
  }
  const int kind = midi::kind(message);
  if (kind != midi::kNoteOn && kind != midi::kNoteOff) return;
  const int note = midi::note(message) & 0x7F;
  const int channel = midi::channel(message);
  for (int k = 0; k < kTriggers; ++k) {
    // A trigger set to Off matches nothing, whatever the shift.
    if (notes_[k] == kOffNote || notes_[k] + note_shift_ != note || channels_[k] != channel)
      continue;
    // Seven-bit data: a velocity byte of 0x80 is 0, a note-off.
    const bool on = kind == midi::kNoteOn && (midi::velocity(message) & 0x7F) != 0;
    toGui(triggerMessage(k, on ? kTriggerOn : kTriggerOff), 0, nullptr);
    return;  // only the first match is reported
  }
}

void Module::guiMessage(int value, int, void*) {
  const int k = triggerOf(value);
  if (!validTrigger(k) || notes_[k] == kOffNote) return;
  const int played = note_shift_ + notes_[k];
  const int channel = channels_[k];
  const int velocity = velocities_[k];
  if (played < 0 || played > 127 || channel < 0 || channel > 15) return;
  switch (actionOf(value)) {
    case kTriggerOn:
      // A velocity outside 1..127 would be a note-off or spill out of its byte.
      if (velocity >= 1 && velocity <= 127)
        midi_out_->sendMidi(SampleClock(), midi::pack(midi::kNoteOn | channel, played, velocity));
      break;
    case kTriggerOff:
      midi_out_->sendMidi(SampleClock(),
                          midi::pack(midi::kNoteOff | channel, played, kReleaseVelocity));
      break;
    default:
      break;
  }
}

// ---- GUI side ----

class GuiModule : public SEGUI_base {
 public:
  using SEGUI_base::SEGUI_base;
  void dspMessage(int value, int index, void* ptr) override;
  void guiPinChanged(GuiPinHandle* pin) override;

 private:
  void show(int k, float value);

  bool updating_ = false;  // our own writes must not be played back
};

void GuiModule::show(int k, float value) { guiPinAt(kFirstGuiTrigger + k)->writeFloat(value); }

void GuiModule::dspMessage(int value, int, void*) {
  updating_ = true;
  if (value == kAllTriggersOff) {
    for (int k = 0; k < kTriggers; ++k) show(k, 0.0f);
  } else if (validTrigger(triggerOf(value))) {
    if (actionOf(value) == kTriggerOn) show(triggerOf(value), 1.0f);
    if (actionOf(value) == kTriggerOff) show(triggerOf(value), 0.0f);
  }
  updating_ = false;
}

void GuiModule::guiPinChanged(GuiPinHandle* pin) {
  if (updating_ || !pin) return;
  const int k = pin->index - kFirstGuiTrigger;
  if (!validTrigger(k)) return;
  // NaN is not above the threshold: it counts as released.
  const bool pressed = pin->readFloat() > kLitThreshold;
  toDsp(triggerMessage(k, pressed ? kTriggerOn : kTriggerOff), 0, nullptr);
}

}  // namespace
}  // namespace midi_multi_trigger

const LibraryDescription kLibrary =
    describeLibrary<midi_multi_trigger::Module, midi_multi_trigger::GuiModule>({
        .title = "ZQ_GUI_Midi_Multi_Trigger12",
        .ident = "GUI_Midi_Multi_Trigger_12_ZQ2010",
        .about = "GUI Midi Multi Trigger\n"
                 "Ver:3.00\n"
                 "\n"
                 "Controls GUI images and Generates GUI Midi events",
        .sdk_revision = 2240,
    });
