/*
 * Keeps a clock-ordered list of transport changes and works out the state at a given clock by
 * replaying that list from its start. Nothing is accumulated between queries, so clocks can be
 * asked for in any order. Only the changed flag depends on earlier calls: answer() remembers the
 * jump count it last reported.
 */
#include "testhost/transport.h"

#include <algorithm>
#include <cmath>

#include "testhost/clock.h"

namespace testhost {

void Transport::add(Change c) {
  // After every change at the same clock or earlier: order made holds.
  auto at = std::find_if(changes_.begin(), changes_.end(),
                         [&](const Change& x) { return clockBefore(c.clock, x.clock); });
  changes_.insert(at, c);
}

void Transport::play(int clock) { add({clock, Kind::Play, 0.0, 0, 0}); }
void Transport::stop(int clock) { add({clock, Kind::Stop, 0.0, 0, 0}); }
void Transport::setTempo(int clock, double bpm) { add({clock, Kind::Tempo, bpm, 0, 0}); }
void Transport::setSignature(int clock, int numerator, int denominator) {
  add({clock, Kind::Signature, 0.0, numerator, denominator});
}
void Transport::locate(int clock, double quarter_notes) {
  add({clock, Kind::Locate, quarter_notes, 0, 0});
}
void Transport::setAbsent(int clock, bool absent) {
  add({clock, absent ? Kind::Absent : Kind::Present, 0.0, 0, 0});
}

TimeInfoRecord Transport::compute(int clock, float sample_rate, int* jumps, bool* absent) const {
  const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
  bool playing = false, gone = false;
  double tempo = 120.0;
  int numerator = 4, denominator = 4;
  // Positions at the last change; what follows is added from whole sample
  // counts, never summed block by block.
  double quarters = 0.0;
  int64_t samples = 0;
  double signature_start = 0.0;  // quarter notes where the signature began
  int moves = 0;
  int at = changes_.empty() ? clock : changes_.front().clock;
  auto advance = [&](int to) {
    // Time passes only while playing. A clock before the first change therefore yields the
    // defaults, with position zero.
    const int32_t n = clockDistance(at, to);
    if (playing && n > 0) {
      samples += n;
      // At 120 bpm and 44100 Hz, 44100 samples add 44100 * 120 / (60 * 44100) = 2 quarter notes.
      quarters += static_cast<double>(n) * tempo / (60.0 * rate);
    }
    at = to;
  };
  for (const Change& c : changes_) {
    if (clockBefore(clock, c.clock)) break;
    // This must come before the switch, so that the span up to the change is counted with the old
    // tempo and playing state.
    advance(c.clock);
    switch (c.kind) {
      case Kind::Play:
        // Play while already playing adds nothing, so a repeated call is not reported as a jump.
        moves += !playing;
        playing = true;
        break;
      case Kind::Stop:
        moves += playing;
        playing = false;
        break;
      case Kind::Tempo:
        tempo = c.a;
        break;
      case Kind::Signature:
        numerator = c.n;
        denominator = c.d;
        signature_start = quarters;
        break;
      case Kind::Locate:
        ++moves;
        quarters = c.a;
        // The sample position is derived as if the tempo now in force had held from zero: quarter
        // note 8 at 120 bpm and 48000 Hz gives 192000.
        samples = tempo > 0.0 ? std::llround(c.a * 60.0 * rate / tempo) : 0;
        break;
      case Kind::Absent:
        gone = true;
        break;
      case Kind::Present:
        gone = false;
        break;
    }
  }
  advance(clock);

  TimeInfoRecord r{};
  r.sample_position = static_cast<double>(samples);
  r.sample_rate = rate;
  r.quarter_notes = quarters;
  r.tempo_bpm = tempo;
  const double bar = numerator > 0 && denominator > 0 ? numerator * 4.0 / denominator : 0.0;
  // With 3/4 begun at quarter 4 and the position at 11.5, floor(7.5 / 3) = 2 whole bars have
  // passed, so the bar starts at 10.
  r.bar_start_quarters =
      bar > 0.0 ? signature_start + std::floor((quarters - signature_start) / bar) * bar : 0.0;
  r.numerator = numerator;
  r.denominator = denominator;
  r.flags = (playing ? kTransportPlaying : 0) | kQuarterPositionValid | kTempoValid | kBarsValid |
            kSignatureValid;
  if (jumps) *jumps = moves;
  if (absent) *absent = gone;
  return r;
}

TimeInfoRecord Transport::stateAt(int clock, float sample_rate) const {
  return compute(clock, sample_rate, nullptr, nullptr);
}

bool Transport::absentAt(int clock) const {
  bool absent = false;
  compute(clock, 44100.0f, nullptr, &absent);
  return absent;
}

// The pointer refers to a member that the next call overwrites. It is null while no change has
// been made or the transport is absent.
TimeInfoRecord* Transport::answer(int clock, float sample_rate) {
  if (changes_.empty()) return nullptr;
  int jumps = 0;
  bool absent = false;
  record_ = compute(clock, sample_rate, &jumps, &absent);
  // Leaving before the jump count is stored keeps a jump made during absence pending until the
  // first answer after it.
  if (absent) return nullptr;
  // Every answer at the first clock after a change carries the bit, so
  // each instance asking in that block sees it.
  if (jumps != answered_jumps_) {
    answered_jumps_ = jumps;
    changed_clock_ = clock;
    changed_ = true;
  } else if (changed_ && clock != changed_clock_) {
    changed_ = false;
  }
  if (changed_) record_.flags |= kTransportChanged;
  return &record_;
}

}  // namespace testhost
