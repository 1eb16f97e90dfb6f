#include "testhost/scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "testhost/bound_value.h"
#include "testhost/clock.h"
#include "testhost/generators.h"
#include "testhost/host.h"
#include "testhost/menu_answers.h"
#include "testhost/midi_file.h"
#include "testhost/paint.h"
#include "testhost/plot.h"
#include "testhost/report.h"
#include "testhost/sample_bank.h"
#include "testhost/wav_file.h"

namespace testhost {
namespace {

// The arguments of one line, taken from the left.
class Args {
 public:
  explicit Args(std::string rest) : rest_(std::move(rest)) {}

  bool word(std::string& w) {
    skipSpaces();
    if (rest_.empty()) return false;
    const size_t end = rest_.find_first_of(" \t");
    w = rest_.substr(0, end);
    rest_ = end == std::string::npos ? std::string() : rest_.substr(end);
    return true;
  }

  bool integer(int& v) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 0);
    if (*end) return false;
    v = static_cast<int>(n);
    return true;
  }

  bool number(float& v) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    v = std::strtof(w.c_str(), &end);
    return *end == '\0';
  }

  // The rest of the line after one space, or a quoted text with escapes.
  bool text(std::string& t) {
    if (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t')) rest_.erase(0, 1);
    size_t start = rest_.find_first_not_of(" \t");
    if (start != std::string::npos && rest_[start] == '"') return quoted(start + 1, t);
    t = rest_;
    rest_.clear();
    return true;
  }

  std::string rest() {
    skipSpaces();
    return std::exchange(rest_, std::string());
  }

  bool done() {
    skipSpaces();
    return rest_.empty();
  }

 private:
  static bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

  void skipSpaces() {
    const size_t start = rest_.find_first_not_of(" \t");
    rest_ = start == std::string::npos ? std::string() : rest_.substr(start);
  }

  bool quoted(size_t at, std::string& t) {
    t.clear();
    for (size_t k = at; k < rest_.size(); ++k) {
      const char c = rest_[k];
      if (c == '"') {
        rest_ = rest_.substr(k + 1);
        return true;
      }
      if (c != '\\' || k + 1 == rest_.size()) {
        t += c;
        continue;
      }
      // Only these escapes count; any other backslash stays, so Windows
      // paths read as written.
      const char e = rest_[k + 1];
      if (e == 'n' || e == 'r' || e == 't' || e == '"' || e == '\\') {
        t += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        ++k;
      } else if (e == 'x' && k + 3 < rest_.size() && isHex(rest_[k + 2]) && isHex(rest_[k + 3])) {
        t += static_cast<char>(std::strtol(rest_.substr(k + 2, 2).c_str(), nullptr, 16));
        k += 3;
      } else {
        t += c;
      }
    }
    return false;  // no closing quote
  }

  std::string rest_;
};

// An audio or MIDI pin's label as the module names it; empty when it has none.
std::string pinLabel(Instance& i, int pin) {
  const DspPin* p = i.pin(pin);
  return p && p->property >= 0 ? i.descriptions()[static_cast<size_t>(p->property)].label
                               : std::string();
}

// What has been printed of one instance so far.
struct Seen {
  size_t faults = 0, status = 0, midi = 0, text = 0, log = 0;
};

class Runner {
 public:
  Runner(const Library& library, std::ostream& out) : library_(library), out_(out) {}

  // Empty when the line ran; otherwise what was wrong with it.
  std::string line(const std::string& text);
  void finish() {
    printFaults();
    writeSinks(nullptr);
  }

 private:
  Instance* current();
  std::string prefix(const Instance& i) const {
    return host_.instances().size() > 1 ? i.name() + ": " : std::string();
  }
  void printFaults();
  void printOutputs(Instance& i);
  void printState(Instance& i);
  void printLog(Instance& i);
  void printAudio(Instance& i, int pin);
  void printTimeInfo();
  std::string close(const std::string& how);
  std::string loadLibrary(Args& args);
  std::string newInstance(Args& args);
  std::string transport(Args& args);
  std::string audioGenerator(Instance& i, Args& args);
  std::string audioFromWav(Instance& i, Args& args);
  std::string addSink(Instance& i, const std::string& command, Args& args);
  std::string plot(Instance& i, Args& args);
  // Writes the files of one instance's outputs, or of all when null.
  void writeSinks(const Instance* of);

