// Eight tempo-synced echoes of every note-on of one channel, each its own
// complete note (note-on and note-off stamped ahead) with its own delay,
// length, velocity, transpose, channel and output; a feedback path through
// the module's own input repeats the last defined echo with falling
// velocity.

#include <cmath>
#include <cstdint>

#include "common/midi_choice_lists.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/repeated_pins.h"
#include "host_interface/se_midi.h"

namespace midi_note_delays {
namespace {

constexpr int kTaps = 8;
constexpr int kPinsPerTap = 6;

enum Pin {
  kMidiIn,
  kChannel,
  kRangeLow,
  kRangeHigh,
  kTempo,
  kFirstTap,  // Time, Gate, Velocity%, Transpose, Channel, output; eight times
  kFeedback = kFirstTap + kTaps * kPinsPerTap,
  kFeedbackShutdown,
  kActive,
  kReset,
  kPinCount
};
static_assert(kFeedback == 53 && kPinCount == 57);

enum TapPin { kTime, kGate, kVelocityPercent, kTranspose, kTapChannel, kTapOut };

constexpr int tapPin(int tap, TapPin which) { return kFirstTap + tap * kPinsPerTap + which; }

constexpr int kUndefined = -256;  // the transpose of a tap that sends nothing
constexpr int kNoLimit = -1;
// Bits 24 to 31 of a note fed back to our own input; no message from the
// host has them set.
constexpr uint32_t kFeedbackMark = 0xFF000000u;
// The longest time or gate (about 3.4 hours at 44.1 kHz): a note-off is
// at most two of them past its event, a quarter of the clock's range, so
// in clock order it never wraps round to read as past.
constexpr float kMaxOffsetSamples = 536870912.0f;

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  using PinTable = repeated_pins::PinRows<PinSpec<Module>, kPinCount>;
  static const PinTable kPins;
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;
  void midiInput(int time_stamp, int message, int16_t value2) override;

  // Bound pin variables, kept current by the host.
  float* time_inputs_[kTaps] = {};
  float* gate_inputs_[kTaps] = {};
  float* tempo_input_ = nullptr;
  float* feedback_input_ = nullptr;
  float* reset_input_ = nullptr;
  int16_t velocity_percents_[kTaps] = {};
  int16_t transposes_[kTaps] = {};
  int16_t tap_channels_[kTaps] = {};
  int16_t range_low_ = kNoLimit;
  int16_t range_high_ = kNoLimit;
  int16_t channel_ = 0;
  int16_t active_ = 0;
  int16_t feedback_shutdown_ = 1;

 private:
  void panic();

