/*
 * Turns module properties, pins and logged calls into the plain text that a scenario prints. Small
 * formatters return strings for names, flags, quoted texts and MIDI bytes, and the print functions
 * join them into lines on the stream they are given. A datatype, direction or flag without a name
 * here is printed as its number, so an unexpected value stays visible. No state is kept between
 * calls; the order of the lines comes from the lists passed in.
 */
#include "testhost/report.h"

#include <cstdio>

#include "testhost/bound_value.h"
#include "testhost/instance.h"

namespace testhost {
namespace {

// The cast makes a negative value print as its 32-bit pattern: -1 gives 0xFFFFFFFF, ten
// characters, which fits the buffer with its end mark.
std::string hex(int v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(v));
  return buffer;
}

// %g keeps six significant digits and drops trailing zeros, so 1.0 prints as 1 and floats that
// differ only beyond the sixth digit look the same.
std::string floatText(float f) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(f));
  return buffer;
}

// A pin's value as a test would write it.
std::string valueText(int datatype, const std::string& text, int32_t word) {
  // For the two float datatypes the word holds the bits of a float, not a number to convert:
  // 0x3F800000 prints as 1. The text argument counts only for DT_STRING.
  switch (datatype) {
    case DT_STRING:
      return quoteText(text);
    case DT_FVALUE:
      return floatText(bitsFloat(word));
    case DT_FSAMPLE:
      return floatText(bitsFloat(word)) + " (constant input)";
    case DT_MIDI_STREAM:
      return "-";
    default:
      return std::to_string(word);
  }
}

}  // namespace

std::string datatypeName(int datatype) {
  switch (datatype) {
    case DT_CHOICE: return "choice";
    case DT_STRING: return "text";
    case DT_MIDI_STREAM: return "midi";
    case DT_SWITCH: return "switch";
    case DT_FSAMPLE: return "audio";
    case DT_FVALUE: return "float";
    case DT_IVALUE: return "int";
    case -1: return "none";
    default: return "datatype " + std::to_string(datatype);
  }
}

std::string directionName(int direction) {
  switch (direction) {
    case DR_INPUT: return "in";
    case DR_OUT: return "out";
    case DR_SETTING: return "setting";
    default: return "direction " + std::to_string(direction);
  }
}

// Gives the hex value, then the known names in table order, then the bits without a name. Zero
// gives just "0x0".
std::string flagNames(int flags) {
  static constexpr struct {
    int bit;
    const char* name;
  } kFlags[] = {
      {IO_REPEATING, "repeating"}, {IO_FILE_TEXT, "file"},    {IO_PRIVATE, "private"},
      {IO_UI_COMMUNICATION, "ui"}, {IO_SETTING_CHOICE, "bit14"},       {IO_BOTH_SIDES, "both-sides"},
      {IO_PATCH_STORE, "patch-store"}, {IO_GUI_WRITES, "bit17"},
  };
  std::string names = hex(flags);
  int known = 0;
  for (const auto& f : kFlags) {
    if (!(flags & f.bit)) continue;
    // The old count is tested before it rises, so the first name follows a space and later ones a
    // comma.
    names += known++ ? "," : " ";
    names += f.name;
    // Clearing each named bit leaves only the unnamed ones for the "other" part below.
    flags &= ~f.bit;
  }
  if (flags) names += (known ? "," : " ") + std::string("other ") + hex(flags);
  return names;
}

std::string quoteText(const std::string& text) {
  std::string q = "\"";
  // Reading the bytes as unsigned keeps those from 0x80 up out of the control range below, so
  // UTF-8 text passes through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '\r': q += "\\r"; break;
      case '\n': q += "\\n"; break;
      case '\t': q += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
          q += buffer;
        } else {
          q += static_cast<char>(c);
        }
    }
  }
  return q + "\"";
}

// The lowest byte comes first, as in the packed message: 0x643C90 prints as "90 3C 64".
std::string midiBytes(int message) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02X %02X %02X", message & 0xFF, (message >> 8) & 0xFF,
                (message >> 16) & 0xFF);
  std::string text = buffer;
  // A module may set the top byte; the host passes it on, so it shows.
  if (const unsigned top = static_cast<unsigned>(message) >> 24) {
    std::snprintf(buffer, sizeof buffer, " %02X", top);
    text += buffer;
  }
  return text;
}

