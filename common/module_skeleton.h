#pragma once
// What makes a library a module: one declaration of what the module is,
// from which the two exports answer, and the small routines several
// modules share.
//
// How to add a module (one deliverable, one source file that reads
// top-down, sample_bank_viewers/sample_name_display is the model):
//  1. CMakeLists.txt in its folder: zq_add_module(<deliverable> <file>.cpp).
//  2. The pin enum, then `class Module : public PinTableModule<Module>`
//     with `using PinTableModule::PinTableModule;` and the declaration
//     `static const PinSpec<Module> kPins[kPinCount];` (or rows built by a
//     constexpr function, common/repeated_pins.h); the table is defined
//     below the class with bind<&Module::member> for bound pins
//     (common/pin_table.h), and the base answers pinProperties from it.
//  3. In the class: members the host keeps current,
//     `moduleOpen` calling SEModule_base::moduleOpen first, process
//     functions installed with switchProcess(processOf<&Module::fn>()) or
//     &processIdle. Requests go through the named operations (sleep,
//     copyPinText, sharedBlock, hostId, isLeadInstance, timeInfo,
//     sendText, pin->sendStatus/sendMidi/hasConnection), MIDI is read with
//     host_interface/se_midi.h, the block's buffers come from
//     dsp/block.h, library-wide state lives in common/library_state.h.
//     Pins that repeat one entry over a member array: describeRepeatedPin.
//  4. `class GuiModule : public SEGUI_base` when there is a GUI object;
//     PlainGuiModule when it has nothing to do. A panel stores its GUI pins
//     through rows naming their member (common/panel_pins.h: colour groups
//     into a PinColour, plain values), drops the reports of its own writes
//     with OwnWrites (common/own_writes.h), asks for repaints through a
//     RepaintCoalescer (common/repaint.h) and paints through a
//     paint::Canvas, whose painter is GDI or GDI+ (common/paint.h).
//  5. At the foot of the file, outside every namespace:
//       const LibraryDescription kLibrary = describeLibrary<Module, GuiModule>({
//           .title = "ZQ_...", .ident = "..._ZQ2003a", .about = "...\nVer:2.90",
//           .sdk_revision = 2240, .view_bits = 0x180,
//           .panel = {200, 100, 1}});
//     describeLibrary<Module>(...) for a module without a GUI object.

#include <cstdint>
#include <new>
#include <type_traits>

#include "common/pin_table.h"
#include "host_interface/se_gui_base.h"
#include "host_interface/se_module_base.h"

// The audio side of module M, whose pins are its table M::kPins: the host's
// pin questions are answered from that table, so a module declares its
// pins once and writes no pinProperties of its own. The table is a static
// member so that it can follow the class and bind its members.
template <class M>
class PinTableModule : public SEModule_base {
 public:
  using SEModule_base::SEModule_base;
  bool pinProperties(int index, SEPinProperties* p) override {
    return describePin(M::kPins, static_cast<M&>(*this), index, p);
  }
};

// The area a panel asks for, sent right after its GUI object is made.
struct PanelArea {
  static constexpr int32_t kNone = -1;  // mode of a module that asks for none
  int32_t width = 0;
  int32_t height = 0;
  int32_t mode = kNone;
  bool requested() const { return mode != kNone; }
};

// Everything the host learns about the module type, written once.
struct ModuleIdentity {
  const char* title = nullptr;
  const char* ident = nullptr;
  const char* about = nullptr;
  int32_t sdk_revision = 0;
  int32_t option_bits = 0;  // 0: the word is left as the host filled it
  int32_t view_bits = 0;    // 0: likewise
  // Some modules write the revision before the index is tested, so the
  // host finds it even in a record it is refused.
  bool revision_before_index = false;
  PanelArea panel = {};
};

// What a deliverable supplies to the two exports.
struct LibraryDescription {
  ModuleIdentity identity;
  SEModule_base* (*createModule)(HostCallback host, int host_cookie);
  // Null for a module without a GUI object.
  SEGUI_base* (*createGuiModule)(HostCallback host, int host_cookie);
};

// Each deliverable defines its own, at the foot of its module file.
extern const LibraryDescription kLibrary;

template <class T>
SEModule_base* createModuleOf(HostCallback host, int host_cookie) {
  return new (std::nothrow) T(host, host_cookie);
}

template <class T>
SEGUI_base* createGuiModuleOf(HostCallback host, int host_cookie) {
  return new (std::nothrow) T(host, host_cookie);
}

template <class M, class G = void>
constexpr LibraryDescription describeLibrary(const ModuleIdentity& identity) {
  if constexpr (std::is_void_v<G>)
    return {identity, &createModuleOf<M>, nullptr};
  else
    return {identity, &createModuleOf<M>, &createGuiModuleOf<G>};
}

// Fills the six words the host reads; the exports call it for index 0.
void fillModuleProperties(const ModuleIdentity& identity, ModuleProperties* props);

// The GUI object of a module without a panel: the base class and nothing
// else.
class PlainGuiModule : public SEGUI_base {
 public:
  using SEGUI_base::SEGUI_base;
};

// The library entry routine; records the instance handle and answers 1.
int dllEntry(void* instance, unsigned long reason, void* reserved);

// A process function that only asks the host to let the module sleep.
void SE_CDECL processIdle(void* object, int start, int count);

// Messages between the two sides of one instance, through the host.
void sendToGui(SEModule_base* module, int value, int index, void* ptr);
void sendToDsp(SEGUI_base* gui, int value, int index, void* ptr);