  float samples_per_minute_ = kDefaultSampleRate * 60.0f;
  float last_reset_ = 0.0f;
  SEPin* own_input_ = nullptr;
  SEPin* tempo_pin_ = nullptr;
  SEPin* feedback_pin_ = nullptr;
  SEPin* reset_pin_ = nullptr;
  SEPin* time_pins_[kTaps] = {};
  SEPin* gate_pins_[kTaps] = {};
  SEPin* tap_outs_[kTaps] = {};
};

using repeated_pins::elements;
using repeated_pins::numberedLabels;

constexpr auto kTimeLabels = numberedLabels<kTaps>("#: Time (Beats)");
constexpr auto kGateLabels = numberedLabels<kTaps>("#: Gate (Beats)");
constexpr auto kVelocityLabels = numberedLabels<kTaps>("#: Velocity%");
constexpr auto kTransposeLabels = numberedLabels<kTaps>("#: Transpose (+/-48)");
constexpr auto kChannelLabels = numberedLabels<kTaps>("#: Channel");
constexpr auto kOutLabels = numberedLabels<kTaps>("MIDI Note Dly #");

constexpr auto kTimeBound = elements<Module, &Module::time_inputs_, kTaps>();
constexpr auto kGateBound = elements<Module, &Module::gate_inputs_, kTaps>();
constexpr auto kVelocityBound = elements<Module, &Module::velocity_percents_, kTaps>();
constexpr auto kTransposeBound = elements<Module, &Module::transposes_, kTaps>();
constexpr auto kChannelBound = elements<Module, &Module::tap_channels_, kTaps>();

constexpr auto kVelocityPercentList = midi_lists::valuedRunList<0, 200>();
constexpr auto kShutdownList = midi_lists::valuedRunList<1, 127>();
// -48..-1, then OFF for the default -256, then 0..48.
constexpr auto kTransposeOrOffList = midi_lists::buildList<decltype([](midi_lists::ListWriter& w) {
  w.valuedItem(-48, -48);
  w.run(-47, -1);
  w.text(",OFF=-256,0=0");
  w.run(1, 48);
})>();
constexpr const char* kNoteList = midi_lists::kNotesValuedC0.data();
constexpr const char* kBeatsRange = "8,0,8,0";

constexpr Module::PinTable makePins() {
  Module::PinTable t{};
  t.rows[kMidiIn] = {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  t.rows[kChannel] = {
      "Channel(1-16)",        DR_INPUT, DT_CHOICE, "0", midi_lists::kChannels.data(), 0,
      bind<&Module::channel_>};
  t.rows[kRangeLow] = {"Note Range:Low",         DR_INPUT, DT_CHOICE, "-1", kNoteList, 0,
                       bind<&Module::range_low_>};
  t.rows[kRangeHigh] = {"Note Range:High",         DR_INPUT, DT_CHOICE, "-1", kNoteList, 0,
                        bind<&Module::range_high_>};
  t.rows[kTempo] = {"Tempo/BPM Reference",      DR_INPUT, DT_FSAMPLE, "120.00", "240,30,240,30", 0,
                    bind<&Module::tempo_input_>};
  for (int k = 0; k < kTaps; ++k) {
    t.rows[tapPin(k, kTime)] = {kTimeLabels[k].text, DR_INPUT, DT_FSAMPLE,   "0.00",
                                kBeatsRange,         0,        kTimeBound[k]};
    t.rows[tapPin(k, kGate)] = {kGateLabels[k].text, DR_INPUT, DT_FSAMPLE,   "0.00",
                                kBeatsRange,         0,        kGateBound[k]};
    t.rows[tapPin(k, kVelocityPercent)] = {
        kVelocityLabels[k].text,     DR_INPUT, DT_CHOICE,        "100",
        kVelocityPercentList.data(), 0,        kVelocityBound[k]};
    t.rows[tapPin(k, kTranspose)] = {
        kTransposeLabels[k].text,   DR_INPUT, DT_CHOICE,         "-256",
        kTransposeOrOffList.data(), 0,        kTransposeBound[k]};
    t.rows[tapPin(k, kTapChannel)] = {kChannelLabels[k].text,       DR_INPUT, DT_CHOICE,       "0",
                                      midi_lists::kChannels.data(), 0,        kChannelBound[k]};
    t.rows[tapPin(k, kTapOut)] = {
        kOutLabels[k].text, DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr};
  }
  t.rows[kFeedback] = {"Feedback (last defined note)", DR_INPUT, DT_FSAMPLE, "0.00", nullptr, 0,
                       bind<&Module::feedback_input_>};
  t.rows[kFeedbackShutdown] = {
      "Feedback Shutdown(vel)",         DR_INPUT, DT_CHOICE, "1", kShutdownList.data(), 0,
      bind<&Module::feedback_shutdown_>};
  t.rows[kActive] = {"Active", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::active_>};
  t.rows[kReset] = {
      "Reset/Panic", DR_INPUT, DT_FSAMPLE, "0", "10,0,10,0", 0, bind<&Module::reset_input_>};
  return t;
}

constexpr Module::PinTable Module::kPins = makePins();

// A length in beats as whole samples ahead: truncated toward zero, never
// negative (a negative or NaN length counts as 0), never past the furthest
// stamp. Stamps are the event's clock plus this, in unsigned arithmetic:
// a float sum with the clock would lose samples once the clock passes 2^24.
uint32_t offsetSamples(float beats, float samples_per_beat) {
  const float samples = beats * samples_per_beat;
  if (!(samples > 0.0f)) return 0;
  if (samples >= kMaxOffsetSamples) return static_cast<uint32_t>(kMaxOffsetSamples);
  return static_cast<uint32_t>(samples);
}

// vel × percent / 100 in integers (10 % of 100 is 10), held to a velocity.
int scaledVelocity(int velocity, int percent) {
  const int scaled = velocity * percent / 100;
  return scaled > 127 ? 127 : scaled;
}

// trunc(vel × f) for a factor f > 0, held to 127 before the conversion so
// that a factor above 1.0 never spills into the message's other bytes.
int feedbackVelocity(int velocity, float factor) {
  const float scaled = static_cast<float>(velocity) * factor;
  if (!(scaled < 127.0f)) return 127;
  return static_cast<int>(scaled);
}

bool validChannel(int channel) { return channel >= 0 && channel <= 15; }

// ---- audio side ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  samples_per_minute_ = currentSampleRate() * 60.0f;
  last_reset_ = 0.0f;
  own_input_ = pinAt(kMidiIn);
  tempo_pin_ = pinAt(kTempo);
  feedback_pin_ = pinAt(kFeedback);
  reset_pin_ = pinAt(kReset);
  for (int k = 0; k < kTaps; ++k) {
    time_pins_[k] = pinAt(tapPin(k, kTime));
    gate_pins_[k] = pinAt(tapPin(k, kGate));
    tap_outs_[k] = pinAt(tapPin(k, kTapOut));
  }
  switchProcess(&processIdle);
}

void Module::pinStatusChanged(SEPin* pin) {
  if (pin->getIndex() != kReset) return;  // the rest is read at each note-on
  const float value = reset_pin_->currentSample();
  // A rising edge; NaN counts as low.
  if (!(last_reset_ > 0.0f) && value > 0.0f) panic();
  last_reset_ = value;
}

// All notes off on every channel of every output; echoes already stamped
// ahead stay with the host.
void Module::panic() {
  const int now = SampleClock();
  for (SEPin* out : tap_outs_)
    for (int channel = 0; channel < 16; ++channel)
      out->sendMidi(now, midi::pack(midi::kControlChange | channel, midi::kAllNotesOff, 0));
}

void Module::midiInput(int time_stamp, int message, int16_t) {
  const int note = midi::note(message) & 0x7F;
  const int velocity = midi::velocity(message) & 0x7F;
  if (!active_ || midi::kind(message) != midi::kNoteOn || midi::channel(message) != channel_ ||
      velocity == 0)
    return;
  const bool fed_back = (static_cast<uint32_t>(message) & kFeedbackMark) == kFeedbackMark;
  if (!fed_back) {
    if (range_low_ != kNoLimit && note < range_low_) return;
    if (range_high_ != kNoLimit && note > range_high_) return;
  }
  const float tempo = tempo_pin_->currentSample();
  // No tempo, no beat: a tempo of 0, below 0 or NaN sends nothing.
  if (!(tempo > 0.0f)) return;
  const float samples_per_beat = samples_per_minute_ / tempo;
  const uint32_t t = static_cast<uint32_t>(time_stamp);

  bool any_defined = false;
  int last_note = 0;
  uint32_t last_on_time = t;
  for (int k = 0; k < kTaps; ++k) {
    if (transposes_[k] == kUndefined) continue;
    const int echo_note = note + transposes_[k];
    const uint32_t on_time = t + offsetSamples(time_pins_[k]->currentSample(), samples_per_beat);
    any_defined = true;
    last_note = echo_note;
    last_on_time = on_time;
    const int echo_velocity = scaledVelocity(velocity, velocity_percents_[k]);
    if (echo_velocity < 1 || echo_note < 0 || echo_note > 127 || !validChannel(tap_channels_[k]))
      continue;
    // The note-off from the note-on's own clock: a negative gate is 0 beats,
    // never before its note-on.
    const uint32_t off_time =
        on_time + offsetSamples(gate_pins_[k]->currentSample(), samples_per_beat);
    tap_outs_[k]->sendMidi(static_cast<int>(on_time),
                           midi::pack(midi::kNoteOn | tap_channels_[k], echo_note, echo_velocity));
    tap_outs_[k]->sendMidi(static_cast<int>(off_time),
                           midi::pack(midi::kNoteOff | tap_channels_[k], echo_note, echo_velocity));
  }

  const float factor = feedback_pin_->currentSample();
  if (!(factor > 0.0f) || !any_defined || last_note < 0 || last_note > 127) return;
  const int fed_velocity = feedbackVelocity(velocity, factor);
  if (fed_velocity < feedback_shutdown_) return;
  // Never at the clock being delivered: the note would come back at once.
  const uint32_t stamp = last_on_time == t ? t + 1 : last_on_time;
  own_input_->sendMidi(static_cast<int>(stamp),
                       static_cast<int>(static_cast<uint32_t>(midi::pack(midi::kNoteOn | channel_,
                                                                         last_note, fed_velocity)) |
                                        kFeedbackMark));
}

}  // namespace
}  // namespace midi_note_delays

