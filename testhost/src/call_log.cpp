/*
 * Keeps calls in the order they were added. A call is stored before its answer is known: add
 * returns its position, and finish fills in the answer there. The queries return copies, so later
 * additions do not disturb them.
 */
#include "testhost/call_log.h"

namespace testhost {

size_t CallLog::add(const Call& call) {
  // A disabled log stores nothing, so there is no position to give.
  if (!enabled_) return npos;
  calls_.push_back(call);
  return calls_.size() - 1;
}

void CallLog::finish(size_t position, int answer) {
  // A position past the end is ignored.
  if (position < calls_.size()) calls_[position].answer = answer;
}

std::vector<Call> CallLog::find(CallKind kind, Side side, int opcode) const {
  std::vector<Call> found;
  for (const Call& c : calls_)
    if (c.kind == kind && c.side == side && c.opcode == opcode) found.push_back(c);
  return found;
}

int CallLog::count(CallKind kind, Side side, int opcode) const {
  return static_cast<int>(find(kind, side, opcode).size());
}

std::vector<Call> CallLog::processCalls() const {
  std::vector<Call> found;
  for (const Call& c : calls_)
    if (c.kind == CallKind::Process) found.push_back(c);
  return found;
}

std::vector<Call> CallLog::events() const {
  std::vector<Call> found;
  for (const Call& c : calls_)
    if (c.kind == CallKind::Event) found.push_back(c);
  return found;
}

}  // namespace testhost
