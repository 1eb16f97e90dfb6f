// The host's transport as six audio-rate signals: play status, tempo, bar,
// beat, the fraction of the beat and the play time. The transport record
// is read once per block; the four slow outputs are written for a block
// size after each change and announced once, the fraction and the time
// stream. Outputs not connected at open cost nothing.

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/module_skeleton.h"
#include "common/pin_table.h"
#include "dsp/block.h"

namespace host_position {
namespace {

enum Pin {
  kBarStartOffset,
  kPlayOut,
  kTempoOut,
  kBarOut,
  kBeatOut,
  kFractionOut,
  kTimeOut,
  kBeatOutputMode,
  kPinCount
};

enum BeatOutputMode { kTrack, kBar };

constexpr double kDefaultTempoBpm = 120.0;
constexpr int32_t kDefaultBeats = 4;
constexpr double kVoltScale = 0.1;  // 1 V per unit
constexpr float kPlaying = 1.0f;
constexpr double kUnset = -100.0;
// No beat or bar yet: an index no position reaches (a beat is within
// int32, a bar within a few times that), so the first one is always new,
// even at beat or bar -100.
constexpr int64_t kUnsetIndex = std::numeric_limits<int64_t>::min();
constexpr double kSecondsPerMinute = 60.0;
constexpr double kMaxSamplePosition = 9007199254740992.0;  // 2^53

// The four outputs written only after a change.
enum Static { kTempo, kPlay, kBarIndex, kBeatIndex, kStaticCount };

class Module : public PinTableModule<Module> {
 public:
  using PinTableModule::PinTableModule;
  static const PinSpec<Module> kPins[kPinCount];
  void moduleOpen() override;
  void processPosition(int start, int count);

  // Output buffers, bound to their pins.
  float* tempo_buffer_ = nullptr;
  float* play_buffer_ = nullptr;
  float* bar_buffer_ = nullptr;
  float* beat_buffer_ = nullptr;
  float* fraction_buffer_ = nullptr;
  float* time_buffer_ = nullptr;
  int16_t bar_start_offset_ = 0;
  int16_t beat_output_mode_ = kTrack;

 private:
  void readRecord(const TimeInfo& record);
  void newBeat(int64_t beat, int32_t numerator);
  void announce(Static which, SEPin* pin);
  void writeStatic(const dsp::ProcessBlock& block, Static which, float* buffer, float value);

