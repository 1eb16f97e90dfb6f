// The pattern arpeggiator's audio side. Notes held on one MIDI channel are
// collected into twelve slots; each change of the step index plays that step
// of the chosen pattern over them, slot r by row r: a note-on now and a
// note-off stamped a gate length later, the gate measured in beats of the
// tempo input. An octave offset sweeps over a range at every step 0.

#include <cmath>
#include <cstdint>

#include "arp_panel.h"
#include "arp_pins.h"
#include "common/choice_list.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/repeated_pins.h"
#include "host_interface/se_midi.h"
#include "pattern.h"

namespace pattern_arpeggiator {
namespace {

constexpr int kSlotCount = kRows;
constexpr int kNoteCount = 128;
constexpr int kOctaveSemitones = 12;
constexpr int32_t kNone = -1;

enum NewNoteMode { kAdd = 0, kFill = 1, kPass = 2 };
enum PlayMode { kUp = 0, kUpDown = 1 };

// Library-wide, as every instance of one host shares its rate: the samples
// of one beat at 1 BPM, divided by 1000 (rate × 0.06), written by each open.
float g_gate_factor = kDefaultSampleRate * 0.06f;

constexpr bool isSlot(int32_t entry) { return entry >= 0 && entry < kSlotCount; }
// A note-on message is never -1 nor a slot number, whatever bits a wire
// sets above its three bytes (the top one makes it negative).
constexpr bool isPassedNote(int32_t entry) { return entry != kNone && !isSlot(entry); }

class Module : public PinTableModule<Module> {
 public:
  Module(HostCallback host, int host_cookie) : PinTableModule(host, host_cookie) {
    fillDefaultPatterns(patterns_);
  }
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;
  void midiInput(int time_stamp, int message, int16_t value2) override;
  void playStep(int start, int count);
  void copyPatternText(int i) { decodePatternText(patterns_.pattern(i), texts_[i]); }

  // Bound pin variables, kept current by the host.
  float* tempo_buffer_ = nullptr;
  float* gate_adjust_buffer_ = nullptr;
  float* range_reset_buffer_ = nullptr;
  int16_t channel_ = 0;
  int16_t transpose_ = 0;
  int16_t index_ = 0;
  int16_t pattern_number_ = 0;
  int16_t active_ = 0;
  int16_t highlight_ = kHighlightOff;
  int16_t arp_hold_ = 0;
  int16_t new_note_mode_ = kFill;
  int16_t range_ = 0;
  int16_t play_mode_ = kUp;
  int16_t display_rows_ = 0;
  char* texts_[kPatternCount] = {};

 private:
  // Stored patches can hold any value; nothing past 8 patterns, 12 slots
  // or 16 channels is ever touched.
  int channel() const { return channel_ & 0x0F; }
  int patternNumber() const { return pattern_number_ < 0 ? kNone : pattern_number_ > 7 ? 7 : pattern_number_; }
  int lastRow() const { return display_rows_ < 0 ? 0 : display_rows_ > kSlotCount - 1 ? kSlotCount - 1 : display_rows_; }

  void pass(int clock, int message) { midi_out_->sendMidi(clock, message); }
  void collectNoteOn(int note);
  void collectNoteOff(int clock, int message, int note);
  void releaseKey(int note);
  void findNextFreeSlot(int from);
  // A slot's key is no longer tracked; a note passed on under the same
  // number still has its note-off to come, so its entry stays.
  void forgetKey(int note) {
    if (isSlot(key_map_[note])) key_map_[note] = kNone;
  }
  void resetCollection();
  void sendPosition(int32_t message) { toGui(message, 0, nullptr); }
  void arpHoldChanged();
  void channelChanged();
  void newNoteModeChanged();
  void activeChanged();
  void advanceOctave();
  void playPendingStep();

