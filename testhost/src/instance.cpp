// An instance's set-up: making both objects, reading the pin descriptions,
// binding the variables, opening, and the raw commands.
#include <algorithm>
#include <cstring>

#include "testhost/bound_value.h"
#include "testhost/callback.h"
#include "testhost/host.h"
#include "testhost/instance.h"

namespace testhost {

Instance::Instance(Host& host, const Library& library, std::string name, int cookie)
    : host_(host), library_(library), name_(std::move(name)), cookie_(cookie) {
  host_id_ = host.hostId();
  // A starting size; a later GR_AREA_SIZE request replaces width and height separately, each when
  // its value is above zero.
  window_.width = 100;
  window_.height = 100;
  window_.context = intToAddress<void>(static_cast<int>(WindowContexts::kPanel));
}

Instance::~Instance() { registry::remove(cookie_); }

void Instance::fault(std::string text) { faults_.push_back(std::move(text)); }

void Instance::create(bool with_gui) {
  // The objects may call back from their constructors, so the cookie is
  // registered before makeModule runs.
  audio_ = static_cast<ModuleRecord*>(library_.makeModule(0, 1, &hostCallback, cookie_));
  // A record that fails this check is dropped, and from then on the instance behaves as if no
  // object had been made: audioCommand answers 0 and open returns at once.
  if (audio_ && audio_->signature != kModuleRecordSignature) {
    fault("makeModule kind 1 answered a record without the audio signature");
    audio_ = nullptr;
  }
  // Keeps the outcome of the creation, because audio_ goes back to null after MC_CLOSE.
  made_audio_ = audio_ != nullptr;
  if (!with_gui) return;
  gui_ = static_cast<GuiRecord*>(library_.makeModule(0, 2, &hostCallback, cookie_));
  if (gui_ && gui_->signature != kGuiRecordSignature) {
    fault("makeModule kind 2 answered a record without the GUI signature");
    gui_ = nullptr;
  }
  made_gui_ = gui_ != nullptr;
}

// Asks for property 0, 1, 2 and so on until the module answers 0 or the cap is reached, then
// builds the pins from the answers. Later calls return the stored count without asking again. With
// no audio object queried_ stays false, so early GUI writes go on being held.
int Instance::queryPins() {
  if (queried_ || !audio_) return static_cast<int>(descriptions_.size());
  // Must be set before buildPins replays the early writes: while it is false, guiRequest would
  // store a write to a nonexistent pin again instead of reporting it.
  queried_ = true;
  for (int j = 0; j < pin_query_cap_; ++j) {
    SEPinProperties p;
    // Fields the module leaves alone then read as null or zero, and the helper below turns a null
    // text into an empty one.
    std::memset(&p, 0, sizeof p);
    if (audioCommand(MC_PIN_PROPERTIES, j, 0, &p) == 0) break;
    auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
    PinDescription d;
    d.property = j;
    d.bound_variable = p.bound_variable;
    d.direction = p.direction;
    d.datatype = p.datatype;
    d.label = text(p.label);
    d.initial_value = text(p.initial_value);
    d.type_hint = text(p.type_hint);
    d.flags = p.flags;
    descriptions_.push_back(std::move(d));
  }
  buildPins();
  return static_cast<int>(descriptions_.size());
}

void Instance::buildPins() {
  if (block_size_ == 0) block_size_ = host_.blockSize();
  int described = 0;
  for (PinDescription& d : descriptions_) {
    // The two sides number differently. DSP pins count up over the descriptions that are not
    // GUI-only, while a GUI pin keeps its property index. With three descriptions, the second
    // GUI-only, the first and third become DSP pins 0 and 1.
    if (!isGuiOnly(d.flags)) d.dsp_pin = described++;
    if (d.flags & IO_UI_COMMUNICATION) d.gui_pin = d.property;
  }
  const PinDescription* last = descriptions_.empty() ? nullptr : &descriptions_.back();
  const bool repeats = last && !isGuiOnly(last->flags) && (last->flags & IO_REPEATING);
  // The repeating pin itself is already in described, so repeats_ adds to it: three described pins
  // and four repeats give seven, with pins 3 to 6 copied from the last description. A negative
  // count adds nothing.
  counted_pins_ = described + (repeats ? std::max(repeats_, 0) : 0);
  // The override can enlarge the storage but not shrink it. With five counted pins, an override of
  // 8 makes eight pins; an override of 2 still makes five, although pinCount() then answers 2.
  const int total = std::max(counted_pins_, pin_count_override_.value_or(0));

  // Sized once: the bound variables will point into these pins.
  pins_.assign(static_cast<size_t>(total), DspPin{});
  for (int i = 0; i < total; ++i) pins_[i].number = i;
  auto fill = [this](DspPin& pin, const PinDescription& d, bool bound) {
    pin.datatype = d.datatype;
    pin.direction = d.direction;
    pin.flags = d.flags;
    // Repeated pins share one description, so they stay unbound; otherwise several pins would
    // write to the same variable.
    pin.bound = bound ? d.bound_variable : nullptr;
    if (d.datatype == DT_STRING) pin.text = d.initial_value;
    pin.word = parseDefaultWord(d.datatype, d.initial_value);
    if (d.datatype == DT_FSAMPLE) {
      pin.buffer.assign(static_cast<size_t>(block_size_), 0.0f);
      fillBits(pin.buffer.data(), pin.buffer.size(), pin.word);
    }
  };
  for (const PinDescription& d : descriptions_) {
    if (d.dsp_pin < 0 || d.dsp_pin >= total) continue;
    DspPin& pin = pins_[d.dsp_pin];
    pin.property = d.property;
    fill(pin, d, true);
  }
  if (repeats)
    for (int i = described; i < total; ++i) fill(pins_[i], *last, false);

  for (const PinDescription& d : descriptions_) {
    if (d.gui_pin < 0) continue;
    auto g = std::make_unique<GuiPin>();
    g->number = d.gui_pin;
    g->datatype = d.datatype;
    g->direction = d.direction;
    g->name = d.label;
    g->property = d.property;
    g->dsp_pin = (d.flags & IO_BOTH_SIDES) && d.dsp_pin < total ? d.dsp_pin : -1;
    if (d.datatype == DT_STRING) g->text = d.initial_value;
    g->word = parseDefaultWord(d.datatype, d.initial_value);
    // Together with g->dsp_pin this links the pair in both directions: applyDspText and
    // applyDspWord follow gui_pin, guiPinWritten follows dsp_pin.
    if (g->dsp_pin >= 0) pins_[g->dsp_pin].gui_pin = g->number;
    addGuiPin(std::move(g));
  }

  std::vector<EarlyWrite> early;
  early.swap(early_gui_writes_);
  for (EarlyWrite& w : early) {
    Request r = w.request;
    // Points the replayed request at the stored copy, since the caller's text need not outlive the
    // original call. A null stays null, so guiRequest still sees that no text was given.
    if (r.ptr) r.ptr = w.text.data();
    guiRequest(r);
  }
}

void Instance::addGuiPin(std::unique_ptr<GuiPin> pin) {
  const size_t n = static_cast<size_t>(pin->number);
  // Slots are indexed by pin number and gaps hold null: adding number 4 to a vector of two leaves
  // slots 2 and 3 empty, which guiPin answers as null. A pin already at that number is replaced.
  if (gui_pins_.size() <= n) gui_pins_.resize(n + 1);
  gui_pins_[n] = std::move(pin);
}

// Text and audio variables receive addresses inside pins_, other types receive the value itself.
// Resizing pins_ after this would leave the module with dangling pointers.
void Instance::writeBoundVariables() {
  for (DspPin& pin : pins_) {
    if (!pin.bound) continue;
    switch (pin.datatype) {
      case DT_STRING:
        writeBoundPointer(pin.bound, pin.text.c_str());
        break;
      case DT_FSAMPLE:
        writeBoundPointer(pin.bound, pin.buffer.data());
        break;
      default:
        writeBoundWord(pin.datatype, pin.bound, pin.word);
        break;
    }
  }
}

void Instance::open() {
  if (open_ || !audio_) return;
  // Pins read before the open already have their buffers.
  if (block_size_ == 0) block_size_ = host_.blockSize();
  audioCommand(MC_SAMPLE_RATE, 0, 0, nullptr, host_.sampleRate());
  // The module may be told a different size than block_size_, which still sets the buffer lengths
  // and the limit in runBlock.
  audioCommand(MC_BLOCK_SIZE, 0, announced_block_size_.value_or(block_size_));
  queryPins();
  // Done before MC_OPEN so that the module finds its variables filled when it handles that
  // command.
  writeBoundVariables();
  // The process function as it stands; from now on it changes only with
  // HR_PROCESS_CHANGED, as it would in a real host.
  process_ = audio_->process_entry;
  audioCommand(MC_OPEN);
  // Stays false during MC_OPEN, so value changes made meanwhile queue no status events. If the
  // module was closed in the course of the command, audio_ is null and the instance does not count
  // as open.
  open_ = audio_ != nullptr;
}

void Instance::openGui(int index) {
  if (!gui_) return;
  queryPins();
  registered_pins_ = 0;
  // Writes during GC_OPEN are reported like any others.
  gui_open_ = true;
  guiCommand(GC_OPEN, index);
}

Call Instance::beginCall(CallKind kind, Side side, int opcode, int index, int value, void* ptr,
                         float opt) const {
  Call call;
  call.kind = kind;
  call.side = side;
  call.opcode = opcode;
  call.index = index;
  call.value = value;
  call.ptr = ptr;
  call.opt = opt;
  call.clock = host_.now();
  call.depth = host_.depth_;
  return call;
}

int Instance::loggedCommand(Side side, void* record, CommandEntry entry, int opcode, int index,
                            int value, void* ptr, float opt) {
  // The entry is added before the call, so requests made inside it follow it in the log. They
  // carry a depth one higher, and the position is kept to fill in the answer afterwards.
  const size_t at = log_.add(beginCall(CallKind::Command, side, opcode, index, value, ptr, opt));
  ++host_.depth_;
  const int answer = entry(record, opcode, index, value, ptr, opt);
  --host_.depth_;
  log_.finish(at, answer);
  return answer;
}

int Instance::audioCommand(int opcode, int index, int value, void* ptr, float opt) {
  ModuleRecord* record = audio_;
  if (!record) return 0;
  const int answer =
      loggedCommand(Side::Audio, record, record->command_entry, opcode, index, value, ptr, opt);
  if (opcode == MC_CLOSE) {
    // The object is gone, and with it every bound variable.
    audio_ = nullptr;
    open_ = false;
    process_ = nullptr;
    // The pins themselves stay, so their texts, buffers and recordings can still be read after the
    // close.
    for (DspPin& pin : pins_) pin.bound = nullptr;
  }
  return answer;
}

int Instance::guiCommand(int opcode, int index, int value, void* ptr, float opt) {
  GuiRecord* record = gui_;
  if (!record) return 0;
  const int answer =
      loggedCommand(Side::Gui, record, record->command_entry, opcode, index, value, ptr, opt);
  if (opcode == GC_CLOSE) {
    gui_ = nullptr;
    gui_open_ = false;
    // Otherwise mouseCommand would keep sending the mouse of other panels to an instance that has
    // no GUI object.
    if (host_.capture_ == this) host_.capture_ = nullptr;
  }
  return answer;
}

int Instance::pinCount() const { return pin_count_override_.value_or(counted_pins_); }

DspPin* Instance::pin(int number) {
  if (number < 0 || number >= static_cast<int>(pins_.size())) return nullptr;
  return &pins_[static_cast<size_t>(number)];
}

GuiPin* Instance::guiPin(int number) {
  if (number < 0 || number >= static_cast<int>(gui_pins_.size())) return nullptr;
  return gui_pins_[static_cast<size_t>(number)].get();
}

void Instance::setHandler(Side side, int opcode, RequestHandler handler) {
  handlers_.push_back({{side, opcode}, std::move(handler)});
}

int Instance::handleRequest(Side side, void* record, int opcode, int index, int value, void* ptr,
                            float opt) {
  // The check is skipped while audio_ is null, as it is during the module's constructor. A
  // mismatch is reported, but the request is still answered.
  if (side == Side::Audio && audio_ && record != audio_)
    fault("audio request " + requestName(side, opcode) + " with a record not its own");
  if (side == Side::Gui && gui_ && record != gui_)
    fault("GUI request " + requestName(side, opcode) + " with a record not its own");
  const Request r{side, opcode, index, value, ptr, opt};
  const size_t at = log_.add(beginCall(CallKind::Request, side, opcode, index, value, ptr, opt));
  ++host_.depth_;
  std::optional<int> answer;
  // The latest handler for a code wins; an instance's before the host's.
  for (auto it = handlers_.rbegin(); it != handlers_.rend() && !answer; ++it)
    if (it->first == std::make_pair(side, opcode)) answer = it->second(*this, r);
  if (!answer) {
    if (const RequestHandler* h = host_.handlerFor(side, opcode)) answer = (*h)(*this, r);
  }
  if (!answer) answer = side == Side::Audio ? audioRequest(r) : guiRequest(r);
  --host_.depth_;
  log_.finish(at, *answer);
  return *answer;
}

}  // namespace testhost
