// A small module for the test host's own tests: it renders audio from its
// input and the notes it holds, echoes MIDI with a delay (one generation
// counted in the top byte of the word each time), and shows the host's
// transport and lead answers on audio outputs. Built on the checked kit, so
// a host that breaks the contract stops it.
#include <cstring>
#include <new>

#include "host_interface/se_gui_base.h"
#include "host_interface/se_module_base.h"

namespace {

// Implements a module with an audio object and an empty panel, made by makeModule according to the
// kind asked for. The audio object hands the host the addresses of its variables through
// pinProperties, then moduleOpen settles whether it leads and installs render as the process
// function. midiInput keeps the count of held notes that render turns into a level, and sends
// echoes on by itself. The pin numbers here also index the table in pinProperties, so both must
// keep the same order.
enum Pin {
  kMidiIn,
  kMidiOut,
  kAudioIn,
  kAudioOut,
  kQuarters,
  kTempo,
  kPlaying,
  kLead,
  kEchoDelay,
  kEchoLimit,
  kPinCount
};

// The bytes of the host's time-info record the module reads.
constexpr int kQuartersOffset = 24;
constexpr int kTempoOffset = 32;
constexpr int kFlagsOffset = 84;
// A mask, not a bit number: render tests flags & 2.
constexpr int kPlayingBit = 2;
constexpr float kHeldNoteLevel = 0.5f;

class FakeModule : public SEModule_base {
 public:
  using SEModule_base::SEModule_base;

  bool pinProperties(int index, SEPinProperties* p) override {
    struct Row {
      const char* label;
      int direction, datatype;
      const char* initial;
      void* variable;
    };
    // Built on each call because it holds this object's member addresses. The array itself is
    // local, but what goes out are literals and member addresses that outlive the call. A missing
    // row would still compile and leave the last pin zeroed.
    const Row rows[kPinCount] = {
        {"MIDI In", DR_INPUT, DT_MIDI_STREAM, "", nullptr},
        {"MIDI Out", DR_OUT, DT_MIDI_STREAM, "", nullptr},
        {"Audio In", DR_INPUT, DT_FSAMPLE, "0", &in_},
        {"Audio Out", DR_OUT, DT_FSAMPLE, "", &out_},
        {"Quarters", DR_OUT, DT_FSAMPLE, "", &quarters_},
        {"Tempo", DR_OUT, DT_FSAMPLE, "", &tempo_},
        {"Playing", DR_OUT, DT_FSAMPLE, "", &playing_},
        {"Lead", DR_OUT, DT_FSAMPLE, "", &lead_},
        {"Echo Delay", DR_INPUT, DT_IVALUE, "0", &echo_delay_},
        {"Echo Limit", DR_INPUT, DT_IVALUE, "0", &echo_limit_},
    };
    if (index < 0 || index >= kPinCount) return false;
    p->label = rows[index].label;
    p->direction = rows[index].direction;
    p->datatype = rows[index].datatype;
    p->initial_value = rows[index].initial;
    p->bound_variable = rows[index].variable;
    return true;
  }

  void moduleOpen() override {
    SEModule_base::moduleOpen();
    // Starts null so that a request that fills in nothing leaves this instance not leading.
    ModuleRecord* lead = nullptr;
    HostRequest(HR_LEAD_INSTANCE, 0, 0, &lead);
    // Decided once, at open: a module that becomes lead later still writes 0 to its lead output.
    is_lead_ = lead && lead->object_ptr == this;
    switchProcess(processOf<&FakeModule::render>());
  }

