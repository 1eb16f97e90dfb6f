/*
 * Runs a scenario, a text with one command on each line, against a host and its module instances.
 * runScenario hands the lines to a Runner, which splits off the verb, finds it in kVerbs and calls
 * its handler with the remaining arguments. A handler answers with an empty text or with what was
 * wrong, and the first complaint ends the run. The Runner also remembers how much of each
 * instance's faults, outputs and log it has printed, so that these appear once. Output files are
 * only registered by their verbs; they are written when their instance closes or when the scenario
 * ends.
 */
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

  // Leaves the separator after the word at the front of rest_, because text() removes exactly one
  // blank itself. When nothing is left it answers false and does not touch w.
  bool word(std::string& w) {
    skipSpaces();
    if (rest_.empty()) return false;
    const size_t end = rest_.find_first_of(" \t");
    w = rest_.substr(0, end);
    rest_ = end == std::string::npos ? std::string() : rest_.substr(end);
    return true;
  }

  // On failure v keeps its old value, which lets callers preset a default, but the word has been
  // consumed all the same.
  bool integer(int& v) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: 16, 0x10 and 020 all give sixteen.
    const long n = std::strtol(w.c_str(), &end, 0);
    // The word is never empty, so this one test refuses both "12ab" and a word without digits,
    // where end stays at the start.
    if (*end) return false;
    v = static_cast<int>(n);
    return true;
  }

  bool number(float& v) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    // Unlike integer(), this writes v even when the word is refused. strtof also accepts "inf" and
    // "nan", so a caller with a range has to rule those out.
    v = std::strtof(w.c_str(), &end);
    return *end == '\0';
  }

  // The rest of the line after one space, or a quoted text with escapes.
  bool text(std::string& t) {
    // Only the separator goes; further blanks belong to the text. After "set-text 3", two spaces
    // and "hi" give " hi".
    if (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t')) rest_.erase(0, 1);
    size_t start = rest_.find_first_not_of(" \t");
    // Blanks before an opening quote are skipped, and the scan starts just behind the quote. Words
    // after the closing quote stay available to the next call.
    if (start != std::string::npos && rest_[start] == '"') return quoted(start + 1, t);
    t = rest_;
    // Unquoted text runs to the end of the line, so an argument that is followed by others has to
    // be quoted.
    rest_.clear();
    return true;
  }

  // Hands out what is left and empties the line. Only leading blanks are dropped; trailing ones
  // stay part of the answer.
  std::string rest() {
    skipSpaces();
    return std::exchange(rest_, std::string());
  }

  bool done() {
    skipSpaces();
    return rest_.empty();
  }

 private:
  // The cast is needed because isxdigit is undefined for negative values, which a plain char can
  // hold.
  static bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

  void skipSpaces() {
    const size_t start = rest_.find_first_not_of(" \t");
    rest_ = start == std::string::npos ? std::string() : rest_.substr(start);
  }

  // Takes the index just behind the opening quote. On success rest_ begins after the closing
  // quote; on failure rest_ is unchanged, while t holds what was read.
  bool quoted(size_t at, std::string& t) {
    t.clear();
    for (size_t k = at; k < rest_.size(); ++k) {
      const char c = rest_[k];
      if (c == '"') {
        rest_ = rest_.substr(k + 1);
        return true;
      }
      // A backslash at the very end has nothing to escape and is kept as a plain character.
      if (c != '\\' || k + 1 == rest_.size()) {
        t += c;
        continue;
      }
      // Only these escapes count; any other backslash stays, so Windows
      // paths read as written.
      const char e = rest_[k + 1];
      if (e == 'n' || e == 'r' || e == 't' || e == '"' || e == '\\') {
        t += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        // Skips the escaped letter; the loop's own step moves past the backslash.
        ++k;
      } else if (e == 'x' && k + 3 < rest_.size() && isHex(rest_[k + 2]) && isHex(rest_[k + 3])) {
        // Two hex digits make one byte, so \x41 gives the letter A.
        t += static_cast<char>(std::strtol(rest_.substr(k + 2, 2).c_str(), nullptr, 16));
        // Three for the x and its digits, and the loop adds one for the backslash: four characters
        // in all.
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
  // A pin's property is an index into the descriptions; a negative one means that the pin has no
  // description to take a label from.
  return p && p->property >= 0 ? i.descriptions()[static_cast<size_t>(p->property)].label
                               : std::string();
}

// What has been printed of one instance so far.
struct Seen {
  // Each number is the index of the first entry not yet printed in the matching list of the
  // instance. This holds only as long as those lists grow at their end.
  size_t faults = 0, status = 0, midi = 0, text = 0, log = 0;
};

// Executes the lines and owns the host, the extra libraries and the pending files. It keeps
// references to the library and the stream, so both must outlive it.
class Runner {
 public:
  Runner(const Library& library, std::ostream& out) : library_(library), out_(out) {}

  // Empty when the line ran; otherwise what was wrong with it.
  std::string line(const std::string& text);
  // Called once after the last line. Faults come first, then the files still pending for all
  // instances that are open.
  void finish() {
    printFaults();
    writeSinks(nullptr);
  }

 private:
  Instance* current();
  // With a single instance the lines carry no name; once there are two, each gets "name: " in
  // front.
  std::string prefix(const Instance& i) const {
    return host_.instances().size() > 1 ? i.name() + ": " : std::string();
  }
  void printFaults();
  void printOutputs(Instance& i);
  void printState(Instance& i);
  void printLog(Instance& i);
  void printAudio(Instance& i, int pin);
  void printTimeInfo();

  // One command of a line: its verb, the rest of the line, and the current
  // instance for a verb that works on one.
  struct Verb;
  struct Command {
    const Verb& verb;
    Args& args;
    // Null for a verb of Scope::Host; line() makes sure it is set for the others.
    Instance* i;
    // The message for arguments that do not parse: "<verb> takes <shape>".
    std::string takes() const;
  };
  // The language: each verb, whether it needs an instance, the shape of its
  // arguments, and what runs it (an empty answer, or what was wrong).
  enum class Scope { Host, Instance };
  struct Verb {
    const char* name;
    Scope scope;
    const char* shape;
    std::string (Runner::*run)(Command&);
  };
  static const Verb kVerbs[];

  // Verbs about the host or choosing an instance
  std::string rate(Command& c);
  std::string block(Command& c);
  std::string newInstance(Command& c);
  std::string loadLibrary(Command& c);
  std::string transport(Command& c);
  std::string printTimeInfo(Command& c);
  std::string lead(Command& c);
  std::string use(Command& c);
  std::string messages(Command& c);
  std::string deliver(Command& c);
  std::string run(Command& c);
  std::string connect(Command& c);
  std::string echo(Command& c);
  std::string bank(Command& c);
  // Verbs on the current instance
  std::string count(Command& c);
  std::string open(Command& c);
  std::string guiOpen(Command& c);
  std::string setText(Command& c);
  std::string setInt(Command& c);
  std::string setFloat(Command& c);
  std::string audioFromWav(Command& c);
  std::string addSink(Command& c);
  std::string plot(Command& c);
  std::string record(Command& c);
  std::string audioGenerator(Command& c);
  std::string link(Command& c);
  std::string status(Command& c);
  std::string midi(Command& c);
  std::string announce(Command& c);
  std::string connected(Command& c);
  std::string report(Command& c);
  std::string mouse(Command& c);
  std::string draw(Command& c);
  std::string window(Command& c);
  std::string png(Command& c);
  std::string menuChoice(Command& c);
  std::string printPins(Command& c);
  std::string printGuiPins(Command& c);
  std::string printDescriptions(Command& c);
  std::string printOutputs(Command& c);
  std::string printAudio(Command& c);
  std::string printState(Command& c);
  std::string printLog(Command& c);
  std::string skipLog(Command& c);
  std::string close(Command& c);
  // Writes the files of one instance's outputs, or of all when null.
  void writeSinks(const Instance* of);

  // An output file, written when its instance closes or the scenario ends.
  struct Sink {
    enum Kind { Wav, Listing, MidiFile } kind;
    // The instance is kept by name and looked up again on writing, so a sink holds no pointer to
    // an instance that has been closed.
    std::string instance, path;
    std::vector<int> pins;            // Wav: one channel each
    // Runs parallel to pins: entry k is the mark for pins[k].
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
  // Borrowed from host_. It is null before the first instance and again after a full close, until
  // new or use sets it.
  Instance* current_ = nullptr;
  // Stays true once any instance was made, so closing the last one does not bring "main" back
  // unasked.
  bool made_any_ = false;
  // Keyed by instance name; a full close removes the entry, so that a later instance of the same
  // name starts from zero.
  std::map<std::string, Seen> seen_;
};

// Gives "main" to a scenario that never says new. Once an instance has been made this only returns
// the current one, which may be null.
Instance* Runner::current() {
  if (!current_ && !made_any_) {
    current_ = &host_.add(library_, "main");
    made_any_ = true;
  }
  return current_;
}

void Runner::printFaults() {
  // Goes through all instances, not just the current one, since running the host can raise faults
  // in any of them.
  for (const auto& i : host_.instances()) {
    Seen& seen = seen_[i->name()];
    for (; seen.faults < i->faults().size(); ++seen.faults)
      out_ << "fault " << i->name() << ": " << i->faults()[seen.faults] << "\n";
  }
}

// Merges the new entries of three separate lists into one sequence. Each loop moves its mark
// forward as it reads, so a second call prints only what came later.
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
  // Clocks can be equal across the lists, so the order number decides. The sort is not stable; it
  // relies on order numbers being distinct for a fixed result.
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.order < b.order; });
  if (lines.empty()) out_ << prefix(i) << "no new outputs\n";
  for (const Line& l : lines) out_ << prefix(i) << l.text << "\n";
}

// Uses no marks: the sleep and wake clocks are listed in full each time.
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
  // The mark moves with each printed call, so the next print-log starts behind this one. skipLog
  // moves the same mark without printing.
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
  // At most 16 samples are shown. A buffer of exactly 16 ends without dots, one of 17 gets them.
  for (size_t k = 0; k < b->size() && k < kShown; ++k) out_ << " " << (*b)[k];
  if (b->size() > kShown) out_ << " ...";
  out_ << "\n";
}

