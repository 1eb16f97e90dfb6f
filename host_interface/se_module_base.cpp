/*
 * Connects an audio module to the host through the three entries of its record: commands,
 * processing and events. Opening builds the pin array from the module's own descriptions; later
 * events update those pins and reach the derived class through pinStatusChanged, midiInput or a
 * deferred call. The module answers through HostRequest and changes its processing with
 * switchProcess. Closing deletes the object and its pins with it.
 */
#include "se_module_base.h"

#include <cstring>
#include <new>

namespace {

// Answer to MC_PROCESS_INFO; one per library, rewritten by each request.
ProcessInfo g_process_info;

// Stands in for a pin that does not exist: never attached, so every
// operation on it does nothing and answers 0.
SEPin g_inert_pin;

}  // namespace

// ---- SEPin ----

void SEPin::attach(SEModule_base* module, int index, int datatype, void* variable) {
  // Decides where the pin's value lives: in the variable the module bound, or else in m_storage.
  // Text and MIDI pins without a bound variable have no value pointer.
  m_module = module;
  m_index = index;
  m_datatype = datatype;
  m_last_status = PS_STATIC;
  m_value_ptr = variable;
  m_storage = 0;
  if (variable) return;  // the host writes the bound variable
  switch (datatype) {
    case DT_FSAMPLE:
      // m_storage holds the buffer's address here, not a sample, so m_value_ptr points to a
      // pointer; buffer() depends on that extra level.
      m_storage = module->HostRequest(HR_PIN_BUFFER, index);
      m_value_ptr = &m_storage;
      break;
    case DT_CHOICE:
    case DT_SWITCH:
    case DT_FVALUE:
    case DT_IVALUE:
      m_value_ptr = &m_storage;
      break;
    default:
      break;
  }
}

void SEPin::receiveStatus(int status) {
  if (!m_module) return;
  // Set before the notification so that getStatus answers the new status inside pinStatusChanged.
  m_last_status = status;
  m_module->pinStatusChanged(this);
  // A single change is over once it has been reported, so the pin falls back to static; streaming
  // stays until the next status.
  if (status == PS_ONE_CHANGE) m_last_status = PS_STATIC;
}

void SEPin::sendStatus(int clock, int status) {
  if (!m_module) return;
  // The clock travels in the pointer argument, as a number and not as an address.
  m_module->HostRequest(HR_PIN_STATUS, m_index, status, intToAddress<void>(clock));
}

void SEPin::sendMidi(int clock, int message) {
  if (!m_module) return;
  // Clocks compare as unsigned: the host's clock wraps.
  SE_CHECK_TEXT(static_cast<unsigned>(clock) >= static_cast<unsigned>(m_module->SampleClock()),
                "sampleclock >= m_module->SampleClock()");
  m_module->HostRequest(HR_MIDI_OUT, m_index, message, intToAddress<void>(clock));
}

bool SEPin::hasConnection() {
  if (!m_module) return false;
  return m_module->HostRequest(HR_PIN_CONNECTED, m_index) != 0;
}

float* SEPin::buffer() const {
  if (!m_value_ptr || m_datatype != DT_FSAMPLE) return nullptr;
  return *static_cast<float* const*>(m_value_ptr);
}

float SEPin::currentSample() {
  const uint32_t bits = currentSampleBits();
  float sample;
  std::memcpy(&sample, &bits, sizeof sample);
  return sample;
}

uint32_t SEPin::currentSampleBits() {
  if (!m_module) return 0;
  SE_CHECK(m_datatype == DT_FSAMPLE);
  const float* samples = buffer();
  if (!samples) return 0;
  // The clock wraps, so the distance is taken modulo 2^32: a clock just past
  // the wrap is still inside a buffer that began before it.
  const unsigned offset = static_cast<unsigned>(m_module->SampleClock()) -
                          static_cast<unsigned>(m_module->HostRequest(HR_BUFFER_CLOCK, m_index));
  // A clock outside the host's buffer would read past it.
  const int block = m_module->currentBlockSize();
  // With the buffer at clock 0xFFFFFFF0 and the sample clock at 0x10, the offset is 0x20, or
  // sample 32. A clock one before the buffer gives 0xFFFFFFFF, so this one test rejects both
  // sides.
  if (block <= 0 || offset >= static_cast<unsigned>(block)) return 0;
  uint32_t bits;
  std::memcpy(&bits, &samples[offset], sizeof bits);
  return bits;
}

// ---- SEModule_base ----

SEModule_base::SEModule_base(HostCallback callback, int host_cookie)
    : seaudioMaster(callback),
      m_sample_rate(kDefaultSampleRate),
      m_block_size(kDefaultBlockSize),
      m_pins(nullptr),
      m_process(&SEModule_base::defaultProcess) {
  std::memset(&m_record, 0, sizeof m_record);
  m_record.signature = kModuleRecordSignature;
  m_record.layout_version = 1;
  m_record.host_cookie = host_cookie;
  m_record.object_ptr = this;
  m_record.command_entry = &SEModule_base::dispatchCommand;
  // The record and m_process must name the same function; switchProcess changes them together.
  m_record.process_entry = m_process;
  m_record.event_entry = &SEModule_base::dispatchEvent;
}

