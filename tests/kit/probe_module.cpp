/*
 * Plays a module whose pins come from a list given at construction and whose operations leave one
 * line each in the caller's log. The base class asks for descriptions through pinProperties, which
 * also records each index asked, so tests can check the order of the questions as well as the
 * answers. The free functions build such descriptions, all through one helper. The log must
 * outlive the module, because the destructor still writes to it.
 */
#include "probe_module.h"

#include "fake_host.h"

ProbeModule::ProbeModule(HostCallback host, CallLog* log, std::vector<SEPinProperties> list,
                         int host_cookie)
    : SEModule_base(host, host_cookie), descriptions(std::move(list)), log_(log) {}

ProbeModule::~ProbeModule() { note("~ProbeModule"); }

void ProbeModule::pinStatusChanged(SEPin* pin) {
  note("pinStatusChanged(pin " + std::to_string(pin->getIndex()) + ", status " +
       std::to_string(pin->getStatus()) + ")");
}

// Logged before the base class does its part, so this entry precedes whatever that part causes.
// Unlike the other overrides here, this one passes the call on.
void ProbeModule::moduleOpen() {
  note("moduleOpen");
  SEModule_base::moduleOpen();
}

void ProbeModule::moduleClose() { note("moduleClose"); }

bool ProbeModule::pinProperties(int index, SEPinProperties* p) {
  // Recorded before the range check, so refused questions such as -1 appear in the list too.
  queried.push_back(index);
  // On refusal the record behind p stays as it was.
  if (index < 0 || index >= static_cast<int>(descriptions.size())) return false;
  *p = descriptions[static_cast<size_t>(index)];
  return true;
}

void ProbeModule::hostNotice() { note("hostNotice"); }
void ProbeModule::hostNoticeIndex(int index) { note("hostNoticeIndex(" + std::to_string(index) + ")"); }

void ProbeModule::midiInput(int time_stamp, int message, int16_t value2) {
  note("midiInput(clock " + std::to_string(time_stamp) + ", message " +
       hex(static_cast<unsigned>(message)) + ", value2 " + std::to_string(value2) + ")");
}

void ProbeModule::guiMessage(int value, int index, void* ptr) {
  note("guiMessage(value " + std::to_string(value) + ", index " + std::to_string(index) +
       ", ptr " + hex(ptr) + ")");
}

void ProbeModule::processA(int start, int count) {
  note("processA(" + std::to_string(start) + ", " + std::to_string(count) + ")");
}

void ProbeModule::processB(int start, int count) {
  note("processB(" + std::to_string(start) + ", " + std::to_string(count) + ")");
}

// The pointer must have been turned into void* from SEModule_base*, the form the record's object
// word holds. Casting back through that same type first is what makes the step down to ProbeModule
// valid.
void SE_CDECL ProbeModule::deferredTick(void* object) {
  static_cast<ProbeModule*>(static_cast<SEModule_base*>(object))->note("deferredTick");
}

// Does the same under another name, so the log tells which of two deferred calls ran.
void SE_CDECL ProbeModule::deferredTock(void* object) {
  static_cast<ProbeModule*>(static_cast<SEModule_base*>(object))->note("deferredTock");
}

namespace {
SEPinProperties describe(int direction, int datatype, void* bound, int flags) {
  // Zeroes what isn't set below, so the hint and the initial value are null.
  SEPinProperties p{};
  p.bound_variable = bound;
  p.direction = direction;
  p.datatype = datatype;
  p.label = "pin";
  p.flags = flags;
  return p;
}
}  // namespace

SEPinProperties inputPin(int datatype, void* bound, int flags) {
  return describe(DR_INPUT, datatype, bound, flags);
}
SEPinProperties outputPin(int datatype, void* bound, int flags) {
  return describe(DR_OUT, datatype, bound, flags);
}
// Without IO_BOTH_SIDES next to the communication flag, the pin belongs to the GUI alone and takes
// no audio pin.
SEPinProperties guiOnlyPin(int datatype, int flags) {
  return describe(DR_INPUT, datatype, nullptr, IO_UI_COMMUNICATION | flags);
}
SEPinProperties bothSidesPin(int datatype, void* bound) {
  return describe(DR_INPUT, datatype, bound, IO_UI_COMMUNICATION | IO_BOTH_SIDES);
}
// Works on its own copy and adds the flag to those already set, so it can wrap any of the builders
// above.
SEPinProperties repeating(SEPinProperties description) {
  description.flags |= IO_REPEATING;
  return description;
}

// The range is half open: the address just past the pin no longer counts as inside.
bool pointsIntoPin(const SEPin* pin) {
  const auto* p = static_cast<const char*>(pin->getValuePtr());
  const auto* first = reinterpret_cast<const char*>(pin);
  return p >= first && p < first + sizeof(SEPin);
}
