#pragma once
// What the MIDI module tests share: an instance opened with chosen outputs
// connected and chosen input values, as a host opens one, and the MIDI it
// sent, as readable records.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testhost/host.h"

namespace midi_test {

using namespace testhost;

constexpr int msg(int status, int data1, int data2) {
  return status | (data1 << 8) | (data2 << 16);
}

// One MIDI message a module sent: pin, clock and the packed message.
struct Sent {
  int pin;
  int clock;
  int message;
  bool operator==(const Sent& o) const {
    return pin == o.pin && clock == o.clock && message == o.message;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
  char text[64];
  std::snprintf(text, sizeof text, "{pin %d @%d %08X}", s.pin, s.clock,
                static_cast<unsigned>(s.message));
  return os << text;
}

// In the order they were sent.
inline std::vector<Sent> sentMidi(const Instance& m) {
  std::vector<Sent> out;
  for (const MidiOutput& o : m.midiOutputs()) out.push_back({o.pin, o.clock, o.message});
  return out;
}

inline std::vector<Sent> sentOn(const Instance& m, int pin) {
  std::vector<Sent> out;
  for (const MidiOutput& o : m.midiOutputs())
    if (o.pin == pin) out.push_back({o.pin, o.clock, o.message});
  return out;
}

// Pin statuses a module sent: pin, clock, status.
struct StatusSent {
  int pin;
  int clock;
  int status;
  bool operator==(const StatusSent& o) const {
    return pin == o.pin && clock == o.clock && status == o.status;
  }
};

inline std::ostream& operator<<(std::ostream& os, const StatusSent& s) {
  return os << "{pin " << s.pin << " @" << s.clock << " status " << s.status << "}";
}

// In the order they were sent.
inline std::vector<StatusSent> sentStatuses(const Instance& m) {
  std::vector<StatusSent> out;
  for (const StatusOutput& o : m.statusOutputs()) out.push_back({o.pin, o.clock, o.status});
  return out;
}

inline std::vector<StatusSent> statusesOn(const Instance& m, int pin) {
  std::vector<StatusSent> out;
  for (const StatusOutput& o : m.statusOutputs())
    if (o.pin == pin) out.push_back({o.pin, o.clock, o.status});
  return out;
}

// An input value: stored before open, as a patch holds it, or set later.
struct Setting {
  int pin;
  enum Kind { Int, Float, Audio } kind;
  float value;
};
inline Setting choice(int pin, int value) { return {pin, Setting::Int, static_cast<float>(value)}; }
inline Setting number(int pin, float value) { return {pin, Setting::Float, value}; }
inline Setting audio(int pin, float value) { return {pin, Setting::Audio, value}; }

// Stores the value; after open its change arrives as a status event.
inline void store(Instance& m, const Setting& s) {
  switch (s.kind) {
    case Setting::Int:
      EXPECT_TRUE(m.setInt(s.pin, static_cast<int>(s.value))) << "pin " << s.pin;
      break;
    case Setting::Float:
      EXPECT_TRUE(m.setFloat(s.pin, s.value)) << "pin " << s.pin;
      break;
    case Setting::Audio:
      EXPECT_TRUE(m.setAudio(s.pin, s.value)) << "pin " << s.pin;
      break;
  }
}

// A value changed while the instance runs, with the status a host sends
// for an audio input's change.
inline void apply(Instance& m, const Setting& s) {
  store(m, s);
  if (s.kind == Setting::Audio) m.sendStatus(s.pin, PS_ONE_CHANGE);
}

// Adds and opens an instance as a host opens a stored patch: those outputs
// connected (and whatever `wire` connects), the values in place, MC_OPEN,
// one status for every input, and one block so that every event has
// arrived. What all that sent stays in the outputs, for the test to check.
inline Instance& openModule(Host& host, const Library& library, const std::vector<int>& connected,
                            const std::vector<Setting>& settings = {}, const std::string& name = {},
                            const std::function<void(Instance&)>& wire = {}) {
  Instance& m = host.add(library, name);
  m.queryPins();
  for (int pin : connected) m.setConnected(pin, true);
  if (wire) wire(m);
  for (const Setting& s : settings) store(m, s);
  m.open();
  if (m.hasGui()) m.openGui();
  m.announceInputs();
  host.run(host.blockSize());
  return m;
}

// The same with what open sent cleared, for a test that looks only at
// what comes after.
inline Instance& openModuleCleared(Host& host, const Library& library,
                                   const std::vector<int>& connected,
                                   const std::vector<Setting>& settings = {},
                                   const std::string& name = {},
                                   const std::function<void(Instance&)>& wire = {}) {
  Instance& m = openModule(host, library, connected, settings, name, wire);
  m.clearOutputs();
  return m;
}

inline void expectNoFaults(const Instance& m) {
  for (const std::string& f : m.faults()) ADD_FAILURE() << m.name() << ": " << f;
}

}  // namespace midi_test
