#pragma once
// What a module sent on its MIDI outputs, for a person to read: a listing
// (clock, seconds, pin and its label, message named) and a Standard MIDI File any sequencer opens.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "testhost/pins.h"

namespace testhost {

// "C4" is note 60.
std::string noteName(int note);
// One message in words: "note-on ch 1 C4 (60) vel 100", "control ch 2 #7 value 64" ...
std::string describeMidi(int message);
struct MidiListingOptions {
  int start_clock = 0;           // the clock at 0 s, as in a MIDI file written beside the listing
  float sample_rate = 44100.0f;  // turns sample clocks into seconds
  std::map<int, std::string> pin_labels;  // a pin without one is shown by its number alone
};
// One line per message in clock order (sent order at one clock):
// "@<clock> <seconds> s pin <p> \"<label>\" <description>", the seconds counted
// from the start clock to the millisecond; a word with bits 24-31 set shows them.
void writeMidiListing(const std::vector<MidiOutput>& outputs, const MidiListingOptions& options,
                      std::ostream& out);

struct SmfOptions {
  int format = 1;                // 0: one track; 1: a tempo track, then one track per output pin
  double bpm = 120.0;
  float sample_rate = 44100.0f;  // turns sample clocks into time
  int ticks_per_quarter = 480;
  int start_clock = 0;           // the clock at time 0; earlier messages go at 0
};

// Channel messages only: system messages (status 0xF0 and above) and words
// without a status byte have no place in a track and are left out.
std::vector<uint8_t> buildSmf(const std::vector<MidiOutput>& outputs, const SmfOptions& options);
bool writeSmf(const std::string& path, const std::vector<MidiOutput>& outputs,
              const SmfOptions& options, std::string* error = nullptr);
// The tick of a sample clock under the options.
uint32_t smfTick(int clock, const SmfOptions& options);

// A Standard MIDI File read back.
struct SmfEvent {
  int track;
  uint32_t tick;                // absolute
  std::vector<uint8_t> bytes;   // status and data; a meta event as FF, type, data
};
struct SmfContent {
  int format = 0;
  int ticks_per_quarter = 0;
  int tracks = 0;
  std::vector<SmfEvent> events;  // by track, then as stored
};
bool parseSmf(const uint8_t* data, size_t size, SmfContent& out, std::string* error = nullptr);

}  // namespace testhost
