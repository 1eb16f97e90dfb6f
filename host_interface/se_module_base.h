#pragma once
// The audio-processing side of a module: the record the host calls, the pin
// class, and the base class every deliverable's Module derives from.

#include <cstdint>
#include <type_traits>

#include "se_contract.h"
#include "se_records.h"

class SEModule_base;

class SEPin {
 public:
  SEPin() = default;
  virtual ~SEPin() = default;
  SEPin(const SEPin&) = delete;
  SEPin& operator=(const SEPin&) = delete;

  void attach(SEModule_base* module, int index, int datatype, void* variable);
  void receiveStatus(int status);
  void sendStatus(int clock, int status);
  void sendMidi(int clock, int message);
  bool hasConnection();
  float currentSample();
  // The same sample as its 32-bit pattern. A float passed back through the
  // x87 return register loses a signalling NaN's quiet bit; a pin carrying
  // an address reads it here.
  uint32_t currentSampleBits();

  bool isAttached() const { return m_module != nullptr; }
  int getIndex() const { return m_index; }
  int getStatus() const { return m_last_status; }
  int getDatatype() const { return m_datatype; }
  void* getValuePtr() const { return m_value_ptr; }
  // The pin's sample buffer (DT_FSAMPLE), or null.
  float* buffer() const;

 private:
  void* m_value_ptr = nullptr;
  SEModule_base* m_module = nullptr;
  int32_t m_index = 0;
  int32_t m_last_status = 0;
  int32_t m_datatype = 0;
  int32_t m_storage = 0;
};

class SEModule_base {
 public:
  SEModule_base(HostCallback seaudioMaster, int host_cookie);
  SEModule_base(const SEModule_base&) = delete;
  SEModule_base& operator=(const SEModule_base&) = delete;

  // Virtual operations, in the host's slot order.
  virtual ~SEModule_base();                                          // 0
  virtual void pinStatusChanged(SEPin* pin);                         // 1
  virtual void onHostEvent(HostEvent* e);                            // 2
  virtual int hostCommand(int opcode, int index, int value, void* ptr, float opt);  // 3
  virtual void moduleOpen();                                         // 4
  virtual void moduleClose();                                        // 5
  virtual void reservedSlot6(int, int);                              // 6
  virtual void applySampleRate(float rate);                          // 7
  virtual void applyBlockSize(int size);                             // 8
  virtual float currentSampleRate();                                 // 9
  virtual int currentBlockSize();                                    // 10
  virtual bool pinProperties(int index, SEPinProperties* p);         // 11
  virtual int reservedSlot12(int);                                   // 12
  virtual int reservedSlot13(int);                                   // 13
  virtual void hostNotice();                                              // 14
  virtual void hostNoticeIndex(int index);                                // 15
  virtual void midiInput(int time_stamp, int message, int16_t value2);  // 16
  virtual void guiMessage(int value, int index, void* ptr);          // 17

  ModuleRecord* record() { return &m_record; }

  // ---- named requests: module code sends these, never a bare HR_ code ----

  // The host stops calling the process function until an input changes.
  void sleep();
  // The pin's current text into buffer, NUL-terminated within size bytes
  // (empty when the host writes nothing).
  void copyPinText(int pin, char* buffer, int size);
  // The host's number for shared block names ("%x").
  unsigned hostId();
  // The block named name of words 32-bit words, its address in variable
  // (null when the host has none); true when this request created it.
  template <class T>
  bool sharedBlock(T*& variable, int words, const char* name) {
    variable = nullptr;
    return HostRequest(HR_SHARED_BLOCK, addressToInt(&variable), words, const_cast<char*>(name),
                       -1.0f) != 0;
  }
  // True when the host names this instance the one that builds what all
  // instances share, or names none (then it is left to whoever asks).
  bool isLeadInstance();
  // The host's transport record, or null when it has none.
  const TimeInfo* timeInfo();
  // The text becomes the value of a DT_STRING output; null sends "".
  void sendText(int pin, const char* text);
  // A message to this instance's GUI side, which receives dspMessage
  // (value, index, ptr); ptr stays ours until it is answered.
  void toGui(int value, int index, void* ptr);

  int HostRequest(int opcode, int index = 0, int value = 0, void* ptr = nullptr, float opt = 0.0f);
  int SampleClock();
  // The pin with this DSP pin number; an inert pin when there is none.
  SEPin* pinAt(int i);
  int pinCount() const { return m_pin_count; }
  bool readPinProperties(int index, SEPinProperties* p);
  void switchProcess(ProcessFunction function);
  ProcessFunction currentProcess() const { return m_process; }
  void postEvent(int time_stamp, int kind, int value1, int value2, int value3);
  // Posts a deferred call; only calls posted here are ever run. False when
  // too many are outstanding.
  bool postDeferredCall(int time_stamp, DeferredFunction function);

  static void SE_CDECL defaultProcess(void* object, int start, int count);

 private:
  static int SE_CDECL dispatchCommand(void* record, int opcode, int index, int value, void* ptr,
                                      float opt);
  static void SE_CDECL dispatchEvent(void* object, HostEvent* e);
  bool takeDeferredCall(int address);

  HostCallback seaudioMaster;
  ModuleRecord m_record;
  float m_sample_rate;
  int32_t m_block_size;
  SEPin* m_pins;
  ProcessFunction m_process;
  int32_t m_pin_count = 0;
  static constexpr int kMaxDeferredCalls = 8;
  DeferredFunction m_deferred[kMaxDeferredCalls] = {};
};

// A plain process function for a member operation (start, count), so the
// record holds a code address, never a member-function pointer.
template <class T>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};

template <auto Member>
void SE_CDECL processThunk(void* object, int start, int count) {
  using Class = typename MemberClass<decltype(Member)>::type;
  (static_cast<Class*>(static_cast<SEModule_base*>(object))->*Member)(start, count);
}

template <auto Member>
constexpr ProcessFunction processOf() {
  return &processThunk<Member>;
}
