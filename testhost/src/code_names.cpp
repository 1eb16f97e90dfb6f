// Printable names of the commands and requests of both sides.
#include <string>

#include "testhost/call_log.h"

namespace testhost {
namespace {

struct CodeName {
  int code;
  const char* name;
};

// Writes each code once and makes both value and text from it: TH_NAME(HR_SLEEP) becomes
// {HR_SLEEP, "HR_SLEEP"}.
#define TH_NAME(code) {code, #code}

// Requests from the audio side. Order does not matter, since lookup compares codes; a code without
// an entry is printed as its number.
constexpr CodeName kAudioRequests[] = {
    TH_NAME(HR_PIN_STATUS),    TH_NAME(HR_PIN_CONNECTED), TH_NAME(HR_SAMPLE_CLOCK),
    TH_NAME(HR_MIDI_OUT),      TH_NAME(HR_PIN_BUFFER),    TH_NAME(HR_BUFFER_CLOCK),
    TH_NAME(HR_TIME_INFO),     TH_NAME(HR_SLEEP),         TH_NAME(HR_LEAD_INSTANCE),
    TH_NAME(HR_PIN_COUNT),     TH_NAME(HR_PIN_TEXT_COPY), TH_NAME(HR_TO_GUI),
    TH_NAME(HR_HOST_ID),       TH_NAME(HR_POST_EVENT),    TH_NAME(HR_SHARED_BLOCK),
    TH_NAME(HR_TEXT_OUT),      TH_NAME(HR_PROCESS_CHANGED),
};

// Kept apart from the audio requests because a code is read together with its side, so equal
// numbers on the two sides cannot be confused.
constexpr CodeName kGuiRequests[] = {
    TH_NAME(GR_REPAINT),         TH_NAME(GR_TO_DSP),          TH_NAME(GR_AREA_SIZE),
    TH_NAME(GR_AREA_MODE),       TH_NAME(GR_SET_PIN_TEXT),    TH_NAME(GR_GET_PIN_TEXT),
    TH_NAME(GR_ADD_PIN),         TH_NAME(GR_WINDOW_HANDLE),   TH_NAME(GR_GET_PIN_VALUE),
    TH_NAME(GR_SET_PIN_VALUE),   TH_NAME(GR_SET_PIN_CHOICES), TH_NAME(GR_GET_PIN_WIDE_TEXT),
    TH_NAME(GR_CAPTURE_MOUSE),   TH_NAME(GR_RELEASE_MOUSE),   TH_NAME(GR_MOUSE_CAPTURED),
    TH_NAME(GR_PARENT_CONTEXT),  TH_NAME(GR_TO_SCREEN),
};

// Commands go from host to module, such as the MC_CLOSE that Host::close sends; requests go the
// other way.
constexpr CodeName kAudioCommands[] = {
    TH_NAME(MC_OPEN),           TH_NAME(MC_CLOSE),      TH_NAME(MC_SAMPLE_RATE),
    TH_NAME(MC_BLOCK_SIZE),     TH_NAME(MC_PIN_PROPERTIES), TH_NAME(MC_RESERVED7),
    TH_NAME(MC_HOST_NOTICE),          TH_NAME(MC_RESERVED10), TH_NAME(MC_GUI_MESSAGE),
    TH_NAME(MC_PROCESS_INFO),
};

constexpr CodeName kGuiCommands[] = {
    TH_NAME(GC_OPEN),        TH_NAME(GC_CLOSE),      TH_NAME(GC_DRAW),
    TH_NAME(GC_MOUSE_DOWN),  TH_NAME(GC_MOUSE_UP),   TH_NAME(GC_MOUSE_MOVE),
    TH_NAME(GC_DSP_MESSAGE), TH_NAME(GC_PIN_CHANGED), TH_NAME(GC_NOTICE_PTR_A),
    TH_NAME(GC_NOTICE_PTR_B),       TH_NAME(GC_ASK_FLAG),    TH_NAME(GC_NOTICE_INDEX_A),
    TH_NAME(GC_NOTICE_INDEX_B),
};

#undef TH_NAME

// The table size is deduced from the array, so entries can be added without updating a count. The
// search is linear and the first match wins.
template <size_t N>
std::string lookup(const CodeName (&table)[N], int code) {
  for (const CodeName& c : table)
    if (c.code == code) return c.name;
  // An unknown code is no error: 99 comes back as "99", so a log can still show it.
  return std::to_string(code);
}

}  // namespace

// The side picks the table before the code is looked up.
std::string requestName(Side side, int opcode) {
  return side == Side::Audio ? lookup(kAudioRequests, opcode) : lookup(kGuiRequests, opcode);
}

std::string commandName(Side side, int opcode) {
  return side == Side::Audio ? lookup(kAudioCommands, opcode) : lookup(kGuiCommands, opcode);
}

}  // namespace testhost