const LibraryDescription kLibrary = describeLibrary<midi_note_delays::Module, PlainGuiModule>({
    .title = "ZQ_Midi_Gated_Note_Dly_x8",
    .ident = "Midi_Trans_Note_Dly_x8_Gated_ZQ2005",
    .about =
        "Generates up to 8 Midi Transposed Gated Note Delays(echos) with Feedback\n"
        "Ver:2.90\n"
        "\n"
        "*Note: This is a SideChain module (midi input is not passed to output)\n"
        "Independent outputs for each Note allows echos to play different sounds\n"
        "If Echoing/Repeating same notes:-\n"
        "   Set Midi_to_CV:Chan=All and use different channels for each Delayed Note\n"
        "   This can also apply to External Synths. It can help reduce notes from 'Stepping' on "
        "each other\n"
        "\n"
        "Features:\n"
        "Channel 1-16\n"
        "Note Range: Low/High: Specifies which range of notes are Delayed\n"
        "Tempo/BPM Reference: Host or general BPM setting\n"
        "Time(1-8): Delay time in Beats 1.0=1 beat 0.5=1/2 beat (Set BPM to 60 for (s) or 60000 "
        "for (ms))\n"
        "Gate(1-8): Gate time (Note length) in Beats\n"
        "Velocity(1-8): 0-200% Velocity of the delayed note as a percentage of the original Note "
        "velocity\n"
        "Transpose(1-8): +/-48(+Off) Delayed note can be transposed. Off= no echo (*Not Defined)\n"
        "Channel(1-8): Specify the midi output channel\n"
        "Feedback: Feeds back the last Defined note(*)\n"
        "Feedback Shutdown: Feedback will stop when the velocity drops below this point\n"
        "   *NOTE: This setting should *NOT* be changed while notes are echoing\n"
        "Active: On/Off switch\n"
        "Reset/Panic: Connect a Button (0/10v) for emergency reset function\n"
        "   Module will reset and send All_Notes_Off midi messages",
    .sdk_revision = 2240,
});