  // An output file, written when its instance closes or the scenario ends.
  struct Sink {
    enum Kind { Wav, Listing, MidiFile } kind;
    std::string instance, path;
    std::vector<int> pins;            // Wav: one channel each
    std::vector<size_t> audio_from;   // Wav: recorded samples before the sink began
    WavSampleFormat format = WavSampleFormat::Float32;
    size_t midi_from = 0;             // MIDI: outputs before the sink began
    SmfOptions smf;
  };
  std::vector<Sink> sinks_;

  const Library& library_;
  // Further libraries by name; they outlive the host, declared after them.
  std::map<std::string, std::unique_ptr<Library>> libraries_;
  std::ostream& out_;
  Host host_;
  Instance* current_ = nullptr;
  bool made_any_ = false;
  std::map<std::string, Seen> seen_;
};

Instance* Runner::current() {
  if (!current_ && !made_any_) {
    current_ = &host_.add(library_, "main");
    made_any_ = true;
  }
  return current_;
}

void Runner::printFaults() {
  for (const auto& i : host_.instances()) {
    Seen& seen = seen_[i->name()];
    for (; seen.faults < i->faults().size(); ++seen.faults)
      out_ << "fault " << i->name() << ": " << i->faults()[seen.faults] << "\n";
  }
}

void Runner::printOutputs(Instance& i) {
  Seen& seen = seen_[i.name()];
  struct Line {
    long order;
    std::string text;
  };
  std::vector<Line> lines;
  for (; seen.text < i.textOutputs().size(); ++seen.text) {
    const TextOutput& t = i.textOutputs()[seen.text];
    lines.push_back({t.order, "text-out @" + std::to_string(t.clock) + " pin " +
                                  std::to_string(t.pin) + " " + quoteText(t.text)});
  }
  for (; seen.status < i.statusOutputs().size(); ++seen.status) {
    const StatusOutput& s = i.statusOutputs()[seen.status];
    lines.push_back({s.order, "status-out @" + std::to_string(s.clock) + " pin " +
                                  std::to_string(s.pin) + " " + std::to_string(s.status)});
  }
  for (; seen.midi < i.midiOutputs().size(); ++seen.midi) {
    const MidiOutput& m = i.midiOutputs()[seen.midi];
    lines.push_back({m.order, "midi-out @" + std::to_string(m.clock) + " pin " +
                                  std::to_string(m.pin) + " " + midiBytes(m.message)});
  }
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.order < b.order; });
  if (lines.empty()) out_ << prefix(i) << "no new outputs\n";
  for (const Line& l : lines) out_ << prefix(i) << l.text << "\n";
}

void Runner::printState(Instance& i) {
  out_ << prefix(i) << "clock " << host_.clock() << ", " << (i.asleep() ? "asleep" : "awake")
       << ", sleeps";
  for (int c : i.sleepClocks()) out_ << " @" << c;
  out_ << ", wakes";
  for (int c : i.wakeClocks()) out_ << " @" << c;
  out_ << ", area " << i.areaSize().first << "x" << i.areaSize().second << " mode "
       << i.areaMode() << ", repaints " << i.repaints() << "\n";
}

void Runner::printLog(Instance& i) {
  Seen& seen = seen_[i.name()];
  const auto& calls = i.log().calls();
  for (; seen.log < calls.size(); ++seen.log) {
    out_ << prefix(i);
    printCall(calls[seen.log], out_);
  }
}

void Runner::printAudio(Instance& i, int pin) {
  const std::vector<float>* b = i.audioBuffer(pin);
  out_ << prefix(i) << "audio pin " << pin << ":";
  if (!b) {
    out_ << " not an audio pin\n";
    return;
  }
  constexpr size_t kShown = 16;
  for (size_t k = 0; k < b->size() && k < kShown; ++k) out_ << " " << (*b)[k];
  if (b->size() > kShown) out_ << " ...";
  out_ << "\n";
}

