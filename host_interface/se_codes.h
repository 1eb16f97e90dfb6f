#pragma once
// Numbers the host and the modules agree on: commands, requests, events,
// datatypes, directions, flags and pin status.

// The host runs 32-bit code only; every record below assumes 4-byte addresses.
static_assert(sizeof(void*) == 4, "the host interface is 32-bit");

#if defined(__i386__) || defined(_M_IX86)
#define SE_CDECL __attribute__((cdecl))
#else
#define SE_CDECL
#endif

// Module commands (audio side).
enum ModuleCommand : int {
  MC_OPEN = 0,
  MC_CLOSE = 1,
  MC_SAMPLE_RATE = 2,
  MC_BLOCK_SIZE = 3,
  MC_PIN_PROPERTIES = 6,
  MC_RESERVED7 = 7,     // never sent by the host
  MC_HOST_NOTICE = 8,   // a notice with an optional index; no module acts on it
  MC_RESERVED10 = 10,   // never sent by the host
  MC_GUI_MESSAGE = 12,
  MC_PROCESS_INFO = 13,
};

// Host requests of the audio side. Module code sends them through the
// named operations of SEModule_base and SEPin, never by number.
enum HostRequestCode : int {
  HR_PIN_STATUS = 0,
  HR_PIN_CONNECTED = 1,
  HR_SAMPLE_CLOCK = 3,
  HR_MIDI_OUT = 4,
  HR_PIN_BUFFER = 7,
  HR_BUFFER_CLOCK = 8,
  HR_TIME_INFO = 9,
  HR_SLEEP = 10,
  HR_LEAD_INSTANCE = 12,
  HR_PIN_COUNT = 14,
  HR_PIN_TEXT_COPY = 16,
  HR_TO_GUI = 17,
  HR_HOST_ID = 18,
  HR_POST_EVENT = 19,
  HR_SHARED_BLOCK = 20,
  HR_TEXT_OUT = 21,
  HR_PROCESS_CHANGED = 22,
};

// GUI commands.
enum GuiCommand : int {
  GC_OPEN = 0,
  GC_CLOSE = 1,
  GC_DRAW = 2,
  GC_MOUSE_DOWN = 3,
  GC_MOUSE_UP = 4,
  GC_MOUSE_MOVE = 5,
  GC_DSP_MESSAGE = 6,
  GC_PIN_CHANGED = 7,
  // Notices and a yes/no question the host may send; no module acts on
  // them, so the kit's defaults (nothing, and "no") answer.
  GC_NOTICE_PTR_A = 8,
  GC_NOTICE_PTR_B = 9,
  GC_ASK_FLAG = 10,
  GC_NOTICE_INDEX_A = 11,
  GC_NOTICE_INDEX_B = 12,
};

// Host requests of the GUI side; sent through the named operations of
// SEGUI_base and GuiPinHandle.
enum GuiRequestCode : int {
  GR_REPAINT = 0,
  GR_TO_DSP = 2,
  GR_AREA_SIZE = 3,
  GR_AREA_MODE = 4,
  GR_SET_PIN_TEXT = 6,
  GR_GET_PIN_TEXT = 7,
  GR_ADD_PIN = 8,
  GR_WINDOW_HANDLE = 12,
  GR_GET_PIN_VALUE = 14,
  GR_SET_PIN_VALUE = 15,
  GR_SET_PIN_CHOICES = 16,
  GR_GET_PIN_WIDE_TEXT = 17,
  GR_CAPTURE_MOUSE = 18,
  GR_RELEASE_MOUSE = 19,
  GR_MOUSE_CAPTURED = 20,
  GR_PARENT_CONTEXT = 27,
  GR_TO_SCREEN = 29,
};

enum EventKind : int {
  EV_PIN_STATUS = 0,
  EV_MIDI = 2,
  EV_DEFERRED_CALL = 21,
};

enum PinDatatype : int {
  DT_CHOICE = 0,
  DT_STRING = 1,
  DT_MIDI_STREAM = 2,
  DT_SWITCH = 4,
  DT_FSAMPLE = 5,
  DT_FVALUE = 6,
  DT_IVALUE = 8,
};

enum PinDirection : int {
  DR_INPUT = 0,
  DR_OUT = 1,
  DR_SETTING = 3,
};

enum PinFlags : int {
  IO_REPEATING = 0x8,
  IO_FILE_TEXT = 0x10,
  IO_PRIVATE = 0x100,
  IO_UI_COMMUNICATION = 0x400,
  // On choice inputs that pick a setting (channel, transpose, slot, note);
  // what the host makes of it is its own.
  IO_SETTING_CHOICE = 0x4000,
  IO_BOTH_SIDES = 0x8000,
  IO_PATCH_STORE = 0x10000,
  // On texts on both sides that the GUI side writes and the audio side
  // only reads (the loader's slot texts); host-defined beyond that.
  IO_GUI_WRITES = 0x20000,
};

enum PinStatus : int {
  PS_STATIC = 0,
  PS_ONE_CHANGE = 1,
  PS_STREAMING = 2,
};

// Record signatures: how the host tells the two sides apart.
constexpr int kModuleRecordSignature = 0x5345507B;
constexpr int kGuiRecordSignature = 0x5345504D;

// Default rate and block size until the host sets them.
constexpr float kDefaultSampleRate = 44100.0f;
constexpr int kDefaultBlockSize = 1024;

// A rate the host set to 0, less, or not a number would divide by zero:
// a module then runs at the default rate.
constexpr float usableSampleRate(float rate) {
  return rate > 0.0f && rate < 1.0e9f ? rate : kDefaultSampleRate;
}

// A description that belongs to the GUI side alone.
constexpr bool isGuiOnly(int flags) {
  return (flags & IO_UI_COMMUNICATION) != 0 && (flags & IO_BOTH_SIDES) == 0;
}