// Handles two different jobs: "audio" or "gui" closes one side and keeps the instance, while the
// two -first forms remove it. For a removal the order of steps matters, because nothing may be
// read from the instance after host_.close.
std::string Runner::close(Command& c) {
  const std::string how = c.args.rest();
  Instance* i = c.i;
  if (how == "audio" || how == "gui") {
    // One side; the instance stays, its other side running.
    const int answer = how == "audio" ? host_.closeAudio(*i) : host_.closeGui(*i);
    out_ << "closed " << i->name() << " " << how << " side: "
         << (how == "audio" ? "MC_CLOSE" : "GC_CLOSE") << " answered " << answer << "\n";
    printFaults();
    return {};
  }
  if (how != "audio-first" && how != "gui-first")
    return c.takes();
  printFaults();
  // The files have to be written now, as they are cut from recordings and MIDI outputs that the
  // instance holds.
  writeSinks(i);
  // A copy, because the messages below still need the name when the instance is gone.
  const std::string name = i->name();
  // The result's faults are read as the complete list, so printing goes on from the number already
  // shown: with 2 printed and 5 in the result, entries 2 to 4 follow.
  const size_t printed = seen_[name].faults;
  CloseResult r =
      host_.close(*i, how == "audio-first" ? CloseOrder::AudioFirst : CloseOrder::GuiFirst);
  // The pointer would dangle from here on. The next instance verb is refused until new or use
  // picks another instance.
  current_ = nullptr;
  for (size_t k = printed; k < r.faults.size(); ++k)
    out_ << "fault " << name << ": " << r.faults[k] << "\n";
  seen_.erase(name);
  out_ << "closed " << name << ": MC_CLOSE answered " << r.audio_answer
       << ", GC_CLOSE answered " << r.gui_answer << "\n";
  return {};
}