std::string Runner::close(const std::string& how) {
  Instance* i = current();
  if (!i) return "no instance";
  if (how == "audio" || how == "gui") {
    // One side; the instance stays, its other side running.
    const int answer = how == "audio" ? host_.closeAudio(*i) : host_.closeGui(*i);
    out_ << "closed " << i->name() << " " << how << " side: "
         << (how == "audio" ? "MC_CLOSE" : "GC_CLOSE") << " answered " << answer << "\n";
    printFaults();
    return {};
  }
  if (how != "audio-first" && how != "gui-first")
    return "close takes audio-first, gui-first, audio or gui";
  printFaults();
  writeSinks(i);
  const std::string name = i->name();
  const size_t printed = seen_[name].faults;
  CloseResult r =
      host_.close(*i, how == "audio-first" ? CloseOrder::AudioFirst : CloseOrder::GuiFirst);
  current_ = nullptr;
  for (size_t k = printed; k < r.faults.size(); ++k)
    out_ << "fault " << name << ": " << r.faults[k] << "\n";
  seen_.erase(name);
  out_ << "closed " << name << ": MC_CLOSE answered " << r.audio_answer
       << ", GC_CLOSE answered " << r.gui_answer << "\n";
  return {};
}

std::string Runner::loadLibrary(Args& args) {
  std::string name, path;
  if (!args.word(name) || !args.text(path) || path.empty()) return "library takes <name> <path>";
  if (name == "main" || libraries_.count(name)) return "a library " + name + " is loaded";
  // A relative path starts in the folder of the scenario's own library.
  const bool absolute = path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':');
  const std::string& own = library_.path();
  const size_t own_slash = own.find_last_of("/\\");
  if (!absolute && own_slash != std::string::npos) path = own.substr(0, own_slash + 1) + path;
  // A name without extension takes the scenario library's own (.so or
  // .dll), so one scenario runs on both builds.
  const size_t slash = path.find_last_of("/\\");
  const size_t own_dot = own.find_last_of('.');
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos &&
      own_dot != std::string::npos && (own_slash == std::string::npos || own_dot > own_slash))
    path += own.substr(own_dot);
  auto library = std::make_unique<Library>();
  if (!library->load(path)) return "cannot load " + path + ": " + library->error();
  libraries_[name] = std::move(library);
  return {};
}

std::string Runner::newInstance(Args& args) {
  std::string name, from;
  if (!args.word(name)) return "new takes a name";
  if (host_.find(name)) return "an instance " + name + " exists";
  const Library* library = &library_;
  if (args.word(from) && from != "main") {
    auto found = libraries_.find(from);
    if (found == libraries_.end()) return "no library " + from + " (load it with library)";
    library = found->second.get();
  }
  current_ = &host_.add(*library, name);
  made_any_ = true;
  return {};
}

std::string Runner::transport(Args& args) {
  std::string what;
  if (!args.word(what)) return "transport takes a change";
  int clock = host_.clock();
  if (what[0] == '@') {
    char* end = nullptr;
    clock = static_cast<int>(std::strtol(what.c_str() + 1, &end, 0));
    if (*end || !args.word(what)) return "transport @<clock> takes a change";
  }
  Transport& t = host_.transport();
  float x;
  int n, d;
  if (what == "play") {
    t.play(clock);
  } else if (what == "stop") {
    t.stop(clock);
  } else if (what == "tempo") {
    // 0 is allowed: some hosts answer it, and modules take it as 120.
    if (!args.number(x) || !(x >= 0.0f)) return "transport tempo takes beats per minute";
    t.setTempo(clock, x);
  } else if (what == "signature") {
    if (!args.integer(n) || !args.integer(d) || n < 0 || d < 0)
      return "transport signature takes <numerator> <denominator>";
    t.setSignature(clock, n, d);
  } else if (what == "locate") {
    if (!args.number(x)) return "transport locate takes a position in quarter notes";
    t.locate(clock, x);
  } else if (what == "none" || what == "back") {
    t.setAbsent(clock, what == "none");
  } else {
    return "transport takes play, stop, tempo, signature, locate, none or back";
  }
  return {};
}

