#pragma once
// Where the note-routing modules send a channel message that is not a
// note: all-notes-off, all-sound-off and program change also reach the
// notes output, so a note handler downstream hears them; every channel
// message reaches the other output when it has one.

#include "host_interface/se_midi.h"
#include "host_interface/se_module_base.h"

namespace midi_routing {

inline bool alsoToNotes(int message) {
  return midi::isAllNotesOff(message) || midi::kind(message) == midi::kProgramChange;
}

// The notes and other outputs, looked up once at open; other is null when
// it was not connected then.
struct RoutedOutputs {
  SEPin* notes = nullptr;
  SEPin* other = nullptr;

  void open(SEModule_base& module, int notes_pin, int other_pin) {
    notes = module.pinAt(notes_pin);
    SEPin* pin = module.pinAt(other_pin);
    other = pin->hasConnection() ? pin : nullptr;
  }

  void routeNonNote(int time_stamp, int message) const {
    if (alsoToNotes(message)) notes->sendMidi(time_stamp, message);
    if (other && !midi::isSystem(message)) other->sendMidi(time_stamp, message);
  }
};

}  // namespace midi_routing