  float values_[kStaticCount] = {};  // tempo, play, bar, beat as written
  float time_step_ = 0.0f;
  double previous_tempo_ = kUnset;
  double beat_position_ = 0.0;
  double beat_step_ = 0.0;
  double bar_beats_ = kUnset;
  double play_position_ = 0.0;
  int64_t previous_bar_ = kUnsetIndex;
  int64_t previous_beat_ = kUnsetIndex;
  int32_t countdowns_[kStaticCount] = {};
  int32_t block_size_ = 0;
  bool connected_[kStaticCount] = {};
  bool fraction_connected_ = false;
  bool time_connected_ = false;
  // Until the host's first usable record every output is 0.
  bool have_position_ = false;
  SEPin* static_pins_[kStaticCount] = {};
  // Kept per instance: an instance opened at another rate never changes
  // this one's steps.
  double quarters_per_sample_per_bpm_ = 0.0;
  double volts_per_sample_ = 0.0;
};

constexpr PinSpec<Module> Module::kPins[kPinCount] = {
    {"Bar Start Offset", DR_INPUT, DT_CHOICE, "0", "-4=-4,-3,-2,-1,0,1,2,3,4", 0,
     bind<&Module::bar_start_offset_>},
    {"Play Status", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::play_buffer_>},
    {"Tempo/BPM", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::tempo_buffer_>},
    {"BAR", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::bar_buffer_>},
    {"BEAT", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::beat_buffer_>},
    {"Beat: Fraction", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0,
     bind<&Module::fraction_buffer_>},
    {"Time(s)", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, bind<&Module::time_buffer_>},
    {"Beat Output Mode", DR_INPUT, DT_CHOICE, "0", "Track,Bar", 0,
     bind<&Module::beat_output_mode_>},
};

constexpr int kStaticPin[kStaticCount] = {kTempoOut, kPlayOut, kBarOut, kBeatOut};

// A beat index the module can count with: a number whose floor is within int32.
bool usableIndex(double position) {
  return std::isfinite(position) &&
         std::floor(position) >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
         std::floor(position) <= static_cast<double>(std::numeric_limits<int32_t>::max());
}

void Module::moduleOpen() {
  SEModule_base::moduleOpen();
  block_size_ = currentBlockSize();
  // A rate that is no rate would make the beat and time steps infinite.
  const double rate = usableSampleRate(currentSampleRate());
  quarters_per_sample_per_bpm_ = 1.0 / (rate * kSecondsPerMinute);
  volts_per_sample_ = kVoltScale / rate;
  for (int s = 0; s < kStaticCount; ++s) {
    countdowns_[s] = block_size_;
    values_[s] = 0.0f;
    static_pins_[s] = pinAt(kStaticPin[s]);
    connected_[s] = static_pins_[s]->hasConnection();
  }
  values_[kPlay] = static_cast<float>(kUnset);
  bar_beats_ = kUnset;
  previous_tempo_ = kUnset;
  previous_bar_ = kUnsetIndex;
  previous_beat_ = kUnsetIndex;
  beat_position_ = 0.0;
  beat_step_ = 0.0;
  play_position_ = 0.0;
  time_step_ = 0.0f;
  have_position_ = false;
  SEPin* fraction = pinAt(kFractionOut);
  SEPin* time = pinAt(kTimeOut);
  fraction_connected_ = fraction->hasConnection();
  time_connected_ = time->hasConnection();
  switchProcess(processOf<&Module::processPosition>());
  if (time_connected_) time->sendStatus(SampleClock(), PS_STREAMING);
  if (fraction_connected_) fraction->sendStatus(SampleClock(), PS_STREAMING);
}

void Module::announce(Static which, SEPin* pin) {
  countdowns_[which] = block_size_;
  pin->sendStatus(SampleClock(), PS_ONE_CHANGE);
}

void Module::readRecord(const TimeInfo& record) {
  // A musical position that gives no beat index in int32 is taken as no
  // position: beat, bar and fraction run on as without a record, and
  // nothing is read before the first usable one.
  const int32_t denominator = record.denominator == 0 ? kDefaultBeats : record.denominator;
  const double position = denominator * record.quarter_notes * 0.25;
  const bool usable = usableIndex(position);
  if (!usable && !have_position_) return;
  double tempo = record.tempo_bpm;
  if (tempo == 0.0 || !std::isfinite(tempo)) tempo = kDefaultTempoBpm;
  const int32_t numerator = record.numerator == 0 ? kDefaultBeats : record.numerator;
  // A sample position that is no number, or past whole samples in a
  // double, keeps the time running from the last one.
  if (std::fabs(record.sample_position) <= kMaxSamplePosition)
    play_position_ = record.sample_position;

  if (connected_[kTempo] && tempo != previous_tempo_) {
    previous_tempo_ = tempo;
    values_[kTempo] = static_cast<float>(tempo * kVoltScale);
    announce(kTempo, static_pins_[kTempo]);
  }
  const float play = record.playing() ? kPlaying : 0.0f;
  if (play != values_[kPlay]) {
    values_[kPlay] = play;
    if (connected_[kPlay]) announce(kPlay, static_pins_[kPlay]);
  }
  // Quarter notes per sample, whatever the beat unit.
  const bool playing = values_[kPlay] == kPlaying;
  beat_step_ = playing ? tempo * quarters_per_sample_per_bpm_ : 0.0;
  time_step_ = playing ? 1.0f : 0.0f;

  if (!usable) return;
  beat_position_ = position;
  have_position_ = true;
  const int64_t beat = static_cast<int64_t>(std::floor(position));
  if (beat != previous_beat_) newBeat(beat, numerator);
}

// Floor division: bars before the first count down from -1.
int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

void Module::newBeat(int64_t beat, int32_t numerator) {
  previous_beat_ = beat;
  const int64_t bar_beats = beat + static_cast<int64_t>(bar_start_offset_) * numerator;
  bar_beats_ = static_cast<double>(bar_beats);
  const int64_t bar = floorDiv(bar_beats, numerator);
  if (connected_[kBeatIndex]) {
    const double in_bar = static_cast<double>(bar_beats - bar * numerator);
    const double counted = beat_output_mode_ == kBar ? in_bar : bar_beats_;
    values_[kBeatIndex] = static_cast<float>(counted * kVoltScale + kVoltScale);
    announce(kBeatIndex, static_pins_[kBeatIndex]);
  }
  if (connected_[kBarIndex] && bar != previous_bar_) {
    previous_bar_ = bar;
    values_[kBarIndex] = static_cast<float>(static_cast<double>(bar) * kVoltScale + kVoltScale);
    announce(kBarIndex, static_pins_[kBarIndex]);
  }
}

void Module::writeStatic(const dsp::ProcessBlock& block, Static which, float* buffer,
                         float value) {
  if (!connected_[which] || countdowns_[which] < 0) return;
  countdowns_[which] -= block.count;
  float* out = block.out(buffer);
  if (!out) return;
  for (size_t i = 0; i < block.size(); ++i) out[i] = value;
}

void Module::processPosition(int start, int count) {
  const dsp::ProcessBlock block{start, count};
  if (const TimeInfo* record = timeInfo()) readRecord(*record);

  float* fraction = fraction_connected_ ? block.out(fraction_buffer_) : nullptr;
  float* time = time_connected_ ? block.out(time_buffer_) : nullptr;
  if (!have_position_) {
    if (fraction)
      for (size_t i = 0; i < block.size(); ++i) fraction[i] = 0.0f;
    if (time)
      for (size_t i = 0; i < block.size(); ++i) time[i] = 0.0f;
    float* const buffers[kStaticCount] = {tempo_buffer_, play_buffer_, bar_buffer_, beat_buffer_};
    for (int s = 0; s < kStaticCount; ++s)
      writeStatic(block, static_cast<Static>(s), buffers[s], 0.0f);
    return;
  }
  if (fraction) {
    double f = beat_position_ - static_cast<double>(previous_beat_);
    for (size_t i = 0; i < block.size(); ++i) {
      fraction[i] = static_cast<float>(f * kVoltScale);
      f += beat_step_;
    }
    beat_position_ = static_cast<double>(previous_beat_) + f;
  }
  if (time) {
    double p = play_position_;
    for (size_t i = 0; i < block.size(); ++i) {
      time[i] = static_cast<float>(p * volts_per_sample_);
      p += time_step_;
    }
    play_position_ = p;
  }
  writeStatic(block, kTempo, tempo_buffer_, values_[kTempo]);
  writeStatic(block, kPlay, play_buffer_, values_[kPlay]);
  writeStatic(block, kBarIndex, bar_buffer_, values_[kBarIndex]);
  writeStatic(block, kBeatIndex, beat_buffer_, values_[kBeatIndex]);
}

}  // namespace
}  // namespace host_position

const LibraryDescription kLibrary = describeLibrary<host_position::Module, PlainGuiModule>({
    .title = "ZQ_Host_Position",
    .ident = "HOST_POS_INFO_ZQ2003a",
    .about = "Play Status : Host Tempo/Bpm : Bar : Beat:  Beat Fraction: Time\n"
             "Ver:3.90\n"
             "\n"
             "Provides Host Playback position and supports different Time Signatures\n"
             "\n"
             "Features:\n"
             "Bar Start Offset: Some hosts allow you to offset the first bar\n"
             "   Set to match the host offset so Bar, Beat outputs match the Host display\n"
             "BAR: Current Bar\n"
             "BEAT: Current Beat\n"
             "Beat: Fraction: Sliding output between 0....1\n"
             "Time(s): Active time in seconds\n"
             "Beat Output Mode:-\n"
             "   Track = Beat number within the Track/Song\n"
             "   Bar = Beat number within each Bar\n"
             "\n"
             "Intelligent CPU usage:\n"
             "   Less outputs connected results in lower CPU usage\n"
             "   *Note: Beat:Fraction and Time(s) outputs use most CPU",
    .sdk_revision = 2240,
});
