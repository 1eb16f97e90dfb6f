#pragma once
// Packed MIDI messages as the host passes them in one int: status in bits
// 0-7 (channel in 0-3), first data byte in 8-15, second in 16-23. Every
// reading of a message goes through these, so a module never shifts bits
// of its own.

#include <cstdint>

namespace midi {

// Status kinds (the status byte with the channel masked off).
enum Kind : int {
  kNoteOff = 0x80,
  kNoteOn = 0x90,
  kPolyPressure = 0xA0,
  kControlChange = 0xB0,
  kProgramChange = 0xC0,
  kChannelPressure = 0xD0,
  kPitchBend = 0xE0,
  kSystem = 0xF0,
};

// Controllers that end every note: all sound off and all notes off.
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

constexpr int pack(int status, int data1, int data2) {
  return (status & 0xFF) | ((data1 & 0xFF) << 8) | ((data2 & 0xFF) << 16);
}

constexpr int status(int message) { return message & 0xFF; }
constexpr int channel(int message) { return message & 0x0F; }
constexpr int data1(int message) { return (message >> 8) & 0xFF; }
constexpr int data2(int message) { return (message >> 16) & 0xFF; }
constexpr int note(int message) { return data1(message); }
constexpr int velocity(int message) { return data2(message); }
constexpr int controller(int message) { return data1(message); }

// System messages (0xF0 and above) carry no channel.
constexpr bool isSystem(int message) { return status(message) >= kSystem; }

// The kind of a channel message; kSystem for every system message.
constexpr int kind(int message) { return isSystem(message) ? kSystem : message & 0xF0; }

constexpr bool onChannel(int message, int channel_value) {
  return !isSystem(message) && channel(message) == channel_value;
}

// A note-on with velocity 0 is a note-off.
constexpr bool isNoteOn(int message) { return kind(message) == kNoteOn && velocity(message) != 0; }
constexpr bool isNoteOff(int message) {
  return kind(message) == kNoteOff || (kind(message) == kNoteOn && velocity(message) == 0);
}

// Control change 123 or 120 on any channel; the test keeps the second
// data byte out of it, so any value counts.
constexpr bool isAllNotesOff(int message) {
  return (message & 0xFFF0) == (kAllNotesOff << 8 | kControlChange) ||
         (message & 0xFFF0) == (kAllSoundOff << 8 | kControlChange);
}

// The same note as a note-off (0x80 kind, velocity kept), on its channel.
constexpr int asNoteOff(int message) { return (message & ~0xF0) | kNoteOff; }

}  // namespace midi