void printProperties(const LibraryProperties& p, std::ostream& out) {
  out << "described: " << (p.described ? "yes" : "no (getModuleProperties(0) answered 0)") << "\n";
  out << "title: " << quoteText(p.title) << "\n";
  out << "ident: " << quoteText(p.ident) << "\n";
  out << "about: " << quoteText(p.about) << "\n";
  out << "option bits: " << hex(p.option_bits) << "\n";
  out << "view bits: " << hex(p.view_bits) << "\n";
  out << "revision: " << p.sdk_revision << "\n";
}

void printDescriptions(const Instance& instance, std::ostream& out) {
  const auto& list = instance.descriptions();
  out << "pin descriptions: " << list.size() << "\n";
  for (const PinDescription& d : list) {
    out << "  " << d.property << " " << quoteText(d.label) << " " << directionName(d.direction)
        << " " << datatypeName(d.datatype) << " default " << quoteText(d.initial_value);
    if (!d.type_hint.empty()) out << " hint " << quoteText(d.type_hint);
    out << " flags " << flagNames(d.flags);
    // A negative pin number means that the described pin does not exist on that side.
    if (d.dsp_pin >= 0)
      out << " dsp " << d.dsp_pin;
    else
      out << " gui-only";
    if (d.gui_pin >= 0) out << " gui " << d.gui_pin;
    out << "\n";
  }
}

void printDspPins(Instance& instance, std::ostream& out) {
  out << "dsp pins: " << instance.pinCount() << "\n";
  for (const DspPin& p : instance.pins()) {
    out << "  " << p.number << " " << directionName(p.direction) << " "
        << datatypeName(p.datatype) << " = " << valueText(p.datatype, p.text, p.word);
    if (p.connected) out << " connected";
    out << "\n";
  }
}

void printGuiPins(Instance& instance, std::ostream& out) {
  out << "gui pins:\n";
  for (int n = 0; n < instance.guiPinCount(); ++n) {
    const GuiPin* g = instance.guiPin(n);
    // Numbers without a pin are passed over, so the printed list can be shorter than the count.
    if (!g) continue;
    out << "  " << g->number << " " << quoteText(g->name) << " " << directionName(g->direction)
        << " " << datatypeName(g->datatype) << " = " << valueText(g->datatype, g->text, g->word);
    if (!g->choices.empty()) out << " choices " << quoteText(g->choices);
    out << "\n";
  }
}

namespace {

// Answers that are addresses differ from run to run; they print as such.
bool answersAddress(const Call& c) {
  // The side is tested along with the opcode, because an opcode has its meaning only within its
  // side and kind.
  if (c.kind == CallKind::Request)
    return c.side == Side::Audio ? c.opcode == HR_PIN_BUFFER || c.opcode == HR_TIME_INFO
                                 : c.opcode == GR_GET_PIN_TEXT;
  return c.kind == CallKind::Command && c.side == Side::Audio && c.opcode == MC_PROCESS_INFO;
}

std::string answerText(const Call& c) {
  // A zero answer still prints as 0, so a log tells a refused request from an answered one.
  if (answersAddress(c) && c.answer != 0) return "an address";
  return std::to_string(c.answer);
}

// HR_SHARED_BLOCK names the module's variable by its address in index.
std::string indexText(const Call& c) {
  if (c.kind == CallKind::Request && c.side == Side::Audio && c.opcode == HR_SHARED_BLOCK)
    return "a variable";
  return std::to_string(c.index);
}

}  // namespace

// The indent grows by two spaces for each level of depth: depth 0 starts after two spaces, depth 2
// after six.
void printCall(const Call& c, std::ostream& out) {
  out << std::string(static_cast<size_t>(2 + 2 * c.depth), ' ') << "@" << c.clock << " ";
  const char* side = c.side == Side::Audio ? "audio" : "gui";
  switch (c.kind) {
    case CallKind::Request:
      out << side << " asks " << requestName(c.side, c.opcode) << " (" << indexText(c) << ", "
          << c.value << ") -> " << answerText(c);
      break;
    case CallKind::Command:
      out << side << " gets " << commandName(c.side, c.opcode) << " (" << c.index << ", "
          << c.value << ") -> " << answerText(c);
      break;
    case CallKind::Process:
      // A process entry reuses the general fields: index holds the start and value the sample
      // count.
      out << "process start " << c.index << " count " << c.value;
      break;
    case CallKind::Event:
      out << "event kind " << c.event.kind << " stamp " << c.event.time_stamp << " values "
          << c.event.value1 << " " << c.event.value2 << " " << c.event.value3;
      break;
  }
  out << "\n";
}

}  // namespace testhost
