#pragma once
// Printing what the host knows about a library and its instances, for the
// command-line program and the scenarios.

#include <ostream>
#include <string>

#include "testhost/call_log.h"
#include "testhost/library.h"

namespace testhost {

class Instance;

std::string datatypeName(int datatype);
std::string directionName(int direction);
std::string flagNames(int flags);
// A text in double quotes, control characters escaped (\r, \n, \t, \xNN).
std::string quoteText(const std::string& text);
// Packed MIDI as its bytes in hex ("90 3C 64").
std::string midiBytes(int message);

void printProperties(const LibraryProperties& p, std::ostream& out);
// The descriptions: property, label, direction, datatype, default, hint,
// flags, DSP pin or GUI-only.
void printDescriptions(const Instance& instance, std::ostream& out);
void printDspPins(Instance& instance, std::ostream& out);
void printGuiPins(Instance& instance, std::ostream& out);
void printCall(const Call& call, std::ostream& out);

}  // namespace testhost