// Resolves the path against the scenario library's own before loading. With the own path
// /t/mod.so, "sub/other" becomes /t/sub/other.so, and /x/other.so stays as it is.
std::string Runner::loadLibrary(Command& c) {
  std::string name, path;
  if (!c.args.word(name) || !c.args.text(path) || path.empty()) return c.takes();
  // "main" is reserved, since newInstance takes that name for the scenario's own library.
  if (name == "main" || libraries_.count(name)) return "a library " + name + " is loaded";
  // A relative path starts in the folder of the scenario's own library.
  const bool absolute = path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':');
  const std::string& own = library_.path();
  const size_t own_slash = own.find_last_of("/\\");
  // The slash is kept with the folder. When the own path has no folder, the relative path is left
  // as given.
  if (!absolute && own_slash != std::string::npos) path = own.substr(0, own_slash + 1) + path;
  // A name without extension takes the scenario library's own (.so or
  // .dll), so one scenario runs on both builds.
  const size_t slash = path.find_last_of("/\\");
  const size_t own_dot = own.find_last_of('.');
  // The search for a dot begins behind the last slash, so in "v1.2/other" the folder's dot does
  // not pass for an extension. The own path is tested in the same way.
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos &&
      own_dot != std::string::npos && (own_slash == std::string::npos || own_dot > own_slash))
    path += own.substr(own_dot);
  auto library = std::make_unique<Library>();
  if (!library->load(path)) return "cannot load " + path + ": " + library->error();
  // Stored only after loading succeeded. The map holds a pointer, so the Library object stays at
  // its address while instances refer to it.
  libraries_[name] = std::move(library);
  return {};
}

// Adds an instance and makes it current. The library name is optional; without it, or with "main",
// the scenario's own library is used.
std::string Runner::newInstance(Command& c) {
  Args& args = c.args;
  std::string name, from;
  if (!args.word(name)) return c.takes();
  // Names have to be unique, because seen_ and the sinks find their instance by name.
  if (host_.find(name)) return "an instance " + name + " exists";
  const Library* library = &library_;
  if (args.word(from) && from != "main") {
    auto found = libraries_.find(from);
    if (found == libraries_.end()) return "no library " + from + " (load it with library)";
    library = found->second.get();
  }
  current_ = &host_.add(*library, name);
  // Set here too, so that a scenario which begins with new does not get an extra "main".
  made_any_ = true;
  return {};
}

// Records one change of the transport, at the host's present clock or at the one given in front:
// "transport @4800 stop" stops at clock 4800 and "transport stop" now.
std::string Runner::transport(Command& c) {
  Args& args = c.args;
  std::string what;
  if (!args.word(what)) return c.takes();
  int clock = host_.clock();
  if (what[0] == '@') {
    char* end = nullptr;
    clock = static_cast<int>(std::strtol(what.c_str() + 1, &end, 0));
    // The clock word is used up, so the next word takes its place as the change. A clock with
    // nothing behind it is refused.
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
    // "none" takes the time info away from this clock on and "back" returns it; while it is
    // absent, print-time-info shows null.
    t.setAbsent(clock, what == "none");
  } else {
    return "transport takes play, stop, tempo, signature, locate, none or back";
  }
  return {};
}

