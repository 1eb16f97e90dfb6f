// Gates the held notes of one MIDI channel with an audio-rate gate: while
// the gate is high notes pass as they come, a rising gate strikes every
// held note again and a falling one ends them. Messages other than notes
// go to "Midi Other"; all-notes-off, all-sound-off and program change go to
// both outputs.

#include <cstdint>

#include "common/midi_choice_lists.h"
#include "common/midi_note_routing.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "dsp/block.h"
#include "host_interface/se_midi.h"

namespace midi_note_gating {
namespace {

enum Pin { kMidiIn, kChannel, kGateIn, kNotesOut, kOtherOut, kPinCount };

constexpr int kNoteCount = 128;
constexpr int32_t kNotHeld = 0;
constexpr int32_t kOpen = -1;
constexpr int32_t kClosed = 0;

// Positive and not zero; -0.0, negatives and NaN are low.
bool isHigh(float sample) { return sample > 0.0f; }

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;
  void midiInput(int time_stamp, int message, int16_t value2) override;
  void processGate(int start, int count);

  float* gate_input_ = nullptr;
  int16_t channel_ = 0;

 private:
  // Sends every held note as its note-on, or as its note-off, in note order.
  void sendHeld(int clock, bool as_note_off);

  // The note-on holding each note as received (channel, note, velocity), or 0.
  int32_t held_[kNoteCount] = {};
  float previous_gate_sample_ = 0.0f;
  int32_t gate_open_ = kClosed;
  int32_t sleep_after_block_ = -1;
  midi_routing::RoutedOutputs out_;
  int16_t previous_channel_ = 0;
};

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Channel (1-16)", DR_INPUT, DT_CHOICE, "0", midi_lists::kChannels.data(), 0,
     bind<&Module::channel_>},
    {"Trigger/Gate", DR_INPUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::gate_input_>},
    {"Midi Notes", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Midi Other", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
};

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  out_.open(*this, kNotesOut, kOtherOut);
  switchProcess(processOf<&Module::processGate>());
  for (int32_t& entry : held_) entry = kNotHeld;
  previous_gate_sample_ = 0.0f;
  gate_open_ = kClosed;
  // The channel the host stored with the patch is already in channel_ and stays.
  previous_channel_ = 0;
  sleep_after_block_ = -1;
}

void Module::pinStatusChanged(SEPin* pin) {
  switch (pin->getIndex()) {
    case kGateIn:
      sleep_after_block_ = pin->getStatus() == PS_STREAMING ? 0 : -1;
      break;
    case kChannel:
      if (channel_ != previous_channel_) {
        // Held notes end on the channel they were played on, whatever the gate.
        sendHeld(SampleClock(), true);
        for (int32_t& entry : held_) entry = kNotHeld;
      }
      previous_channel_ = channel_;
      break;
    default:
      break;
  }
}

void Module::sendHeld(int clock, bool as_note_off) {
  for (int32_t entry : held_)
    if (entry != kNotHeld) out_.notes->sendMidi(clock, as_note_off ? midi::asNoteOff(entry) : entry);
}

void Module::midiInput(int time_stamp, int message, int16_t) {
  if (midi::channel(message) != channel_) return;
  const int type = message & 0xF0;
  const int note = midi::note(message) & 0x7F;
  // Velocity as seven bits, so a velocity byte of 0x80 is a note-off.
  const bool has_velocity = (midi::velocity(message) & 0x7F) != 0;
  if (midi::isAllNotesOff(message)) {
    for (int32_t& entry : held_) entry = kNotHeld;
  } else if (type == midi::kNoteOn && has_velocity) {
    held_[note] = message;
    if (gate_open_ == kOpen) out_.notes->sendMidi(time_stamp, message);
    return;
  } else if (type == midi::kNoteOff || type == midi::kNoteOn) {
    if (held_[note] != kNotHeld && gate_open_ == kOpen) out_.notes->sendMidi(time_stamp, message);
    held_[note] = kNotHeld;
    return;
  }
  if (type > midi::kNoteOn) out_.routeNonNote(time_stamp, message);
}

void Module::processGate(int start, int count) {
  const dsp::ProcessBlock block{start, count};
  const float* gate = block.in(gate_input_);
  const size_t n = block.size();
  bool high = isHigh(previous_gate_sample_);
  for (size_t i = 0; i < n; ++i) {
    const bool now = isHigh(dsp::sampleOr0(gate, i));
    if (now == high) continue;
    high = now;
    // Every edge is stamped with the block's start, wherever it lies.
    gate_open_ = high ? kOpen : kClosed;
    sendHeld(SampleClock(), !high);
  }
  if (n > 0) previous_gate_sample_ = dsp::sampleOr0(gate, n - 1);
  if (sleep_after_block_) sleep();
}

}  // namespace
}  // namespace midi_note_gating

const LibraryDescription kLibrary = describeLibrary<midi_note_gating::Module, PlainGuiModule>({
    .title = "ZQ_Midi_Note_Gating",
    .ident = "Midi_Note_Gating_ZQ2009",
    .about = "Midi Note/Chord Gating\n"
             "Ver:2.90\n"
             "\n"
             "Features:\n"
             "All Held Notes/Chords are 'Gated' by the Trigger/Gate signal\n"
             "\n"
             "All_Notes_Off, All_Sounds_Off and Prog_Change midi commands goto both outputs",
    .sdk_revision = 2240,
});
