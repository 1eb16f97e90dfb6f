#pragma once
// A scripted transport: the host's play position, tempo and time signature,
// changed at given sample clocks and advancing with the sample clock. It
// answers HR_TIME_INFO with the time-info record of the VST 2 interface.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host_interface/se_records.h"

namespace testhost {

// The record answered is the kit's TimeInfo (host_interface/se_records.h),
// the VST 2 time-info layout.
using TimeInfoRecord = TimeInfo;
static_assert(offsetof(TimeInfoRecord, bar_start_quarters) == 40);

// Flag bits of the record.
enum TimeInfoFlag : int32_t {
  kTransportChanged = 1,        // set at the first clock answered after a start, stop or jump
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
  bool changed_ = false;
  int changed_clock_ = 0;
};

}  // namespace testhost
