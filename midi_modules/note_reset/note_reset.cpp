// A reset signal for a step counter: high while notes are held on one
// channel, while notes are held or HOLD latches it, or after the transport
// starts, by mode. Every change is announced once and written for a block
// size; the module sleeps otherwise. "Number of Notes" counts the notes down.

#include <cstdint>
#include <limits>

#include "common/midi_choice_lists.h"
#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "common/sleep_countdown.h"
#include "dsp/block.h"
#include "host_interface/se_midi.h"

namespace note_reset {
namespace {

enum Pin { kMidiIn, kChannel, kMode, kTransportIn, kHold, kResetOut, kNotesOut, kPinCount };

enum Mode { kFree, kPlay, kFirstNote, kFirstHold };

// Output states: the value last announced, or none known, so that the next
// call announces whichever value holds then.
constexpr int32_t kLow = 0;
constexpr int32_t kHigh = 1;
constexpr int32_t kUnknown = -1;

constexpr int16_t kMaxCount = std::numeric_limits<int16_t>::max();

int16_t asCount(int32_t n) { return n > kMaxCount ? kMaxCount : static_cast<int16_t>(n); }

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void pinStatusChanged(SEPin* pin) override;
  void midiInput(int time_stamp, int message, int16_t value2) override;

  template <Mode M>
  void processFollowing(int start, int count);
  void processZeros(int start, int count);

  float* output_ = nullptr;
  float* transport_input_ = nullptr;
  int16_t channel_ = 0;
  int16_t mode_ = kFirstNote;
  int16_t hold_ = 0;
  int16_t number_of_notes_ = 0;

 private:
  template <Mode M>
  bool high() const;
  void announceNotes(int clock);
  void fill(int start, int count, float value);

  float output_value_ = 0.0f;
  float previous_transport_ = 0.0f;
  int32_t transport_started_ = 0;
  int32_t hold_latch_ = 0;
  int32_t output_state_ = kLow;
  int32_t held_notes_ = 0;
  int32_t countdown_ = 0;
  int32_t block_size_ = 0;
  bool notes_connected_ = false;
  SEPin* output_pin_ = nullptr;
  SEPin* notes_pin_ = nullptr;
};

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"MIDI In", DR_INPUT, DT_MIDI_STREAM, nullptr, nullptr, 0, nullptr},
    {"Channel (1-16)", DR_INPUT, DT_CHOICE, "0", midi_lists::kChannels.data(), IO_SETTING_CHOICE,
     bind<&Module::channel_>},
    {"Mode", DR_INPUT, DT_CHOICE, "2", "Free,Play,First Note,First+Hold", 0,
     bind<&Module::mode_>},
    {"Play Status/Transport", DR_INPUT, DT_FSAMPLE, nullptr, nullptr, 0,
     bind<&Module::transport_input_>},
    {"HOLD", DR_INPUT, DT_CHOICE, "0", "OFF,ON", 0, bind<&Module::hold_>},
    {"NoteOn / Reset", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::output_>},
    {"Number of Notes", DR_OUT, DT_CHOICE, nullptr, nullptr, 0, bind<&Module::number_of_notes_>},
};

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  block_size_ = currentBlockSize();
  output_pin_ = pinAt(kResetOut);
  notes_pin_ = pinAt(kNotesOut);
  notes_connected_ = notes_pin_->hasConnection();
  countdown_ = 0;
  held_notes_ = 0;
  number_of_notes_ = 0;
  output_value_ = 0.0f;
  previous_transport_ = 0.0f;
  output_state_ = kLow;
  hold_latch_ = 0;
  transport_started_ = 0;
  // The Mode pin's first status chooses the process function.
}

void Module::announceNotes(int clock) {
  if (notes_connected_) notes_pin_->sendStatus(clock, PS_ONE_CHANGE);
}