void Runner::printTimeInfo() {
  const int clock = host_.clock();
  out_ << "time-info @" << clock << ": ";
  if (!host_.transport().scripted() || host_.transport().absentAt(clock)) {
    out_ << "null\n";
    return;
  }
  const TimeInfoRecord r = host_.transport().stateAt(clock, host_.sampleRate());
  char text[200];
  std::snprintf(text, sizeof text,
                "samples %.0f, quarters %.6g, tempo %.6g, %d/%d, bar start %.6g, %s\n",
                r.sample_position, r.quarter_notes, r.tempo_bpm, r.numerator,
                r.denominator, r.bar_start_quarters,
                (r.flags & kTransportPlaying) ? "playing" : "stopped");
  out_ << text;
}

std::string Runner::audioGenerator(Instance& i, Args& args) {
  int pin;
  std::string kind;
  if (!args.integer(pin) || !args.word(kind)) return "audio-gen takes <pin> <kind> ...";
  AudioGenerator g;
  float a, b;
  int n;
  if (kind == "sine") {
    if (!args.number(a) || !args.number(b)) return "audio-gen sine takes <hz> <amplitude>";
    g = sineGenerator(a, b, host_.sampleRate(), host_.clock());
  } else if (kind == "noise") {
    int seed = 1;
    if (!args.number(a) || (!args.done() && !args.integer(seed)))
      return "audio-gen noise takes <amplitude> [seed]";
    g = noiseGenerator(a, static_cast<uint32_t>(seed));
  } else if (kind == "impulse") {
    if (!args.integer(n) || !args.number(a)) return "audio-gen impulse takes <clock> <amplitude>";
    g = impulseGenerator(n, a);
  } else if (kind == "constant") {
    if (!args.number(a)) return "audio-gen constant takes a value";
    g = constantGenerator(a);
  } else {
    return "audio-gen takes sine, noise, impulse or constant";
  }
  if (!i.setAudio(pin, std::move(g))) return "no audio pin " + std::to_string(pin);
  return {};
}

// Pins as "3" or "3,4,7".
bool parsePins(const std::string& text, std::vector<int>& pins) {
  pins.clear();
  for (size_t at = 0; at <= text.size();) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string one = text.substr(at, comma - at);
    char* end = nullptr;
    const long pin = std::strtol(one.c_str(), &end, 0);
    if (one.empty() || *end) return false;
    pins.push_back(static_cast<int>(pin));
    at = comma + 1;
  }
  return true;
}

std::string Runner::audioFromWav(Instance& i, Args& args) {
  int pin, channel = 1;
  std::string path;
  if (!args.integer(pin) || !args.word(path) || (!args.done() && !args.integer(channel)))
    return "audio-wav takes <pin> <file> [channel]";
  WavAudio wav;
  std::string error;
  if (!readWav(path, wav, &error)) return "cannot read " + path + ": " + error;
  if (channel < 1 || channel > static_cast<int>(wav.channels.size()))
    return path + " has no channel " + std::to_string(channel);
  if (wav.sample_rate != static_cast<int>(host_.sampleRate()))
    out_ << "audio-wav " << path << ": " << wav.sample_rate << " Hz played at "
         << host_.sampleRate() << " Hz\n";
  const size_t frames = wav.frames();
  if (!i.setAudio(pin, samplesGenerator(std::move(wav.channels[static_cast<size_t>(channel - 1)]),
                                        host_.clock())))
    return "no audio pin " + std::to_string(pin);
  out_ << prefix(i) << "audio-wav " << path << ": " << frames << " samples into pin " << pin
       << " from @" << host_.clock() << "\n";
  return {};
}