SEModule_base::~SEModule_base() { delete[] m_pins; }

void SEModule_base::pinStatusChanged(SEPin*) {}
void SEModule_base::moduleClose() {}
void SEModule_base::reservedSlot6(int, int) {}
// The rate is kept just as the host gives it, zero included; usableSampleRate is what replaces an
// unusable one.
void SEModule_base::applySampleRate(float rate) { m_sample_rate = rate; }
void SEModule_base::applyBlockSize(int size) { m_block_size = size; }
float SEModule_base::currentSampleRate() { return m_sample_rate; }
int SEModule_base::currentBlockSize() { return m_block_size; }
bool SEModule_base::pinProperties(int, SEPinProperties*) { return false; }
int SEModule_base::reservedSlot12(int) { return 0; }
int SEModule_base::reservedSlot13(int) { return 0; }
void SEModule_base::hostNotice() {}
void SEModule_base::hostNoticeIndex(int) {}
void SEModule_base::midiInput(int, int, int16_t) {}
void SEModule_base::guiMessage(int, int, void*) {}

// Runs until the module calls switchProcess, and leaves the output buffers untouched.
void SE_CDECL SEModule_base::defaultProcess(void*, int, int) {}

int SEModule_base::HostRequest(int opcode, int index, int value, void* ptr, float opt) {
  // Without a callback the answer is 0, so the clock reads 0 and moduleOpen creates no pins.
  if (!seaudioMaster) return 0;
  return seaudioMaster(&m_record, opcode, index, value, ptr, opt);
}

int SEModule_base::SampleClock() { return HostRequest(HR_SAMPLE_CLOCK); }

void SEModule_base::sleep() { HostRequest(HR_SLEEP); }

void SEModule_base::copyPinText(int pin, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  HostRequest(HR_PIN_TEXT_COPY, pin, size, buffer);
  // A host that fills all size bytes loses the last one to the terminator: size 8 leaves room for
  // 7 characters.
  buffer[size - 1] = '\0';
}

unsigned SEModule_base::hostId() { return static_cast<unsigned>(HostRequest(HR_HOST_ID)); }

bool SEModule_base::isLeadInstance() {
  ModuleRecord* lead = nullptr;
  HostRequest(HR_LEAD_INSTANCE, 0, 0, &lead);
  // The host writes the address of the lead instance's record; comparing its object pointer with
  // this one tells whether we are it.
  return !lead || lead->object_ptr == this;
}

const TimeInfo* SEModule_base::timeInfo() {
  return intToAddress<const TimeInfo>(HostRequest(HR_TIME_INFO, 0, kTimeInfoWanted));
}

void SEModule_base::sendText(int pin, const char* text) {
  HostRequest(HR_TEXT_OUT, pin, 0, const_cast<char*>(text ? text : ""));
}

void SEModule_base::toGui(int value, int index, void* ptr) { HostRequest(HR_TO_GUI, index, value, ptr); }

SEPin* SEModule_base::pinAt(int i) {
  SE_CHECK(m_pins != 0);
  // Callers get a usable pin for any number, so they need no null test; a wrong number makes their
  // call do nothing.
  if (!m_pins || i < 0 || i >= m_pin_count) return &g_inert_pin;
  return &m_pins[i];
}

bool SEModule_base::readPinProperties(int index, SEPinProperties* p) {
  // An override may set just the fields it cares about; without this the rest would keep values
  // from the description read before.
  std::memset(p, 0, sizeof *p);
  return pinProperties(index, p);
}

void SEModule_base::moduleOpen() {
  // A second open rebuilds the pins rather than leaking the first set.
  delete[] m_pins;
  // Cleared before the host is asked for anything, so an event or a close arriving during that
  // request finds no freed pins.
  m_pins = nullptr;
  m_pin_count = 0;
  const int n = HostRequest(HR_PIN_COUNT);
  if (n > 0) {
    m_pins = new (std::nothrow) SEPin[n];
    // The count is set only with a real array, so a failed allocation leaves a module without pins
    // rather than a count with nothing behind it.
    if (m_pins) m_pin_count = n;
  }
  SEPinProperties p;
  int j = 0;
  int i = 0;
  // j counts descriptions and i counts pins, and a GUI-only description uses up no pin. If
  // description 1 of 0, 1, 2 is GUI-only, descriptions 0 and 2 become pins 0 and 1.
  while (readPinProperties(j, &p) && i < m_pin_count) {
    if (!isGuiOnly(p.flags)) {
      m_pins[i].attach(this, i, p.datatype, p.bound_variable);
      ++i;
    }
    ++j;
  }
  // The last description may repeat up to the host's pin count.
  readPinProperties(j - 1, &p);
  // With three audio descriptions, the last repeating, and a host count of 5, pins 3 and 4 are
  // attached here. They get no bound variable, since one variable cannot hold the values of
  // several pins.
  if (!isGuiOnly(p.flags) && (p.flags & IO_REPEATING) && i < m_pin_count) {
    for (; i < m_pin_count; ++i) m_pins[i].attach(this, i, p.datatype, nullptr);
  }
}