void Module::pinStatusChanged(SEPin* pin) {
  switch (pin->getIndex()) {
    case kMode:
      switch (mode_) {
        case kFree:
          switchProcess(processOf<&Module::processZeros>());
          // The output is 0 from here, so a return to a note mode with
          // notes held is a change and is announced.
          output_state_ = kLow;
          output_value_ = 0.0f;
          countdown_ = block_size_;
          output_pin_->sendStatus(SampleClock(), PS_ONE_CHANGE);
          break;
        case kPlay:
          switchProcess(processOf<&Module::processFollowing<kPlay>>());
          break;
        case kFirstNote:
          switchProcess(processOf<&Module::processFollowing<kFirstNote>>());
          break;
        case kFirstHold:
          switchProcess(processOf<&Module::processFollowing<kFirstHold>>());
          break;
        default:
          break;  // a value past the list keeps what runs
      }
      break;
    case kTransportIn: {
      const float x = pin->currentSample();
      if (previous_transport_ > 0.0f) {
        transport_started_ = 0;
      } else if (x > 0.0f) {
        transport_started_ = 1;
        hold_latch_ = 0;
        // Every start is announced afresh, whatever the output was.
        output_state_ = kUnknown;
      }
      previous_transport_ = x;
      break;
    }
    case kHold:
      if (hold_) {
        if (held_notes_ > 0) hold_latch_ = 1;
      } else {
        hold_latch_ = 0;
        if (notes_connected_) {
          number_of_notes_ = asCount(held_notes_);
          announceNotes(SampleClock());
        }
      }
      break;
    default:
      break;
  }
}

void Module::midiInput(int time_stamp, int message, int16_t) {
  if (midi::channel(message) != channel_) return;
  if (midi::isAllNotesOff(message)) {
    held_notes_ = 0;
    number_of_notes_ = 0;
    hold_latch_ = 0;
    announceNotes(time_stamp);
    return;
  }
  const int type = message & 0xF0;
  if (type != midi::kNoteOn && type != midi::kNoteOff) return;
  // Velocity as seven bits, so a velocity byte of 0x80 is a note-off.
  if (type == midi::kNoteOn && (midi::velocity(message) & 0x7F) != 0) {
    if (number_of_notes_ < kMaxCount) ++number_of_notes_;
    if (held_notes_ < std::numeric_limits<int32_t>::max()) ++held_notes_;
    if (held_notes_ == 1) {
      number_of_notes_ = 1;
      hold_latch_ = hold_ ? 1 : 0;
    }
    announceNotes(time_stamp);
    return;
  }
  if (held_notes_ > 0) --held_notes_;
  if (hold_ || !notes_connected_) return;
  number_of_notes_ = asCount(held_notes_);
  announceNotes(time_stamp);
}

template <Mode M>
bool Module::high() const {
  if constexpr (M == kPlay) return transport_started_ == 1;
  if constexpr (M == kFirstNote) return held_notes_ > 0;
  return held_notes_ > 0 || hold_latch_ == 1;
}

void Module::fill(int start, int count, float value) {
  const dsp::ProcessBlock block{start, count};
  float* out = block.out(output_);
  if (!out) return;
  for (size_t i = 0; i < block.size(); ++i) out[i] = value;
}

template <Mode M>
void Module::processFollowing(int start, int count) {
  const bool now = high<M>();
  if (now ? output_state_ != kHigh : output_state_ != kLow) {
    output_state_ = now ? kHigh : kLow;
    output_value_ = now ? 1.0f : 0.0f;
    countdown_ = block_size_;
    output_pin_->sendStatus(SampleClock(), PS_ONE_CHANGE);
  }
  if (countdown_ < 0) {
    sleep();
    return;
  }
  countdown_ = countDown(countdown_, count);
  if (countdown_ <= 0) sleep();
  fill(start, count, output_value_);
}

void Module::processZeros(int start, int count) {
  countdown_ = countDown(countdown_, count);
  if (countdown_ <= 0) {
    switchProcess(&processIdle);
    sleep();
  }
  fill(start, count, 0.0f);
}

}  // namespace
}  // namespace note_reset

const LibraryDescription kLibrary = describeLibrary<note_reset::Module, PlainGuiModule>({
    .title = "ZQ_Note_Stepvane_Reset",
    .ident = "Note_Stepvane_Reset_ZQ2010",
    .about = "Note to Stepvane Reset\n"
             "Ver:2.90\n"
             "\n"
             "Features:\n"
             "Resets the Stepvane module depending on the Mode",
    .sdk_revision = 2240,
});
