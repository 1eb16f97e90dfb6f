#pragma once
// Fixed records shared with the host. The host reads them by offset, so
// every field stays where it is; the asserts below keep it so.

#include <cstddef>
#include <cstdint>

#include "se_codes.h"
#include "se_midi.h"

struct ModuleRecord;
struct HostEvent;

// The host callback, called by both sides with their own record first.
using HostCallback = int(SE_CDECL*)(void* record, int opcode, int index, int value, void* ptr,
                                    float opt);
using CommandEntry = int(SE_CDECL*)(void* record, int opcode, int index, int value, void* ptr,
                                    float opt);
// A process function: the object address, first buffer index, sample count.
using ProcessFunction = void(SE_CDECL*)(void* object, int start, int count);
using EventEntry = void(SE_CDECL*)(void* object, HostEvent* event);
// A deferred call takes the object it was posted for.
using DeferredFunction = void(SE_CDECL*)(void* object);

struct ModuleRecord {
  int32_t signature;
  int32_t layout_version;
  int32_t host_cookie;
  void* object_ptr;
  int32_t reserved16;
  CommandEntry command_entry;
  ProcessFunction process_entry;
  EventEntry event_entry;
  int32_t reserved32[4];
};
static_assert(sizeof(ModuleRecord) == 48);
static_assert(offsetof(ModuleRecord, host_cookie) == 8);
static_assert(offsetof(ModuleRecord, object_ptr) == 12);
static_assert(offsetof(ModuleRecord, command_entry) == 20);
static_assert(offsetof(ModuleRecord, process_entry) == 24);
static_assert(offsetof(ModuleRecord, event_entry) == 28);

struct GuiRecord {
  int32_t signature;
  int32_t layout_version;
  CommandEntry command_entry;
  int32_t host_cookie;
  void* object_ptr;
  int32_t reserved20[5];
};
static_assert(sizeof(GuiRecord) == 40);
static_assert(offsetof(GuiRecord, command_entry) == 8);
static_assert(offsetof(GuiRecord, host_cookie) == 12);
static_assert(offsetof(GuiRecord, object_ptr) == 16);

struct HostEvent {
  int32_t time_stamp;
  int32_t kind;
  int32_t value1;
  int32_t value2;
  int32_t value3;
  int32_t reserved;
};
static_assert(sizeof(HostEvent) == 24);
static_assert(offsetof(HostEvent, kind) == 4);
static_assert(offsetof(HostEvent, value3) == 16);

struct SEPinProperties {
  void* bound_variable;
  int32_t direction;
  int32_t datatype;
  const char* label;
  const char* initial_value;
  const char* type_hint;
  int32_t flags;
  int32_t reserved;
};
static_assert(sizeof(SEPinProperties) == 32);
static_assert(offsetof(SEPinProperties, direction) == 4);
static_assert(offsetof(SEPinProperties, label) == 12);
static_assert(offsetof(SEPinProperties, type_hint) == 20);
static_assert(offsetof(SEPinProperties, flags) == 24);

struct ProcessInfo {
  int32_t one;
  int32_t reference_size;
  void* reference_address;
  int32_t zero;
};
static_assert(sizeof(ProcessInfo) == 16);

struct WindowInfo {
  int32_t width;
  int32_t height;
  void* context;
};
static_assert(sizeof(WindowInfo) == 12);
static_assert(offsetof(WindowInfo, context) == 8);

struct Point {
  int32_t x;
  int32_t y;
};
static_assert(sizeof(Point) == 8);

// The properties record the host owns; modules write the first six words.
struct ModuleProperties {
  const char* title_text;
  const char* ident_text;
  const char* about_text;
  int32_t option_bits;
  int32_t view_bits;
  int32_t sdk_revision;
};
static_assert(sizeof(ModuleProperties) == 24);
static_assert(offsetof(ModuleProperties, option_bits) == 12);
static_assert(offsetof(ModuleProperties, sdk_revision) == 20);

// Packed MIDI: status in bits 0-7, first data byte 8-15, second 16-23.
constexpr int packMidi(int status, int data1, int data2) { return midi::pack(status, data1, data2); }

// The host's transport record (the VST 2 time-info layout), answered to
// HR_TIME_INFO; the host owns it. Only the named fields are read.
struct TimeInfo {
  double sample_position;        // samples since the song's start
  double sample_rate;
  double system_time_ns;
  double quarter_notes;          // musical position in quarter notes
  double tempo_bpm;              // 0 counts as 120
  double bar_start_quarters;
  double cycle_start_quarters;
  double cycle_end_quarters;
  int32_t numerator;             // time signature; 0 counts as 4
  int32_t denominator;           // 0 counts as 4
  int32_t smpte_offset;
  int32_t smpte_frame_rate;
  int32_t samples_to_next_clock;
  int32_t flags;                 // kPlaying; the valid bits are not tested

  static constexpr int32_t kPlaying = 0x2;  // the transport runs
  bool playing() const { return (flags & kPlaying) != 0; }
};
static_assert(sizeof(TimeInfo) == 88);
static_assert(offsetof(TimeInfo, quarter_notes) == 24);
static_assert(offsetof(TimeInfo, tempo_bpm) == 32);
static_assert(offsetof(TimeInfo, numerator) == 64);
static_assert(offsetof(TimeInfo, denominator) == 68);
static_assert(offsetof(TimeInfo, flags) == 84);
// The request bits for musical position, tempo and time signature.
constexpr int kTimeInfoWanted = 0x2600;

// Addresses travel in 32-bit ints.
inline int addressToInt(const void* p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }
template <class T>
inline T* intToAddress(int v) {
  return reinterpret_cast<T*>(static_cast<intptr_t>(v));
}
