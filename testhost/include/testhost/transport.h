#pragma once
// A scripted transport: the host's play position, tempo and time signature,
// changed at given sample clocks and advancing with the sample clock. It
// answers HR_TIME_INFO with the time-info record of the VST 2 interface.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testhost {

// The VST 2 time-info record as a module reads it (88 bytes).
struct TimeInfoRecord {
  double sample_position;      // samples played since the song start
  double sample_rate;
  double nano_seconds;         // 0: the test host keeps no system time
  double quarter_position;     // musical position in quarter notes
  double tempo;                // beats per minute
  double bar_start_position;   // quarter notes at the start of the current bar
  double cycle_start_position;
  double cycle_end_position;
  int32_t signature_numerator;
  int32_t signature_denominator;
  int32_t smpte_offset;
  int32_t smpte_frame_rate;
  int32_t samples_to_next_clock;
  int32_t flags;
};
static_assert(sizeof(TimeInfoRecord) == 88);
static_assert(offsetof(TimeInfoRecord, sample_position) == 0);
static_assert(offsetof(TimeInfoRecord, quarter_position) == 24);
static_assert(offsetof(TimeInfoRecord, tempo) == 32);
static_assert(offsetof(TimeInfoRecord, bar_start_position) == 40);
static_assert(offsetof(TimeInfoRecord, signature_numerator) == 64);
static_assert(offsetof(TimeInfoRecord, signature_denominator) == 68);
static_assert(offsetof(TimeInfoRecord, flags) == 84);

// Flag bits of the record.
enum TimeInfoFlag : int32_t {
  kTransportChanged = 1,        // play state or position changed since the last answer
  kTransportPlaying = 2,
  kQuarterPositionValid = 1 << 9,
  kTempoValid = 1 << 10,
  kBarsValid = 1 << 11,
  kSignatureValid = 1 << 13,
};

class Transport {
 public:
  // Every change takes effect at its clock; changes at one clock apply in
  // the order they were made. Clocks compare as a running 32-bit count.
  void play(int clock);
  void stop(int clock);
  void setTempo(int clock, double bpm);
  void setSignature(int clock, int numerator, int denominator);
  // Jumps to a musical position; the sample position follows at the tempo.
  void locate(int clock, double quarter_notes);
  // From this clock HR_TIME_INFO answers null, or the record again.
  void setAbsent(int clock, bool absent);

  // No change made yet: the host has no transport.
  bool scripted() const { return !changes_.empty(); }
  // The record at a clock; null while absent or not scripted. The record is rewritten by
  // every call, as a host's own record is.
  TimeInfoRecord* answer(int clock, float sample_rate);
  // The state at a clock, without the changed bit's bookkeeping.
  TimeInfoRecord stateAt(int clock, float sample_rate) const;
  bool absentAt(int clock) const;

 private:
  enum class Kind { Play, Stop, Tempo, Signature, Locate, Absent, Present };
  struct Change {
    int clock;
    Kind kind;
    double a;
    int n, d;
  };
  void add(Change c);

  // The record and the count of starts, stops and jumps up to a clock.
  TimeInfoRecord compute(int clock, float sample_rate, int* jumps, bool* absent) const;

  std::vector<Change> changes_;  // by clock, then order made
  TimeInfoRecord record_{};
  int answered_jumps_ = 0;
};

}  // namespace testhost