  SEPin* tempo_pin_ = nullptr;
  SEPin* gate_adjust_pin_ = nullptr;
  SEPin* midi_out_ = nullptr;
  int32_t step_pending_ = 0;
  int16_t previous_active_ = 0;
  int16_t hold_flag_ = 0;
  int16_t previous_arp_hold_ = kNone;
  int16_t previous_new_note_mode_ = kNone;
  int16_t previous_play_mode_ = kNone;
  int16_t previous_channel_ = 0;  // the channel used, 0..15
  int32_t next_free_slot_ = 0;
  int32_t held_keys_ = 0;
  int32_t octave_offset_ = -kOctaveSemitones;
  int32_t octave_step_ = kOctaveSemitones;
  int32_t slots_[kSlotCount];       // note held in each slot, -1 empty
  // Per incoming note: the slot holding it, or, for a note passed on (Active
  // OFF or Pass), its whole note-on message; -1 none. The two never overlap:
  // a note-on message's status byte is 0x90 or more.
  int32_t key_map_[kNoteCount];
  PatternSet patterns_;
};

// ---- pins ----

constexpr PinSpec<Module> patternTextPin(void* (*bound)(Module&)) {
  return {"ES", DR_INPUT, DT_STRING, nullptr, nullptr,
          IO_BOTH_SIDES | IO_UI_COMMUNICATION | IO_PRIVATE, bound};
}
constexpr PinSpec<Module> choicePin(const char* label, const char* initial, const char* list,
                                    void* (*bound)(Module&), int flags = 0) {
  return {label, DR_INPUT, DT_CHOICE, initial, list, flags, bound};
}
// The panel's own settings, on the GUI side only.
constexpr PinSpec<Module> panelPin(const char* label, int datatype = DT_IVALUE,
                                   const char* list = nullptr, int flags = 0) {
  return {label, DR_INPUT, datatype, nullptr, list, IO_UI_COMMUNICATION | flags, nullptr};
}
constexpr PinSpec<Module> storedPanelPin(const char* label) {
  return panelPin(label, DT_IVALUE, nullptr, IO_PATCH_STORE);
}

constexpr auto kChannelList = choice_list::numberList<1, 16>();
constexpr auto kRowList = choice_list::numberList<1, kRows>();
constexpr auto kStepList = choice_list::numberList<1, kSteps>();
constexpr char kTransposeList[] =
    "-24=-24,-23,-22,-21,-20,-19,-18,-17,-16,-15,-14,-13,-12,-11,-10,-9,-8,-7,-6,-5,-4,-3,-2,-1,"
    "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24";
constexpr char kDisplayStepList[] =
    "2=2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32";

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    patternTextPin(repeated_pins::element<&Module::texts_, 0>),
    patternTextPin(repeated_pins::element<&Module::texts_, 1>),
    patternTextPin(repeated_pins::element<&Module::texts_, 2>),
    patternTextPin(repeated_pins::element<&Module::texts_, 3>),
    patternTextPin(repeated_pins::element<&Module::texts_, 4>),
    patternTextPin(repeated_pins::element<&Module::texts_, 5>),
    patternTextPin(repeated_pins::element<&Module::texts_, 6>),
    patternTextPin(repeated_pins::element<&Module::texts_, 7>),
    {"Tempo_Reference (Gate Time)", DR_INPUT, DT_FSAMPLE, "120.00", nullptr, 0,
     bind<&Module::tempo_buffer_>},
    {"Gate Time Adjust (%)", DR_INPUT, DT_FSAMPLE, "100", "200,1,200,1", 0,
     bind<&Module::gate_adjust_buffer_>},
    {"Range Reset (PlayStatus/Transport)", DR_INPUT, DT_FSAMPLE, nullptr, nullptr, 0,
     bind<&Module::range_reset_buffer_>},
    {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    choicePin("Channel In", "0", kChannelList.data(), bind<&Module::channel_>, IO_SETTING_CHOICE),
    {"MIDI Out", DR_OUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    choicePin("Pattern #", "0", "OFF=-1,1,2,3,4,5,6,7,8", bind<&Module::pattern_number_>),
    choicePin("Transpose", "0", kTransposeList, bind<&Module::transpose_>),
    choicePin("Range (Oct)", "0", "1=0,2=12,3=24,4=36", bind<&Module::range_>),
    choicePin("Play Mode", "0", "Up,UpDown", bind<&Module::play_mode_>),
    choicePin("Arp Hold", "0", "OFF,ON", bind<&Module::arp_hold_>),
    choicePin("New Note Mode", "1", "Add,Fill,Pass", bind<&Module::new_note_mode_>),
    choicePin("Highlight", "-1", "OFF=-1,Bar=0,Note=128", bind<&Module::highlight_>),
    choicePin("Active", "0", "OFF,ON", bind<&Module::active_>),
    choicePin("Index/Access (Stepvane)", nullptr, "{AUTO}", bind<&Module::index_>, IO_SETTING_CHOICE),
    panelPin("Grid Mode", DT_CHOICE, "OFF,H=1,V,HV,Box"),
    panelPin("Display Steps", DT_CHOICE, kDisplayStepList),
    choicePin("Display Rows", nullptr, kRowList.data(), bind<&Module::display_rows_>,
              IO_BOTH_SIDES | IO_UI_COMMUNICATION),
    panelPin("Text Red"),
    panelPin("Text Green"),
    panelPin("Text Blue"),
    panelPin("Text Alpha (blend)"),
    panelPin("Background Red"),
    panelPin("Background Green"),
    panelPin("Background Blue"),
    panelPin("Background Alpha (blend)"),
    panelPin("Grid Red"),
    panelPin("Grid Green"),
    panelPin("Grid Blue"),
    panelPin("Grid Alpha (blend)"),
    storedPanelPin("Note Red"),
    storedPanelPin("Note Green"),
    storedPanelPin("Note Blue"),
    panelPin("Note Alpha (blend)"),
    panelPin("Highlight Red"),
    panelPin("Highlight Green"),
    panelPin("Highlight Blue"),
    panelPin("Highlight Alpha (blend)"),
    storedPanelPin("Shading Red"),
    storedPanelPin("Shading Green"),
    storedPanelPin("Shading Blue"),
    panelPin("Shading Alpha (blend)"),
    panelPin("Shading X%"),
    panelPin("Shading Y%"),
    panelPin("Gen Rnd Pat (animation)", DT_FVALUE),
    panelPin("Leftmost Step", DT_CHOICE, kStepList.data()),
};

constexpr char kAbout[] =
    "Pattern Based Arp/Sequencer\n"
    "Ver:3.03\n"
    "\n"
    "Features:-\n"
    "Multiple User preset patterns\n"
    "Index/Access input allows Sequential OR Random access to Notes\n"
    "Independent Velocity, Gate time\n"
    "Gate time specified in Beats relative to Tempo Reference value\n"
    "Transpose option +/-24\n"
    "Active: On/Off switch";

// ---- velocity and gate arithmetic ----

// Codes 2..101 give velocities 2..127; the product is formed in double.
constexpr float kVelocityScale = 1.265f;
int velocityOf(int velocity_code) {
  return (static_cast<int>(static_cast<double>(velocity_code - 1) * kVelocityScale) + 1) & 0x7F;
}

// Samples per gate-table percent at this tempo and gate adjust: with the
// volt scale, (gate adjust %)/100 × 60/BPM seconds per 100 %. The two
// float() roundings are the only ones, so every build agrees to the bit.
// A tempo of 0 or below or NaN counts as no gate at all.
float samplesPerPercent(float tempo, float gate_adjust) {
  if (!(tempo > 0.0f)) return 0.0f;
  const float q = g_gate_factor / tempo;
  return static_cast<float>(static_cast<double>(gate_adjust) * q * static_cast<double>(0.1f));
}

// The note-off's distance from its note-on at clock: trunc(clock + G × f)
// in double, less the clock. The sum is rounded before the truncation, so a
// gate just short of a whole sample can end on it far along the clock. Never
// negative or NaN (a negative gate adjust), and at most 2^31 - 1 so that it
// stays after the note-on on the unsigned sample clock.
uint32_t gateSamples(uint32_t clock, int32_t gate_percent, float samples_per_percent) {
  constexpr double kLongestGate = 2147483647.0;
  const double g = static_cast<double>(gate_percent) * samples_per_percent;
  if (!(g > 0.0)) return 0;
  if (g >= kLongestGate) return static_cast<uint32_t>(kLongestGate);
  const double start = static_cast<double>(clock);
  return static_cast<uint32_t>(std::trunc(start + g) - start);
}

// ---- audio side ----

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  g_gate_factor = currentSampleRate() * 0.06f;
  tempo_pin_ = pinAt(kTempo);
  gate_adjust_pin_ = pinAt(kGateAdjust);
  midi_out_ = pinAt(kMidiOut);
  switchProcess(processOf<&Module::playStep>());
  highlight_ = kHighlightOff;
  resetCollection();
  step_pending_ = 0;
  previous_active_ = 0;
  hold_flag_ = 0;
  previous_new_note_mode_ = kNone;
  previous_play_mode_ = kNone;
  previous_arp_hold_ = kNone;
  previous_channel_ = static_cast<int16_t>(channel());
  sendPosition(kOpenedMessage);
}

// Every slot and key forgotten; the next step 0 starts the sweep at offset 0.
void Module::resetCollection() {
  for (int32_t& s : slots_) s = kNone;
  for (int32_t& k : key_map_) k = kNone;
  held_keys_ = 0;
  next_free_slot_ = 0;
  octave_offset_ = -kOctaveSemitones;
  octave_step_ = kOctaveSemitones;
}

// ---- note collection ----

void Module::midiInput(int time_stamp, int message, int16_t) {
  const int kind = midi::kind(message);
  // Seven bits each, whatever a wire carries: the note indexes the key map.
  const int note = midi::note(message) & 0x7F;
  const int velocity = midi::velocity(message) & 0x7F;
  if (!midi::onChannel(message, channel())) return pass(time_stamp, message);
  if (midi::isAllNotesOff(message)) {
    pass(time_stamp, message);
    resetCollection();
    return;
  }
  if (!active_ || kind > midi::kNoteOn || new_note_mode_ == kPass) {
    // Passed notes are remembered in Pass mode as when Active is OFF, so
    // that their note-offs still pass after a switch to Add or Fill.
    pass(time_stamp, message);
    if (kind == midi::kNoteOn) key_map_[note] = velocity > 0 ? message : kNone;
    if (kind == midi::kNoteOff) key_map_[note] = kNone;
    return;
  }
  if (kind == midi::kNoteOn && velocity > 0)
    collectNoteOn(note);
  else if (kind == midi::kNoteOff || kind == midi::kNoteOn)
    collectNoteOff(time_stamp, message, note);
}

void Module::collectNoteOn(int note) {
  // A key already down (two sources merged, overlapping notes) keeps the
  // one slot it has and counts once, so its one release frees it.
  if (isSlot(key_map_[note])) {
    slots_[key_map_[note]] = note;
    return;
  }
  if (hold_flag_ && held_keys_ == 0) {
    // A new chord after every key of the held one was released.
    next_free_slot_ = 0;
    for (int32_t& s : slots_) {
      if (s != kNone) forgetKey(s);
      s = kNone;
    }
  }
  ++held_keys_;
  if (next_free_slot_ == kNone) return;  // every slot taken: dropped
  const int s = next_free_slot_;
  key_map_[note] = s;
  slots_[s] = note;
  findNextFreeSlot(s);
}

// From slot s on, wrapping after the last row in use, the first empty slot.
// At most rows-in-use probes: a search from a slot above them (after Arp
// Hold OFF or fewer rows) must end even when all are taken.
void Module::findNextFreeSlot(int from) {
  const int last = lastRow();
  int s = from;
  for (int probes = 0; probes <= last; ++probes) {
    s = s >= last ? 0 : s + 1;
    if (s == from) break;
    if (slots_[s] == kNone) {
      next_free_slot_ = s;
      return;
    }
  }
  next_free_slot_ = kNone;
}

void Module::collectNoteOff(int clock, int message, int note) {
  int32_t& entry = key_map_[note];
  if (isPassedNote(entry)) {  // its note-on went out in Pass mode
    pass(clock, message);
    entry = kNone;
    return;
  }
  releaseKey(note);
}

// A key going up while notes are collected.
void Module::releaseKey(int note) {
  int32_t& entry = key_map_[note];
  if (held_keys_ > 0) --held_keys_;
  if (entry == kNone) return;
  if (hold_flag_) {  // the note stays in its slot
    entry = kNone;
    return;
  }
  const int s = entry;
  if (next_free_slot_ == kNone) next_free_slot_ = s;
  slots_[s] = kNone;
  entry = kNone;
  // Fill always refills the lowest released slot first.
  if (new_note_mode_ == kFill && s < next_free_slot_) next_free_slot_ = s;
}

// ---- pin changes ----

void Module::pinStatusChanged(SEPin* pin) {
  const int number = pin->getIndex();
  if (number >= kPatternText0 && number < kPatternText0 + kPatternCount) {
    copyPatternText(number);
    return;
  }
  switch (number) {
    case kRangeReset:
      if (pin->getStatus() == PS_ONE_CHANGE && pin->currentSample() > 0.0f) {
        octave_offset_ = -kOctaveSemitones;
        octave_step_ = kOctaveSemitones;
      }
      break;
    case kPatternNumber:
    case kHighlight:
      if (patternNumber() >= 0)
        sendPosition(highlight_ == kHighlightOff
                         ? noStepMessage(patternNumber())
                         : stepMessage(patternNumber(), index_ & 0x7F, highlight_));
      break;
    case kPlayMode:
      if (play_mode_ != previous_play_mode_) {
        if (play_mode_ == kUp && octave_step_ < 0) octave_step_ = kOctaveSemitones;
        previous_play_mode_ = play_mode_;
      }
      break;
    case kArpHold:
      arpHoldChanged();
      break;
    case kChannelIn:
      channelChanged();
      break;
    case kNewNoteMode:
      newNoteModeChanged();
      break;
    case kActive:
      activeChanged();
      break;
    case kIndex:
      step_pending_ = -1;
      break;
    default:
      break;  // read where they are used
  }
}

void Module::arpHoldChanged() {
  if (arp_hold_ == previous_arp_hold_) return;
  previous_arp_hold_ = hold_flag_ = arp_hold_;
  if (arp_hold_ != 0) return;
  // A slot stays only while its key is down and still names it; a key
  // released during the hold, or pressed again in Pass, frees it.
  held_keys_ = 0;
  for (int r = 0; r < kSlotCount; ++r) {
    if (slots_[r] == kNone) continue;
    if (key_map_[slots_[r]] == r)
      ++held_keys_;
    else
      slots_[r] = kNone;
  }
  for (int r = 0; r < kSlotCount; ++r) {
    if (slots_[r] == kNone) {
      next_free_slot_ = r;
      break;
    }
  }
}

// The note-offs of keys down on the old channel would now be filtered out:
// each key holding a slot is released as its note-off would release it.
// Every key counted as held was on the old channel, dropped ones too.
// Notes passed on keep their entries: their note-offs are still owed.
void Module::channelChanged() {
  if (channel() == previous_channel_) return;
  previous_channel_ = static_cast<int16_t>(channel());
  if (!active_ || new_note_mode_ == kPass) return;
  for (int note = 0; note < kNoteCount; ++note)
    if (isSlot(key_map_[note])) releaseKey(note);
  held_keys_ = 0;
}

void Module::newNoteModeChanged() {
  if (new_note_mode_ == previous_new_note_mode_) return;
  next_free_slot_ = 0;
  if (new_note_mode_ == kPass) {
    // The slots keep playing; their keys are no longer tracked.
    held_keys_ = 0;
    for (const int32_t s : slots_)
      if (s != kNone) forgetKey(s);
  }
  previous_new_note_mode_ = new_note_mode_;
}

void Module::activeChanged() {
  if (previous_active_ == 0 && active_ != 0) {
    for (int32_t& s : slots_) s = kNone;
    const int clock = SampleClock();
    for (int32_t& entry : key_map_) {
      // A note passed through while collection was off ends now, with the
      // velocity it was played with. An entry still naming a slot is a key
      // held from before; it sounds nowhere, so it just goes.
      if (isPassedNote(entry)) pass(clock, midi::asNoteOff(entry));
      entry = kNone;
    }
    held_keys_ = 0;
    next_free_slot_ = 0;
    octave_offset_ = -kOctaveSemitones;
    octave_step_ = kOctaveSemitones;
  }
  previous_active_ = active_;
}

// ---- step playback ----

void Module::playStep(int, int) {
  if (step_pending_) {
    step_pending_ = 0;
    if (active_ && patternNumber() >= 0) playPendingStep();
  }
  sleep();
}

void Module::advanceOctave() {
  octave_offset_ += octave_step_;
  if (play_mode_ == kUpDown) {
    if (octave_offset_ <= 0) {
      octave_offset_ = 0;
      octave_step_ = kOctaveSemitones;
    } else if (octave_offset_ >= range_) {
      octave_offset_ = range_;
      octave_step_ = -kOctaveSemitones;
    }
  } else if (range_ < octave_offset_) {
    octave_offset_ = 0;
  }
}

void Module::playPendingStep() {
  const int pattern = patternNumber();
  const int step = index_;
  if (step < 0 || step >= kSteps) {
    sendPosition(noStepMessage(pattern));
    return;
  }
  if (step == 0) advanceOctave();
  if (highlight_ != kHighlightOff) sendPosition(stepMessage(pattern, step, highlight_));
  if (octave_offset_ < 0) octave_offset_ = 0;
  const int base = transpose_ + octave_offset_;
  const int clock = SampleClock();
  const float per_percent =
      samplesPerPercent(tempo_pin_->currentSample(), gate_adjust_pin_->currentSample());

  for (int row = 0; row <= lastRow(); ++row) {
    if (slots_[row] == kNone) continue;
    const int note = slots_[row] + base;
    if (note < 0 || note >= kNoteCount) continue;
    const Cell cell = patterns_.cell(pattern, row, step);
    if (cell.velocity_code <= kVelocityCodeEmpty) continue;
    const int note_on = midi::pack(midi::kNoteOn | channel(), note, velocityOf(cell.velocity_code));
    midi_out_->sendMidi(clock, note_on);
    // The clock counts on as an unsigned 32-bit number.
    const uint32_t start = static_cast<uint32_t>(clock);
    const uint32_t off_clock = start + gateSamples(start, gatePercent(cell.gate_code), per_percent);
    midi_out_->sendMidi(static_cast<int>(off_clock), midi::asNoteOff(note_on));
  }
}

}  // namespace
}  // namespace pattern_arpeggiator

const LibraryDescription kLibrary =
    describeLibrary<pattern_arpeggiator::Module, pattern_arpeggiator::GuiModule>({
        .title = "ZQ_Pattern_Arp_x8",
        .ident = "GUI_Pattern_Arp_32_step_Presets_x8_ZQ2010",
        .about = pattern_arpeggiator::kAbout,
        .sdk_revision = 2240,
        .view_bits = 0x180,
        .panel = {pattern_arpeggiator::GuiModule::kPanelWidth,
                  pattern_arpeggiator::GuiModule::kPanelHeight, 1},
    });