void Runner::printTimeInfo() {
  const int clock = host_.clock();
  out_ << "time-info @" << clock << ": ";
  // Null stands for two cases: no transport change was ever scripted, or the info is absent at
  // this clock.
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

// Builds a generator from the kind's own arguments and hands it to the pin. The pin is checked
// last, by setAudio, so a wrong argument is reported before a wrong pin.
std::string Runner::audioGenerator(Command& c) {
  Instance& i = *c.i;
  Args& args = c.args;
  int pin;
  std::string kind;
  if (!args.integer(pin) || !args.word(kind)) return c.takes();
  AudioGenerator g;
  float a, b;
  int n;
  if (kind == "sine") {
    if (!args.number(a) || !args.number(b)) return "audio-gen sine takes <hz> <amplitude>";
    g = sineGenerator(a, b, host_.sampleRate(), host_.clock());
  } else if (kind == "noise") {
    int seed = 1;
    // done() is asked first: a missing seed leaves the 1, while a seed that does not parse is
    // refused.
    if (!args.number(a) || (!args.done() && !args.integer(seed)))
      return "audio-gen noise takes <amplitude> [seed]";
    g = noiseGenerator(a, static_cast<uint32_t>(seed));
  } else if (kind == "impulse") {
    if (!args.integer(n) || !args.number(a)) return "audio-gen impulse takes <clock> <amplitude>";
    // The clock is handed over as written; it is not counted from the present clock.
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
  // The bound includes the end of the text, so "3," yields an empty last item and is refused, as
  // is an empty text. For "3,4" the items start at 0 and 2, and the next start, 4, ends the loop.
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

// Plays one channel of a WAV file into an audio pin from the present clock on. Channels count from
// 1 in the scenario and from 0 in the vector. The path is a single word, so it cannot contain
// blanks.
std::string Runner::audioFromWav(Command& c) {
  Instance& i = *c.i;
  Args& args = c.args;
  int pin, channel = 1;
  std::string path;
  if (!args.integer(pin) || !args.word(path) || (!args.done() && !args.integer(channel)))
    return c.takes();
  WavAudio wav;
  std::string error;
  if (!readWav(path, wav, &error)) return "cannot read " + path + ": " + error;
  if (channel < 1 || channel > static_cast<int>(wav.channels.size()))
    return path + " has no channel " + std::to_string(channel);
  // A differing rate is reported but does not stop the line, and the samples are handed on without
  // conversion.
  if (wav.sample_rate != static_cast<int>(host_.sampleRate()))
    out_ << "audio-wav " << path << ": " << wav.sample_rate << " Hz played at "
         << host_.sampleRate() << " Hz\n";
  // Counted before the channel is moved out of wav below, since the move can leave an empty vector
  // behind.
  const size_t frames = wav.frames();
  if (!i.setAudio(pin, samplesGenerator(std::move(wav.channels[static_cast<size_t>(channel - 1)]),
                                        host_.clock())))
    return "no audio pin " + std::to_string(pin);
  out_ << prefix(i) << "audio-wav " << path << ": " << frames << " samples into pin " << pin
       << " from @" << host_.clock() << "\n";
  return {};
}

// Registers an output file for wav-out, midi-listing or midi-file. It notes where the instance's
// recordings or MIDI outputs stand now, so the file later holds only what follows this line.
std::string Runner::addSink(Command& c) {
  Instance& i = *c.i;
  Args& args = c.args;
  // A std::string, so the comparisons below compare the text and not two addresses.
  const std::string command = c.verb.name;
  Sink s;
  s.instance = i.name();
  if (command == "wav-out") {
    std::string pins, format = "float";
    if (!args.word(pins) || !args.word(s.path) || (!args.done() && !args.word(format)))
      return c.takes();
    if (format != "float" && format != "16") return "wav-out writes float or 16";
    s.kind = Sink::Wav;
    s.format = format == "16" ? WavSampleFormat::Pcm16 : WavSampleFormat::Float32;
    if (!parsePins(pins, s.pins)) return c.takes();
    for (int pin : s.pins) {
      const DspPin* p = i.pin(pin);
      // Recorded samples exist per audio pin, so the datatype is checked before recorded() is
      // dereferenced. writeSinks relies on this check.
      if (!p || p->datatype != DT_FSAMPLE) return "no audio pin " + std::to_string(pin);
      s.audio_from.push_back(i.recorded(pin)->size());
    }
    // The file is cut from the recorded samples at the end, so recording has to run from here.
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
      // The negated test refuses zero, negative values and nan alike. The format may be left out
      // and is then 1.
      if (!args.number(bpm) || !(bpm > 0.0f) || (!args.done() && !args.integer(format)) ||
          (format != 0 && format != 1))
        return c.takes();
      s.smf.bpm = bpm;
      s.smf.format = format;
    }
  }
  // Nothing has been opened yet; a path that cannot be written shows up only in writeSinks.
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
  // Equal values mean that no range was given, as a given one must have low below high.
  float low = 0.0f, high = 0.0f;
};

// Reads keys until the line is used up. Each key except volts and range takes one text, and name
// may be repeated.
bool plotLabels(Args& args, PlotLabels& labels) {
  for (std::string key; args.word(key);) {
    if (key == "volts") {
      labels.volts = true;
    } else if (key == "range") {
      // The difference must be finite too. That rules out infinite ends and also a span such as
      // -3e38 to 3e38, whose width exceeds the largest float.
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

// Draws recorded samples of one or more pins as a signal or a spectrum. Wrong words end the
// scenario, but an empty recording or a file that cannot be written is only printed.
std::string Runner::plot(Command& c) {
  Instance& i = *c.i;
  Args& args = c.args;
  std::string path, kind, list;
  int first = 0, count = -1;
  std::vector<int> pins;
  PlotLabels labels;
  const std::string usage = c.takes();
  if (!args.word(path) || !args.word(kind) || !args.word(list) || !parsePins(list, pins) ||
      (kind != "signal" && kind != "spectrum"))
    return usage;
  // Tries the next word on a copy of the arguments. If it is a number, a first sample and a count
  // must follow; if not, the word is untouched and is read as a label key.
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
    // Start and count are cut to what exists: of 1000 samples, "900 200" gives the last 100, and a
    // start beyond the end gives none.
    const size_t from = std::min(static_cast<size_t>(first), r->size());
    const size_t n = count < 0 ? r->size() - from : std::min(static_cast<size_t>(count), r->size() - from);
    std::vector<float> part(r->begin() + static_cast<long>(from),
                            r->begin() + static_cast<long>(from + n));
    // A full-scale 1.0 stands for 10 volts, so a sample of 0.5 is drawn at 5.
    if (labels.volts)
      for (float& v : part) v *= 10.0f;
    // The number of series so far is the index of the present pin, so names go to pins in order. A
    // pin without one takes its label, and "pin 3" is the last resort.
    std::string name = series.size() < labels.names.size() ? labels.names[series.size()]
                                                           : pinLabel(i, pin);
    if (name.empty()) name = "pin " + std::to_string(pin);
    const float rate = host_.sampleRate();
    points += part.size();
    // The last argument is the start in seconds: sample 24000 at 48000 Hz gives 0.5. The division
    // is done in double to keep late positions exact enough.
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
  // Comes after the volt label, so a y text given by the scenario wins over it.
  if (!labels.y.empty()) p.y.label = labels.y;
  if (labels.low < labels.high) p.y.min = labels.low, p.y.max = labels.high;
  std::string error;
  // error is read only after writePlot has failed, so the same line carries either the description
  // or the reason.
  out_ << prefix(i) << "plot " << path << ": "
       << (writePlot(path, p, &error) ? kind + " of " + list : error) << "\n";
  return {};
}

// Writes the pending files of one instance, or of all, and drops each from the list, so none is
// written twice. A failed write is printed and dropped as well.
void Runner::writeSinks(const Instance* of) {
  for (auto it = sinks_.begin(); it != sinks_.end();) {
    Instance* i = host_.find(it->instance);
    // Sinks of other instances stay in the list, as do those whose instance cannot be found.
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
      // The rate is the host's at the time of writing, whereas a MIDI sink keeps the rate from
      // when it began.
      audio.sample_rate = static_cast<int>(host_.sampleRate());
      for (size_t k = 0; k < s.pins.size(); ++k) {
        const std::vector<float>& r = *i->recorded(s.pins[k]);
        // The mark is cut to the present length, so a recording shorter than its mark gives an
        // empty channel instead of a range that runs backwards.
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
        for (const MidiOutput& m : outputs) {
          // One look per pin is enough once a label is stored. Pins without a label are left out
          // of the map.
          if (listing.pin_labels.count(m.pin)) continue;
          if (std::string label = pinLabel(*i, m.pin); !label.empty())
            listing.pin_labels[m.pin] = std::move(label);
        }
        // Binary, so both builds write the same bytes (no CR on Windows).
        std::ofstream file(s.path, std::ios::binary);
        writeMidiListing(outputs, listing, file);
        // The stream's state covers both a file that did not open and a write that failed.
        ok = static_cast<bool>(file);
        if (!ok) error = "cannot write the file";
      } else {
        ok = writeSmf(s.path, outputs, s.smf, &error);
      }
      what = std::to_string(outputs.size()) + " messages";
    }
    const char* name = s.kind == Sink::Wav ? "wav-out" : s.kind == Sink::Listing ? "midi-listing" : "midi-file";
    out_ << prefix(*i) << name << " " << s.path << ": " << (ok ? what : error) << "\n";
    // erase returns the next element, so the loop must not step by itself here. s refers to the
    // erased entry and is not used afterwards.
    it = sinks_.erase(it);
  }
}

// Builds the usage message from the table, so rate answers "rate takes a sample rate".
std::string Runner::Command::takes() const {
  return std::string(verb.name) + " takes " + verb.shape;
}

// To add a verb, declare its handler and enter it here. Some verbs share a handler that tells them
// apart by verb.name, so renaming one of these means changing its handler too.
const Runner::Verb Runner::kVerbs[] = {
    {"rate", Scope::Host, "a sample rate", &Runner::rate},
    {"block", Scope::Host, "a positive size", &Runner::block},
    {"new", Scope::Host, "a name", &Runner::newInstance},
    {"library", Scope::Host, "<name> <path>", &Runner::loadLibrary},
    {"transport", Scope::Host, "a change", &Runner::transport},
    {"print-time-info", Scope::Host, "nothing", &Runner::printTimeInfo},
    {"lead", Scope::Host, "the name of an instance", &Runner::lead},
    {"use", Scope::Host, "the name of an instance", &Runner::use},
    {"messages", Scope::Host, "immediate or queued", &Runner::messages},
    {"deliver", Scope::Host, "nothing, gui, audio or next", &Runner::deliver},
    {"run", Scope::Host, "a sample count", &Runner::run},
    {"connect", Scope::Host, "<from> <out-pin> <to> <in-pin>", &Runner::connect},
    {"echo", Scope::Host, "a text", &Runner::echo},
    {"bank", Scope::Host, "<slot 0-254> <path>", &Runner::bank},
    {"repeats", Scope::Instance, "a count", &Runner::count},
    {"pin-count", Scope::Instance, "a count", &Runner::count},
    {"open", Scope::Instance, "nothing", &Runner::open},
    {"gui-open", Scope::Instance, "0 or 1", &Runner::guiOpen},
    {"set-text", Scope::Instance, "<pin> <text>", &Runner::setText},
    {"set-gui-text", Scope::Instance, "<pin> <text>", &Runner::setText},
    {"set-int", Scope::Instance, "<pin> <int>", &Runner::setInt},
    {"set-gui-int", Scope::Instance, "<pin> <int>", &Runner::setInt},
    {"set-float", Scope::Instance, "<pin> <number>", &Runner::setFloat},
    {"set-gui-float", Scope::Instance, "<pin> <number>", &Runner::setFloat},
    {"audio", Scope::Instance, "<pin> <number>", &Runner::setFloat},
    {"audio-wav", Scope::Instance, "<pin> <file> [channel]", &Runner::audioFromWav},
    {"wav-out", Scope::Instance, "<pin>[,<pin>...] <file> [float|16]", &Runner::addSink},
    {"midi-listing", Scope::Instance, "a file name", &Runner::addSink},
    {"midi-file", Scope::Instance, "<file> <tempo> [0|1]", &Runner::addSink},
    {"plot", Scope::Instance,
     "<file> signal|spectrum <pin>[,<pin>...] [<first sample> <count>] [volts] "
     "[title <text>] [name <text>]... [y <text>] [range <low> <high>]",
     &Runner::plot},
    {"record", Scope::Instance, "on or off", &Runner::record},
    {"audio-gen", Scope::Instance, "<pin> <kind> ...", &Runner::audioGenerator},
    {"link", Scope::Instance, "an audio input pin", &Runner::link},
    {"status", Scope::Instance, "<pin> <status>", &Runner::status},
    {"midi", Scope::Instance, "<clock> <pin> <hex bytes>", &Runner::midi},
    {"announce", Scope::Instance, "nothing", &Runner::announce},
    {"connected", Scope::Instance, "<pin> <0|1>", &Runner::connected},
    {"report", Scope::Instance, "a GUI pin", &Runner::report},
    {"mouse-down", Scope::Instance, "<x> <y> [flags]", &Runner::mouse},
    {"mouse-up", Scope::Instance, "<x> <y> [flags]", &Runner::mouse},
    {"mouse-move", Scope::Instance, "<x> <y> [flags]", &Runner::mouse},
    {"draw", Scope::Instance, "nothing", &Runner::draw},
    {"window", Scope::Instance, "<width> <height>", &Runner::window},
    {"png", Scope::Instance, "a file name", &Runner::png},
    {"menu-choice", Scope::Instance, "a command id", &Runner::menuChoice},
    {"print-pins", Scope::Instance, "nothing", &Runner::printPins},
    {"print-gui-pins", Scope::Instance, "nothing", &Runner::printGuiPins},
    {"print-descriptions", Scope::Instance, "nothing", &Runner::printDescriptions},
    {"print-outputs", Scope::Instance, "nothing", &Runner::printOutputs},
    {"print-audio", Scope::Instance, "a pin", &Runner::printAudio},
    {"print-state", Scope::Instance, "nothing", &Runner::printState},
    {"print-log", Scope::Instance, "nothing", &Runner::printLog},
    {"skip-log", Scope::Instance, "nothing", &Runner::skipLog},
    {"close", Scope::Instance, "audio-first, gui-first, audio or gui", &Runner::close},
};

std::string Runner::line(const std::string& text) {
  Args args(text);
  std::string name;
  // Empty lines and lines whose first character after blanks is # count as run.
  if (!args.word(name) || name[0] == '#') return {};
  const Verb* verb = nullptr;
  // The search does not stop at a match, so of two entries with the same name the later would win;
  // names should stay unique.
  for (const Verb& v : kVerbs)
    if (name == v.name) verb = &v;
  // Host verbs run before current() is asked, so they never create "main". They also return
  // without printing faults: those raised by run appear after the next instance verb or at the
  // end.
  if (verb && verb->scope == Scope::Host) {
    Command c{*verb, args, nullptr};
    return (this->*verb->run)(c);
  }
  // The first verb that needs an instance adds "main".
  Instance* i = current();
  if (!i) return "no current instance (use new)";
  if (!verb) return "unknown command " + name;
  Command c{*verb, args, i};
  // A handler's complaint goes straight back, before new faults are printed.
  if (std::string error = (this->*verb->run)(c); !error.empty()) return error;
  // A close prints what its instance leaves as it goes.
  if (verb->run != &Runner::close) printFaults();
  return {};
}

// ---- verbs about the host or choosing an instance ----

std::string Runner::rate(Command& c) {
  float rate;
  if (!c.args.number(rate)) return c.takes();
  host_.setSampleRate(rate);
  return {};
}

std::string Runner::block(Command& c) {
  int size;
  if (!c.args.integer(size) || size <= 0) return c.takes();
  host_.setBlockSize(size);
  return {};
}

// The table's type selects this overload; the one without arguments does the printing. The other
// print verbs with two forms work the same way.
std::string Runner::printTimeInfo(Command&) {
  printTimeInfo();
  return {};
}

// An unknown name and a missing one get the same message. The host is told the library as well as
// the name.
std::string Runner::lead(Command& c) {
  std::string name;
  Instance* lead = c.args.word(name) ? host_.find(name) : nullptr;
  if (!lead) return c.takes();
  host_.setLead(lead->library(), name);
  return {};
}

// The current instance changes only when the name exists.
std::string Runner::use(Command& c) {
  std::string name;
  if (!c.args.word(name) || !host_.find(name)) return c.takes();
  current_ = host_.find(name);
  return {};
}

std::string Runner::messages(Command& c) {
  const std::string how = c.args.rest();
  if (how == "immediate")
    host_.setDelivery(Delivery::Immediate);
  else if (how == "queued")
    host_.setDelivery(Delivery::Queued);
  else
    return c.takes();
  return {};
}

// Without an argument the messages of both sides are delivered, with gui or audio those of one
// side, and with next a single message.
std::string Runner::deliver(Command& c) {
  const std::string to = c.args.rest();
  if (to.empty())
    host_.deliverMessages();
  else if (to == "gui")
    host_.deliverMessages(Side::Gui);
  else if (to == "audio")
    host_.deliverMessages(Side::Audio);
  else if (to == "next")
    host_.deliverNextMessage();
  else
    return c.takes();
  return {};
}

// Zero samples are allowed. The host as a whole runs, not only the current instance.
std::string Runner::run(Command& c) {
  int samples;
  if (!c.args.integer(samples) || samples < 0) return c.takes();
  host_.run(samples);
  return {};
}

std::string Runner::connect(Command& c) {
  std::string from, to;
  int out_pin, in_pin;
  if (!c.args.word(from) || !c.args.integer(out_pin) || !c.args.word(to) ||
      !c.args.integer(in_pin))
    return c.takes();
  Instance* a = host_.find(from);
  Instance* b = host_.find(to);
  if (!a || !b) return "connect names an instance that does not exist";
  if (!host_.connect(*a, out_pin, *b, in_pin)) return "those pins cannot be connected";
  return {};
}

// Blanks in front of the text are dropped and quotes are printed as written, since rest() does not
// interpret them.
std::string Runner::echo(Command& c) {
  out_ << c.args.rest() << "\n";
  return {};
}

std::string Runner::bank(Command& c) {
  int slot;
  std::string path;
  // The path is read with text(), so it may contain blanks or be quoted.
  if (!c.args.integer(slot) || slot < 0 || slot >= sample_bank::kSlotCount || !c.args.text(path))
    return c.takes();
  const BankImage bank = hostBank(host_);
  // The blocks may not exist in this host, so the image has to be checked before a path is set.
  if (!bank.valid()) return "the host has no sample bank blocks";
  bank.setPath(slot, path);
  return {};
}

// ---- verbs on the current instance ----

std::string Runner::count(Command& c) {
  int n;
  if (!c.args.integer(n) || n < 0) return c.takes();
  // verb.name is a plain character pointer; without the std::string the comparison would be
  // between addresses.
  if (c.verb.name == std::string("repeats"))
    c.i->setRepeats(n);
  else
    c.i->setPinCount(n);
  return {};
}

std::string Runner::open(Command& c) {
  c.i->open();
  return {};
}

std::string Runner::guiOpen(Command& c) {
  int index = 0;
  // The index is optional and 0 by default, but a word that is no number is still refused.
  if (!c.args.done() && !c.args.integer(index)) return c.takes();
  c.i->openGui(index);
  return {};
}

std::string Runner::setText(Command& c) {
  int pin;
  std::string value;
  if (!c.args.integer(pin) || !c.args.text(value)) return c.takes();
  // Two verbs share this: set-text writes the pin on the audio side, set-gui-text the one on the
  // GUI side.
  const bool ok = c.verb.name == std::string("set-text") ? c.i->setText(pin, value)
                                                         : c.i->setGuiText(pin, value);
  if (!ok) return "no text pin " + std::to_string(pin);
  return {};
}

std::string Runner::setInt(Command& c) {
  int pin, n;
  if (!c.args.integer(pin) || !c.args.integer(n)) return c.takes();
  const bool ok = c.verb.name == std::string("set-int") ? c.i->setInt(pin, n)
                                                        : c.i->setGuiInt(pin, n);
  if (!ok) return "no such pin " + std::to_string(pin);
  return {};
}

std::string Runner::setFloat(Command& c) {
  int pin;
  float f;
  if (!c.args.integer(pin) || !c.args.number(f)) return c.takes();
  const std::string name = c.verb.name;
  // Whatever is neither of the first two names ends in setAudio, so a further verb on this handler
  // needs its own case.
  const bool ok = name == "set-float"       ? c.i->setFloat(pin, f)
                  : name == "set-gui-float" ? c.i->setGuiFloat(pin, f)
                                            : c.i->setAudio(pin, f);
  if (!ok) return "no such pin " + std::to_string(pin);
  return {};
}

std::string Runner::record(Command& c) {
  const std::string how = c.args.rest();
  if (how != "on" && how != "off") return c.takes();
  c.i->setRecording(how == "on");
  return {};
}

std::string Runner::link(Command& c) {
  // The bank's address as the input's bits, never through a float value.
  const BankImage bank = hostBank(host_);
  int pin;
  // Doubles as the check that the pin takes audio, and leaves it with a constant value.
  if (!c.args.integer(pin) || !c.i->setAudio(pin, 0.0f)) return c.takes();
  // Has to follow setAudio, which would otherwise replace the address with the bits of 0.0.
  c.i->pin(pin)->word = bank.linkBits();
  return {};
}

std::string Runner::status(Command& c) {
  int pin, status;
  if (!c.args.integer(pin) || !c.args.integer(status)) return c.takes();
  if (!c.i->sendStatus(pin, status)) return "no pin " + std::to_string(pin);
  return {};
}

// Packs one to four hex bytes into a word with the first byte lowest: "90 3C 64" becomes 0x643C90,
// which midiBytes prints as the same three bytes.
std::string Runner::midi(Command& c) {
  int clock, pin;
  if (!c.args.integer(clock) || !c.args.integer(pin)) return c.takes();
  std::string hex = c.args.rest();
  hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
  // Blanks are gone by now, so eight digits are four bytes, all that the word can hold. An odd
  // count would leave half a byte.
  if (hex.empty() || hex.size() % 2 || hex.size() > 8) return "midi takes one to four bytes";
  uint32_t word = 0;
  for (size_t k = 0; k < hex.size() / 2; ++k) {
    const std::string pair = hex.substr(2 * k, 2);
    char* end = nullptr;
    const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
    if (*end) return "midi takes hex bytes";
    // Byte k goes to bits 8k and up. The cast to unsigned keeps the shift by 24 defined for a byte
    // of 0x80 or more.
    word |= static_cast<uint32_t>(byte) << (8 * k);
  }
  if (!c.i->sendMidi(pin, clock, static_cast<int>(word)))
    return "no MIDI input " + std::to_string(pin);
  return {};
}

std::string Runner::announce(Command& c) {
  c.i->announceInputs();
  return {};
}

std::string Runner::connected(Command& c) {
  int pin, on;
  if (!c.args.integer(pin) || !c.args.integer(on)) return c.takes();
  // Any number other than 0 counts as connected.
  c.i->setConnected(pin, on != 0);
  return {};
}

std::string Runner::report(Command& c) {
  int pin;
  if (!c.args.integer(pin)) return c.takes();
  c.i->reportGuiPin(pin);
  return {};
}

std::string Runner::mouse(Command& c) {
  int x, y, flags = 0;
  if (!c.args.integer(x) || !c.args.integer(y)) return c.takes();
  // The flags may be left out and are then 0; a third word that is no number is refused.
  if (!c.args.done() && !c.args.integer(flags)) return c.takes();
  const std::string name = c.verb.name;
  if (name == "mouse-down") c.i->mouseDown(x, y, flags);
  if (name == "mouse-up") c.i->mouseUp(x, y, flags);
  if (name == "mouse-move") c.i->mouseMove(x, y, flags);
  return {};
}

std::string Runner::draw(Command& c) {
  c.i->draw();
  return {};
}

std::string Runner::window(Command& c) {
  int w, h;
  if (!c.args.integer(w) || !c.args.integer(h)) return c.takes();
  // Only the stored size changes here; no drawing is started.
  c.i->window().width = w;
  c.i->window().height = h;
  return {};
}

std::string Runner::png(Command& c) {
  // The whole rest of the line is the path, so blanks are allowed and quotes would become part of
  // the name.
  const std::string path = c.args.rest();
  if (path.empty()) return c.takes();
  std::string error;
  // A failure is printed like a result, so the scenario goes on after it.
  if (paintPanel(*c.i, path, &error))
    out_ << "png " << path << "\n";
  else
    out_ << "png " << path << ": " << error << "\n";
  return {};
}

std::string Runner::menuChoice(Command& c) {
  int id;
  if (!c.args.integer(id)) return c.takes();
  // The choice is set for the instance's library, not for the instance alone.
  if (!scriptMenuChoice(c.i->library(), id)) return "menu answers cannot be scripted here";
  return {};
}

std::string Runner::printPins(Command& c) {
  printDspPins(*c.i, out_);
  return {};
}

std::string Runner::printGuiPins(Command& c) {
  // The namespace is spelled out because the member functions of the same name hide the free one.
  testhost::printGuiPins(*c.i, out_);
  return {};
}

std::string Runner::printDescriptions(Command& c) {
  testhost::printDescriptions(*c.i, out_);
  return {};
}

std::string Runner::printOutputs(Command& c) {
  printOutputs(*c.i);
  return {};
}

std::string Runner::printAudio(Command& c) {
  int pin;
  if (!c.args.integer(pin)) return c.takes();
  printAudio(*c.i, pin);
  return {};
}

std::string Runner::printState(Command& c) {
  printState(*c.i);
  return {};
}

std::string Runner::printLog(Command& c) {
  printLog(*c.i);
  return {};
}

std::string Runner::skipLog(Command& c) {
  // Moves the mark to the end of the log, so the next print-log shows only calls made after this
  // line.
  seen_[c.i->name()].log = c.i->log().calls().size();
  return {};
}

}  // namespace

// Stops at the first line that is refused and returns its number, counted from 1, with the
// message. In that case finish() is not called, so files still pending are not written.
ScenarioResult runScenario(const Library& library, std::istream& in, std::ostream& out) {
  Runner runner(library, out);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // getline leaves the carriage return of a CRLF line ending in place; without this it would
    // become part of the last argument.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string error = runner.line(text);
    if (!error.empty()) return {false, number, error};
  }
  runner.finish();
  return {};
}

}  // namespace testhost
