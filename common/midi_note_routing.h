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

// other is null when that output was not connected at open.
inline void routeNonNote(SEPin* notes, SEPin* other, int time_stamp, int message) {
  if (alsoToNotes(message)) notes->sendMidi(time_stamp, message);
  if (other && !midi::isSystem(message)) other->sendMidi(time_stamp, message);
}

}  // namespace midi_routing