std::string Runner::addSink(Instance& i, const std::string& command, Args& args) {
  Sink s;
  s.instance = i.name();
  if (command == "wav-out") {
    std::string pins, format = "float";
    if (!args.word(pins) || !args.word(s.path) || (!args.done() && !args.word(format)))
      return "wav-out takes <pin>[,<pin>...] <file> [float|16]";
    if (format != "float" && format != "16") return "wav-out writes float or 16";
    s.kind = Sink::Wav;
    s.format = format == "16" ? WavSampleFormat::Pcm16 : WavSampleFormat::Float32;
    if (!parsePins(pins, s.pins)) return "wav-out takes <pin>[,<pin>...] <file> [float|16]";
    for (int pin : s.pins) {
      const DspPin* p = i.pin(pin);
      if (!p || p->datatype != DT_FSAMPLE) return "no audio pin " + std::to_string(pin);
      s.audio_from.push_back(i.recorded(pin)->size());
    }
    i.setRecording(true);
  } else {
    if (!args.word(s.path)) return command + " takes a file name";
    s.midi_from = i.midiOutputs().size();
    s.smf.start_clock = host_.clock();
    s.smf.sample_rate = host_.sampleRate();
    s.kind = command == "midi-listing" ? Sink::Listing : Sink::MidiFile;
    if (s.kind == Sink::MidiFile) {
      float bpm;
      int format = 1;
      if (!args.number(bpm) || !(bpm > 0.0f) || (!args.done() && !args.integer(format)) ||
          (format != 0 && format != 1))
        return "midi-file takes <file> <tempo> [0|1]";
      s.smf.bpm = bpm;
      s.smf.format = format;
    }
  }
  sinks_.push_back(std::move(s));
  return {};
}

// A plot's words after its pins: what it shows, each line's name in pin
// order, the value axis and its range (room for the legend); volts shows a
// signal on the volt scale.
struct PlotLabels {
  std::string title, y;
  std::vector<std::string> names;
  bool volts = false;
  float low = 0.0f, high = 0.0f;
};

bool plotLabels(Args& args, PlotLabels& labels) {
  for (std::string key; args.word(key);) {
    if (key == "volts") {
      labels.volts = true;
    } else if (key == "range") {
      if (!args.number(labels.low) || !args.number(labels.high) || !(labels.low < labels.high) ||
          !std::isfinite(labels.high - labels.low))
        return false;
    } else {
      std::string text;
      if (!args.text(text) || text.empty()) return false;
      if (key == "title") labels.title = text;
      else if (key == "y") labels.y = text;
      else if (key == "name") labels.names.push_back(text);
      else return false;
    }
  }
  return true;
}

std::string Runner::plot(Instance& i, Args& args) {
  std::string path, kind, list;
  int first = 0, count = -1;
  std::vector<int> pins;
  PlotLabels labels;
  const char* const usage =
      "plot takes <file> signal|spectrum <pin>[,<pin>...] [<first sample> <count>] [volts] "
      "[title <text>] [name <text>]... [y <text>] [range <low> <high>]";
  if (!args.word(path) || !args.word(kind) || !args.word(list) || !parsePins(list, pins) ||
      (kind != "signal" && kind != "spectrum"))
    return usage;
  if (Args probe = args; probe.integer(first)) {
    if (!args.integer(first) || !args.integer(count) || first < 0 || count < 0) return usage;
  }
  if (!plotLabels(args, labels) || labels.names.size() > pins.size() ||
      (labels.volts && kind != "signal"))
    return usage;
  std::vector<PlotSeries> series;
  size_t points = 0;
  for (int pin : pins) {
    const std::vector<float>* r = i.recorded(pin);
    if (!r) return "no audio pin " + std::to_string(pin);
    const size_t from = std::min(static_cast<size_t>(first), r->size());
    const size_t n = count < 0 ? r->size() - from : std::min(static_cast<size_t>(count), r->size() - from);
    std::vector<float> part(r->begin() + static_cast<long>(from),
                            r->begin() + static_cast<long>(from + n));
    if (labels.volts)
      for (float& v : part) v *= 10.0f;
    std::string name = series.size() < labels.names.size() ? labels.names[series.size()]
                                                           : pinLabel(i, pin);
    if (name.empty()) name = "pin " + std::to_string(pin);
    const float rate = host_.sampleRate();
    points += part.size();
    series.push_back(kind == "signal" ? signalSeries(name, part, rate, from / double(rate))
                                      : spectrumSeries(name, part, rate));
  }
  if (points == 0) {
    out_ << prefix(i) << "plot " << path << ": nothing recorded (record on, then run)\n";
    return {};
  }
  const std::string title =
      !labels.title.empty() ? labels.title
                            : (host_.instances().size() > 1 ? i.name() + ": " : std::string()) +
                                  (kind == "signal" ? "signal" : "spectrum");
  Plot p = kind == "signal" ? signalPlot(title, std::move(series))
                            : spectrumPlot(title, std::move(series));
  if (labels.volts) p.y.label = "voltage (V)";
  if (!labels.y.empty()) p.y.label = labels.y;
  if (labels.low < labels.high) p.y.min = labels.low, p.y.max = labels.high;
  std::string error;
  out_ << prefix(i) << "plot " << path << ": "
       << (writePlot(path, p, &error) ? kind + " of " + list : error) << "\n";
  return {};
}