void SEModule_base::switchProcess(ProcessFunction function) {
  if (function == m_process) return;
  m_process = function;
  // Stored before the host is told, so it finds the new function in the record when the request
  // arrives.
  m_record.process_entry = function;
  HostRequest(HR_PROCESS_CHANGED);
}

void SEModule_base::postEvent(int p_time_stamp, int kind, int value1, int value2, int value3) {
  SE_CHECK(p_time_stamp >= SampleClock());
  // The event is a local, so its address is good only while the request runs.
  HostEvent e{p_time_stamp, kind, value1, value2, value3, 0};
  HostRequest(HR_POST_EVENT, 0, 0, &e);
}

bool SEModule_base::postDeferredCall(int time_stamp, DeferredFunction function) {
  if (!function) return false;
  for (auto& slot : m_deferred) {
    if (slot) continue;
    // The slot is filled before posting, so the call is already known if the event arrives during
    // the request. Eight calls can wait at once; a ninth is refused.
    slot = function;
    postEvent(time_stamp, EV_DEFERRED_CALL, 0, 0, addressToInt(reinterpret_cast<void*>(function)));
    return true;
  }
  return false;
}

bool SEModule_base::takeDeferredCall(int address) {
  for (auto& slot : m_deferred) {
    if (slot && addressToInt(reinterpret_cast<void*>(slot)) == address) {
      // Frees one slot per event, so a function posted twice runs twice. It happens before the
      // function runs, which lets that function post itself again.
      slot = nullptr;
      return true;
    }
  }
  return false;
}

void SEModule_base::onHostEvent(HostEvent* e) {
  SE_CHECK(e->time_stamp == SampleClock());
  switch (e->kind) {
    case EV_PIN_STATUS: {
      // For this event value3 is the pin number and value1 the new status.
      const int i = e->value3;
      // A pin number from the host that names no attached pin is dropped.
      if (m_pins && i >= 0 && i < m_pin_count && m_pins[i].isAttached())
        m_pins[i].receiveStatus(e->value1);
      break;
    }
    case EV_MIDI:
      midiInput(e->time_stamp, e->value1, static_cast<int16_t>(e->value2 & 0xFFFF));
      break;
    case EV_DEFERRED_CALL:
      // Only a call this object posted itself may run; any other address
      // would be a jump to wherever the host points.
      if (takeDeferredCall(e->value3))
        reinterpret_cast<DeferredFunction>(intToAddress<void>(e->value3))(this);
      break;
    default:
      break;
  }
}

int SEModule_base::hostCommand(int opcode, int index, int value, void* ptr, float opt) {
  switch (opcode) {
    case MC_OPEN:
      moduleOpen();
      return 0;
    case MC_CLOSE:
      moduleClose();
      delete this;
      return 1;
    case MC_SAMPLE_RATE:
      // The rate comes in opt, while the block size below comes in value.
      applySampleRate(opt);
      return 0;
    case MC_BLOCK_SIZE:
      applyBlockSize(value);
      return 0;
    case MC_PIN_PROPERTIES: {
      if (!ptr) return 0;
      auto* p = static_cast<SEPinProperties*>(ptr);
      const bool described = pinProperties(index, p);
      // A patch-store pin must be private, for UI communication, or an output: flags 0x10000 on an
      // input stop a contract build, 0x10100 pass.
      SE_CHECK((p->flags & IO_PATCH_STORE) == 0 ||
               (p->flags & (IO_PRIVATE | IO_UI_COMMUNICATION)) != 0 || p->direction == DR_OUT);
      return described ? 1 : 0;
    }
    case MC_RESERVED7:
    case MC_RESERVED10:
      SE_CHECK(false);
      return 0;
    case MC_HOST_NOTICE:
      hostNotice();
      if (index > 0) hostNoticeIndex(index);
      return 0;
    case MC_GUI_MESSAGE:
      guiMessage(value, index, ptr);
      return 0;
    case MC_PROCESS_INFO:
      g_process_info.one = 1;
      g_process_info.reference_size = sizeof m_process;
      // The host gets the address of the member itself, so it can read later changes there, but
      // only as long as this object lives.
      g_process_info.reference_address = &m_process;
      g_process_info.zero = 0;
      return addressToInt(&g_process_info);
    default:
      return 0;
  }
}

int SE_CDECL SEModule_base::dispatchCommand(void* record, int opcode, int index, int value,
                                            void* ptr, float opt) {
  auto* object = static_cast<SEModule_base*>(static_cast<ModuleRecord*>(record)->object_ptr);
  return object->hostCommand(opcode, index, value, ptr, opt);
}

void SE_CDECL SEModule_base::dispatchEvent(void* object, HostEvent* e) {
  // Events carry the object pointer directly, not the record, so there is no object_ptr step as in
  // dispatchCommand.
  static_cast<SEModule_base*>(object)->onHostEvent(e);
}
