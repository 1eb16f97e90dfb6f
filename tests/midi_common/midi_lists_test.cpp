// The MIDI modules' choice lists: exact texts where they are short, and
// for the long ones the value every label takes under the host's rule (an
// item without a value is the previous value plus one, the first 0).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "common/midi_choice_lists.h"
#include "common/repeated_pins.h"

namespace {

// labels keeps the order of the list, which the map loses by sorting; the tests need the first and
// the last label.
struct Parsed {
  std::map<std::string, int> values;
  std::vector<std::string> labels;
};

// Applies the host's rule to a list: "Off=-1,1,2" gives Off the value -1, label 1 the value 0 and
// label 2 the value 1. The count starts at -1 so that a first item without a value becomes 0.
Parsed parse(const std::string& list) {
  Parsed p;
  std::stringstream items(list);
  std::string item;
  int value = -1;
  while (std::getline(items, item, ',')) {
    const size_t eq = item.find('=');
    value = eq == std::string::npos ? value + 1 : std::stoi(item.substr(eq + 1));
    // Without an equals sign eq is npos, and substr then returns the whole item.
    const std::string label = item.substr(0, eq);
    EXPECT_EQ(p.values.count(label), 0u) << "label twice: " << label;
    p.values[label] = value;
    p.labels.push_back(label);
  }
  return p;
}

TEST(MidiLists, ShortListsReadExactly) {
  EXPECT_STREQ(midi_lists::kChannels.data(), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
  EXPECT_STREQ(midi_lists::kChannelsOrOff.data(), "Off=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // between the template arguments.
  EXPECT_STREQ((midi_lists::valuedRunList<-3, 2>().data()), "-3=-3,-2,-1,0,1,2");
  EXPECT_STREQ((midi_lists::valuedRunList<1, 4>().data()), "1=1,2,3,4");
}

TEST(MidiLists, EveryLabelTakesTheValueItNames) {
  struct Case {
    const char* name;
    std::string text;
    size_t items;
    int first, last;
  };
  const Case cases[] = {
      {"controllers", midi_lists::kControllerNumbers.data(), 129, -1, 127},
      {"transpose", midi_lists::kTranspose48.data(), 97, -48, 48},
      {"velocity", midi_lists::valuedRunList<1, 127>().data(), 127, 1, 127},
      {"percent", midi_lists::valuedRunList<0, 200>().data(), 201, 0, 200},
      {"shift", midi_lists::valuedRunList<-24, 24>().data(), 49, -24, 24},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    // Ends the test on a wrong count, so front and back are not called on an empty list.
    ASSERT_EQ(p.labels.size(), c.items) << c.name;
    EXPECT_EQ(p.values.at(p.labels.front()), c.first) << c.name;
    EXPECT_EQ(p.values.at(p.labels.back()), c.last) << c.name;
    for (const std::string& label : p.labels) {
      // OFF is no number and std::stoi would throw on it; its value -1 was already checked as
      // first.
      if (label == "OFF") continue;
      EXPECT_EQ(p.values.at(label), std::stoi(label)) << c.name << " " << label;
    }
  }
  EXPECT_EQ(std::string(midi_lists::kControllerNumbers.data()).substr(0, 16), "OFF=-1,0=0,1,2,3");
  EXPECT_EQ(std::string(midi_lists::kTranspose48.data()).substr(0, 12), "-48=-48,-47,");
}

TEST(MidiLists, NoteNamesAreTheNoteNumbersWithSharps) {
  // Both lists give the same numbers, 12 × (octave + 1) + semitone: A#4 is 12 × 5 + 10 = 70. One
  // writes C0 with its value and the other without, but after B-1 = 11 it is 12 either way.
  for (const char* text : {midi_lists::kNotes.data(), midi_lists::kNotesValuedC0.data()}) {
    const Parsed p = parse(text);
    ASSERT_EQ(p.labels.size(), 129u);
    EXPECT_EQ(p.values.at("Off"), -1);
    EXPECT_EQ(p.values.at("C-1"), 0);
    EXPECT_EQ(p.values.at("C#-1"), 1);
    EXPECT_EQ(p.values.at("B-1"), 11);
    EXPECT_EQ(p.values.at("C0"), 12);
    EXPECT_EQ(p.values.at("C3"), 48);
    EXPECT_EQ(p.values.at("C4"), 60);
    EXPECT_EQ(p.values.at("A#4"), 70);
    EXPECT_EQ(p.values.at("G9"), 127);
    EXPECT_EQ(p.labels.back(), "G9");
  }
  EXPECT_EQ(std::string(midi_lists::kNotes.data()).substr(0, 25), "Off=-1,C-1=0,C#-1,D-1,D#-");
  EXPECT_NE(std::string(midi_lists::kNotesValuedC0.data()).find(",B-1,C0=12,C#0,"),
            std::string::npos);
  EXPECT_NE(std::string(midi_lists::kNotes.data()).find(",B-1,C0,C#0,"), std::string::npos);
}

// The # in the pattern becomes the index plus one, also where that takes two digits.
TEST(RepeatedPins, LabelsCarryTheirRowNumber) {
  constexpr auto labels = repeated_pins::numberedLabels<13>("#: Note Trigger (animation)");
  EXPECT_STREQ(labels[0].text, "1: Note Trigger (animation)");
  EXPECT_STREQ(labels[12].text, "13: Note Trigger (animation)");
  constexpr auto notes = repeated_pins::numberedLabels<12>("Note #");
  EXPECT_STREQ(notes[9].text, "Note 10");
}

}  // namespace
