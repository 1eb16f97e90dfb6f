#pragma once
// Everything that crossed between the host and one instance, in order:
// requests the module made, commands the host sent, process calls and
// events. Tests read it to check exact traffic.

#include <cstddef>
#include <string>
#include <vector>

#include "host_interface/se_records.h"

namespace testhost {

enum class Side { Audio, Gui };

enum class CallKind {
  Request,  // module -> host; opcode is an HR_ or GR_ code
  Command,  // host -> module; opcode is an MC_ or GC_ code
  Process,  // process_entry: index = start, value = count
  Event,    // event_entry: opcode = event kind, event holds the record
};

struct Call {
  CallKind kind = CallKind::Request;
  Side side = Side::Audio;
  int opcode = 0;
  int index = 0;
  int value = 0;
  void* ptr = nullptr;
  float opt = 0.0f;
  int answer = 0;
  int clock = 0;  // what HR_SAMPLE_CLOCK answered when the call began
  int depth = 0;  // host calls already running when this one began
  HostEvent event{};
};

class CallLog {
 public:
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  // The position to finish(), or npos when logging is off.
  static constexpr size_t npos = static_cast<size_t>(-1);
  size_t add(const Call& call);
  void finish(size_t position, int answer);
  void clear() { calls_.clear(); }

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> find(CallKind kind, Side side, int opcode) const;
  int count(CallKind kind, Side side, int opcode) const;
  std::vector<Call> requests(Side side, int opcode) const {
    return find(CallKind::Request, side, opcode);
  }
  std::vector<Call> commands(Side side, int opcode) const {
    return find(CallKind::Command, side, opcode);
  }
  std::vector<Call> processCalls() const;
  std::vector<Call> events() const;

 private:
  bool enabled_ = true;
  std::vector<Call> calls_;
};

// Names of the codes, for printing ("HR_SLEEP"); a number when unknown.
std::string requestName(Side side, int opcode);
std::string commandName(Side side, int opcode);

}  // namespace testhost