void Runner::writeSinks(const Instance* of) {
  for (auto it = sinks_.begin(); it != sinks_.end();) {
    Instance* i = host_.find(it->instance);
    if (!i || (of && i != of)) {
      ++it;
      continue;
    }
    const Sink& s = *it;
    std::string error;
    bool ok = false;
    std::string what;
    if (s.kind == Sink::Wav) {
      WavAudio audio;
      audio.sample_rate = static_cast<int>(host_.sampleRate());
      for (size_t k = 0; k < s.pins.size(); ++k) {
        const std::vector<float>& r = *i->recorded(s.pins[k]);
        audio.channels.emplace_back(r.begin() + static_cast<long>(std::min(s.audio_from[k], r.size())),
                                    r.end());
      }
      ok = writeWav(s.path, audio, s.format, &error);
      what = std::to_string(audio.frames()) + " frames, " + std::to_string(s.pins.size()) +
             (s.pins.size() == 1 ? " channel" : " channels");
    } else {
      const std::vector<MidiOutput> outputs(i->midiOutputs().begin() + static_cast<long>(s.midi_from),
                                            i->midiOutputs().end());
      if (s.kind == Sink::Listing) {
        MidiListingOptions listing{s.smf.start_clock, s.smf.sample_rate, {}};
        for (const MidiOutput& m : outputs)
          if (std::string label = pinLabel(*i, m.pin); !label.empty())
            listing.pin_labels[m.pin] = std::move(label);
        // Binary, so both builds write the same bytes (no CR on Windows).
        std::ofstream file(s.path, std::ios::binary);
        writeMidiListing(outputs, listing, file);
        ok = static_cast<bool>(file);
        if (!ok) error = "cannot write the file";
      } else {
        ok = writeSmf(s.path, outputs, s.smf, &error);
      }
      what = std::to_string(outputs.size()) + " messages";
    }
    const char* name = s.kind == Sink::Wav ? "wav-out" : s.kind == Sink::Listing ? "midi-listing" : "midi-file";
    out_ << prefix(*i) << name << " " << s.path << ": " << (ok ? what : error) << "\n";
    it = sinks_.erase(it);
  }
}

