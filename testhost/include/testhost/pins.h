#pragma once
// What the host keeps per pin: the descriptions as the module gave them,
// the audio-side pins with their values and buffers, the GUI pins, and the
// outputs the module produced.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testhost {

// One MC_PIN_PROPERTIES answer, texts copied.
struct PinDescription {
  int property = 0;
  void* bound_variable = nullptr;
  int direction = 0;
  int datatype = 0;
  std::string label;
  std::string initial_value;
  std::string type_hint;
  int flags = 0;
  int dsp_pin = -1;  // -1 for a description of the GUI side only
  int gui_pin = -1;  // the property index when the GUI side has the pin
};

// Input audio: the sample at a clock.
using AudioGenerator = std::function<float(int clock)>;

struct DspPin {
  int number = 0;
  int property = -1;  // -1 for the extra pins of a repeating description
  int datatype = -1;  // -1 for a pin past the descriptions that does not repeat
  int direction = 0;
  int flags = 0;
  void* bound = nullptr;
  std::string text;             // DT_STRING; the bound variable points at it
  int32_t word = 0;             // numeric pins; constant input of an audio pin
  std::vector<float> buffer;    // DT_FSAMPLE, one block
  std::vector<float> recorded;  // output samples of every block, when recording
  AudioGenerator generator;     // audio input, instead of the constant
  bool connected = false;
  int gui_pin = -1;  // the shared GUI pin of an IO_BOTH_SIDES description
};

struct GuiPin {
  int number = 0;
  int datatype = 0;
  int direction = 0;
  std::string name;
  int property = -1;  // -1 for a pin registered with GR_ADD_PIN
  int dsp_pin = -1;   // the shared audio-side pin
  std::string text;
  int32_t word = 0;  // int value, or the float's bits for DT_FVALUE
  std::string choices;
};

// Outputs the module produced; order numbers all outputs of one Host.
struct StatusOutput {
  int pin, status, clock;
  long order;
};
struct MidiOutput {
  int pin, message, clock;
  long order;
};
struct TextOutput {
  int pin;
  std::string text;
  int clock;
  long order;
};

}  // namespace testhost