  void midiInput(int time_stamp, int message, int16_t) override {
    // The status is in the low byte, with the channel masked off, and velocity in the third:
    // 0x643C90 is a note-on, 0x90, of note 0x3C at velocity 100.
    const int status = message & 0xF0;
    const int velocity = (message >> 16) & 0x7F;
    if (status == 0x90 && velocity > 0) ++held_;
    // A note-on with velocity 0 is a note-off by MIDI convention. The count stops at zero, so a
    // stray note-off can't cancel a later note.
    if ((status == 0x80 || (status == 0x90 && velocity == 0)) && held_ > 0) --held_;
    // Unsigned, so that generations above 127 shift down without a sign. With a limit of 1,
    // 0x643C90 goes out as 0x01643C90, and that word is not echoed again, which is what ends a
    // loop of wires.
    const unsigned generation = static_cast<unsigned>(message) >> 24;
    if (static_cast<int>(generation) < echo_limit_)
      pinAt(kMidiOut)->sendMidi(time_stamp + echo_delay_,
                                static_cast<int>(static_cast<unsigned>(message) + (1u << 24)));
  }

  void render(int start, int count) {
    // An answer of 0 becomes a null pointer and leaves these at -1, which tells no transport apart
    // from a stopped one, where playing is 0.
    float quarters = -1.0f, tempo = -1.0f, playing = -1.0f;
    if (const char* info = reinterpret_cast<const char*>(
            static_cast<intptr_t>(HostRequest(HR_TIME_INFO, 0, 0x2600)))) {
      // Copied out with memcpy because the record is seen only as bytes, so no alignment or type
      // is assumed.
      double q, t;
      int32_t flags;
      std::memcpy(&q, info + kQuartersOffset, sizeof q);
      std::memcpy(&t, info + kTempoOffset, sizeof t);
      std::memcpy(&flags, info + kFlagsOffset, sizeof flags);
      quarters = static_cast<float>(q);
      tempo = static_cast<float>(t);
      playing = (flags & kPlayingBit) ? 1.0f : 0.0f;
    }
    // Depends on whether a note is held, not how many: two held notes still add 0.5.
    const float level = held_ > 0 ? kHeldNoteLevel : 0.0f;
    // Start is an index into the buffers, so one block can be rendered in several pieces. The
    // transport values are constant within a piece.
    for (int k = start; k < start + count; ++k) {
      out_[k] = in_[k] + level;
      quarters_[k] = quarters;
      tempo_[k] = tempo;
      playing_[k] = playing;
      lead_[k] = is_lead_ ? 1.0f : 0.0f;
    }
  }

 private:
  // For audio pins the host gets the address of the pointer and supplies the buffer through it.
  // render doesn't check for null, so they must be set before it runs.
  float* in_ = nullptr;
  float* out_ = nullptr;
  float* quarters_ = nullptr;
  float* tempo_ = nullptr;
  float* playing_ = nullptr;
  float* lead_ = nullptr;
  int32_t echo_delay_ = 0;
  int32_t echo_limit_ = 0;
  int held_ = 0;
  bool is_lead_ = false;
};

// A panel with nothing on it, so both sides can close in either order.
class FakeGui : public SEGUI_base {
 public:
  using SEGUI_base::SEGUI_base;
};

}  // namespace

#if defined(_WIN32)
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
// Keeps the entry point exported even when the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

FAKE_EXPORT int SE_CDECL getModuleProperties(int index, ModuleProperties* props) {
  if (index != 0 || !props) return 0;
  props->title_text = "testhost fake";
  props->ident_text = "TESTHOST_FAKE";
  props->about_text = "renders audio and MIDI for the test host's tests";
  props->sdk_revision = 2240;
  return 1;
}

// Returns the object's record rather than the object. A failed allocation gives null, like an
// unknown index or kind, instead of throwing across the C boundary.
FAKE_EXPORT void* SE_CDECL makeModule(int index, int kind, HostCallback host, int cookie) {
  if (index != 0) return nullptr;
  if (kind == 1) {
    FakeModule* m = new (std::nothrow) FakeModule(host, cookie);
    return m ? m->record() : nullptr;
  }
  if (kind == 2) {
    FakeGui* g = new (std::nothrow) FakeGui(host, cookie);
    return g ? g->record() : nullptr;
  }
  return nullptr;
}