std::string Runner::line(const std::string& text) {
  Args args(text);
  std::string command;
  if (!args.word(command) || command[0] == '#') return {};

  // Commands about the host or choosing an instance.
  if (command == "rate") {
    float rate;
    if (!args.number(rate)) return "rate takes a sample rate";
    host_.setSampleRate(rate);
    return {};
  }
  if (command == "block") {
    int size;
    if (!args.integer(size) || size <= 0) return "block takes a positive size";
    host_.setBlockSize(size);
    return {};
  }
  if (command == "new") return newInstance(args);
  if (command == "library") return loadLibrary(args);
  if (command == "transport") return transport(args);
  if (command == "print-time-info") {
    printTimeInfo();
    return {};
  }
  if (command == "lead") {
    std::string name;
    Instance* lead = args.word(name) ? host_.find(name) : nullptr;
    if (!lead) return "lead takes the name of an instance";
    host_.setLead(lead->library(), name);
    return {};
  }
  if (command == "use") {
    std::string name;
    if (!args.word(name) || !host_.find(name)) return "use takes the name of an instance";
    current_ = host_.find(name);
    return {};
  }
  if (command == "messages") {
    const std::string how = args.rest();
    if (how == "immediate")
      host_.setDelivery(Delivery::Immediate);
    else if (how == "queued")
      host_.setDelivery(Delivery::Queued);
    else
      return "messages takes immediate or queued";
    return {};
  }
  if (command == "deliver") {
    const std::string to = args.rest();
    if (to.empty())
      host_.deliverMessages();
    else if (to == "gui")
      host_.deliverMessages(Side::Gui);
    else if (to == "audio")
      host_.deliverMessages(Side::Audio);
    else if (to == "next")
      host_.deliverNextMessage();
    else
      return "deliver takes nothing, gui, audio or next";
    return {};
  }
  if (command == "run") {
    int samples;
    if (!args.integer(samples) || samples < 0) return "run takes a sample count";
    host_.run(samples);
    return {};
  }
  if (command == "connect") {
    std::string from, to;
    int out_pin, in_pin;
    if (!args.word(from) || !args.integer(out_pin) || !args.word(to) || !args.integer(in_pin))
      return "connect takes <from> <out-pin> <to> <in-pin>";
    Instance* a = host_.find(from);
    Instance* b = host_.find(to);
    if (!a || !b) return "connect names an instance that does not exist";
    if (!host_.connect(*a, out_pin, *b, in_pin)) return "those pins cannot be connected";
    return {};
  }
  if (command == "echo") {
    out_ << args.rest() << "\n";
    return {};
  }
  if (command == "bank") {
    int slot;
    std::string path;
    if (!args.integer(slot) || slot < 0 || slot >= sample_bank::kSlotCount || !args.text(path))
      return "bank takes <slot 0-254> <path>";
    const BankImage bank = hostBank(host_);
    if (!bank.valid()) return "the host has no sample bank blocks";
    bank.setPath(slot, path);
    return {};
  }

  Instance* i = current();
  if (!i) return "no current instance (use new)";
  int pin = 0;
  std::string value;

  if (command == "repeats" || command == "pin-count") {
    int n;
    if (!args.integer(n) || n < 0) return command + " takes a count";
    if (command == "repeats")
      i->setRepeats(n);
    else
      i->setPinCount(n);
  } else if (command == "open") {
    i->open();
  } else if (command == "gui-open") {
    int index = 0;
    if (!args.done() && !args.integer(index)) return "gui-open takes 0 or 1";
    i->openGui(index);
  } else if (command == "set-text" || command == "set-gui-text") {
    if (!args.integer(pin) || !args.text(value)) return command + " takes <pin> <text>";
    const bool ok = command == "set-text" ? i->setText(pin, value) : i->setGuiText(pin, value);
    if (!ok) return "no text pin " + std::to_string(pin);
  } else if (command == "set-int" || command == "set-gui-int") {
    int n;
    if (!args.integer(pin) || !args.integer(n)) return command + " takes <pin> <int>";
    const bool ok = command == "set-int" ? i->setInt(pin, n) : i->setGuiInt(pin, n);
    if (!ok) return "no such pin " + std::to_string(pin);
  } else if (command == "set-float" || command == "set-gui-float" || command == "audio") {
    float f;
    if (!args.integer(pin) || !args.number(f)) return command + " takes <pin> <number>";
    const bool ok = command == "set-float"       ? i->setFloat(pin, f)
                    : command == "set-gui-float" ? i->setGuiFloat(pin, f)
                                                 : i->setAudio(pin, f);
    if (!ok) return "no such pin " + std::to_string(pin);
  } else if (command == "audio-wav") {
    if (std::string e = audioFromWav(*i, args); !e.empty()) return e;
  } else if (command == "wav-out" || command == "midi-listing" || command == "midi-file") {
    if (std::string e = addSink(*i, command, args); !e.empty()) return e;
  } else if (command == "plot") {
    if (std::string e = plot(*i, args); !e.empty()) return e;
  } else if (command == "record") {
    const std::string how = args.rest();
    if (how != "on" && how != "off") return "record takes on or off";
    i->setRecording(how == "on");
  } else if (command == "audio-gen") {
    if (std::string e = audioGenerator(*i, args); !e.empty()) return e;
  } else if (command == "link") {
    // The bank's address as the input's bits, never through a float value.
    const BankImage bank = hostBank(host_);
    if (!args.integer(pin) || !i->setAudio(pin, 0.0f)) return "link takes an audio input pin";
    i->pin(pin)->word = bank.linkBits();
  } else if (command == "status") {
    int status;
    if (!args.integer(pin) || !args.integer(status)) return "status takes <pin> <status>";
    if (!i->sendStatus(pin, status)) return "no pin " + std::to_string(pin);
  } else if (command == "midi") {
    int clock;
    if (!args.integer(clock) || !args.integer(pin)) return "midi takes <clock> <pin> <hex bytes>";
    std::string hex = args.rest();
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    if (hex.empty() || hex.size() % 2 || hex.size() > 8) return "midi takes one to four bytes";
    uint32_t word = 0;
    for (size_t k = 0; k < hex.size() / 2; ++k) {
      const std::string pair = hex.substr(2 * k, 2);
      char* end = nullptr;
      const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
      if (*end) return "midi takes hex bytes";
      word |= static_cast<uint32_t>(byte) << (8 * k);
    }
    if (!i->sendMidi(pin, clock, static_cast<int>(word))) return "no MIDI input " + std::to_string(pin);
  } else if (command == "announce") {
    i->announceInputs();
  } else if (command == "connected") {
    int on;
    if (!args.integer(pin) || !args.integer(on)) return "connected takes <pin> <0|1>";
    i->setConnected(pin, on != 0);
  } else if (command == "report") {
    if (!args.integer(pin)) return "report takes a GUI pin";
    i->reportGuiPin(pin);
  } else if (command == "mouse-down" || command == "mouse-up" || command == "mouse-move") {
    int x, y, flags = 0;
    if (!args.integer(x) || !args.integer(y)) return command + " takes <x> <y> [flags]";
    if (!args.done() && !args.integer(flags)) return command + " takes <x> <y> [flags]";
    if (command == "mouse-down") i->mouseDown(x, y, flags);
    if (command == "mouse-up") i->mouseUp(x, y, flags);
    if (command == "mouse-move") i->mouseMove(x, y, flags);
  } else if (command == "draw") {
    i->draw();
  } else if (command == "window") {
    int w, h;
    if (!args.integer(w) || !args.integer(h)) return "window takes <width> <height>";
    i->window().width = w;
    i->window().height = h;
  } else if (command == "png") {
    const std::string path = args.rest();
    if (path.empty()) return "png takes a file name";
    std::string error;
    if (paintPanel(*i, path, &error))
      out_ << "png " << path << "\n";
    else
      out_ << "png " << path << ": " << error << "\n";
  } else if (command == "menu-choice") {
    int id;
    if (!args.integer(id)) return "menu-choice takes a command id";
    if (!scriptMenuChoice(i->library(), id)) return "menu answers cannot be scripted here";
  } else if (command == "print-pins") {
    printDspPins(*i, out_);
  } else if (command == "print-gui-pins") {
    printGuiPins(*i, out_);
  } else if (command == "print-descriptions") {
    printDescriptions(*i, out_);
  } else if (command == "print-outputs") {
    printOutputs(*i);
  } else if (command == "print-audio") {
    if (!args.integer(pin)) return "print-audio takes a pin";
    printAudio(*i, pin);
  } else if (command == "print-state") {
    printState(*i);
  } else if (command == "print-log") {
    printLog(*i);
  } else if (command == "skip-log") {
    seen_[i->name()].log = i->log().calls().size();
  } else if (command == "close") {
    return close(args.rest());
  } else {
    return "unknown command " + command;
  }
  printFaults();
  return {};
}

}  // namespace

ScenarioResult runScenario(const Library& library, std::istream& in, std::ostream& out) {
  Runner runner(library, out);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string error = runner.line(text);
    if (!error.empty()) return {false, number, error};
  }
  runner.finish();
  return {};
}

}  // namespace testhost
