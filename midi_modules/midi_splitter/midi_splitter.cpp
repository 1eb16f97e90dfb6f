// Passes the messages of one MIDI channel and drops all others: notes to
// "Midi Notes", every other channel message to "Midi Other". The module
// sleeps for good and works only when a message arrives.

#include <cstdint>

#include "common/midi_choice_lists.h"
#include "common/midi_note_routing.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "host_interface/se_midi.h"

namespace midi_splitter {
namespace {

enum Pin { kMidiIn, kChannel, kNotesOut, kOtherOut, kPinCount };

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void midiInput(int time_stamp, int message, int16_t value2) override;

  int16_t channel_ = 0;

 private:
  midi_routing::RoutedOutputs out_;
};

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Channel (1-16)", DR_INPUT, DT_CHOICE, "0", midi_lists::kChannels.data(), 0,
     bind<&Module::channel_>},
    {"Midi Notes", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Midi Other", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
};

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  out_.open(*this, kNotesOut, kOtherOut);
  switchProcess(&processIdle);
}

void Module::midiInput(int time_stamp, int message, int16_t) {
  // Only the low four bits are tested; a system message that passes goes
  // nowhere below.
  if (midi::channel(message) != channel_) return;
  const int kind = message & 0xF0;
  if (kind == midi::kNoteOff || kind == midi::kNoteOn)
    out_.notes->sendMidi(time_stamp, message);
  else
    out_.routeNonNote(time_stamp, message);
}

}  // namespace
}  // namespace midi_splitter

const LibraryDescription kLibrary = describeLibrary<midi_splitter::Module, PlainGuiModule>({
    .title = "ZQ_Midi_Splitter",
    .ident = "Midi_Split_ZQ2003a",
    .about = "Midi Splitter\n"
             "Ver:2.90\n"
             "\n"
             "Features:\n"
             "Routes only specified Midi Channel data through\n"
             "Separates Notes from Midi Stream to reduce midi traffic\n"
             "\n"
             "All_Notes_Off, All_Sounds_Off and Prog_Change midi commands goto both outputs",
    .sdk_revision = 2240,
});
