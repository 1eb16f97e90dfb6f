// The host's own work: instances in creation order, the block loop, the
// messages between the sides, and the wires.
#include "testhost/host.h"

#include <algorithm>

#include "testhost/callback.h"
#include "testhost/clock.h"

namespace testhost {
namespace {

// Two sides that answer every message with another would never stop.
constexpr int kMaxMessagesPerDelivery = 100000;

}  // namespace

Host::Host() = default;

Host::~Host() {
  while (!instances_.empty()) close(*instances_.back(), CloseOrder::AudioFirst);
}

Instance& Host::add(const Library& library, std::string name, bool with_gui) {
  if (name.empty()) name = "i" + std::to_string(instances_.size());
  // The cookie is taken before the instance exists, then bound to it.
  std::unique_ptr<Instance> instance(new Instance(*this, library, std::move(name), 0));
  instance->cookie_ = registry::add(instance.get());
  Instance& ref = *instance;
  instances_.push_back(std::move(instance));
  ref.create(with_gui);
  return ref;
}

Instance& Host::addOpen(const Library& library, std::string name, int gui_open_index) {
  Instance& instance = add(library, std::move(name));
  instance.open();
  instance.openGui(gui_open_index);
  return instance;
}

Instance* Host::find(const std::string& name) {
  for (auto& i : instances_)
    if (i->name() == name) return i.get();
  return nullptr;
}

int Host::closeAudio(Instance& instance) {
  if (!instance.hasAudio()) return 0;
  const int answer = instance.audioCommand(MC_CLOSE);
  // Nothing reaches a closed audio side any more: no wire, no event.
  const Instance* gone = &instance;
  wires_.erase(std::remove_if(wires_.begin(), wires_.end(),
                              [gone](const Wire& w) { return w.from == gone || w.to == gone; }),
               wires_.end());
  instance.pending_.clear();
  return answer;
}

int Host::closeGui(Instance& instance) {
  return instance.hasGui() ? instance.guiCommand(GC_CLOSE) : 0;
}

CloseResult Host::close(Instance& instance, CloseOrder order) {
  CloseResult result;
  if (order == CloseOrder::AudioFirst) {
    if (instance.hasAudio()) result.audio_answer = instance.audioCommand(MC_CLOSE);
    if (instance.hasGui()) result.gui_answer = instance.guiCommand(GC_CLOSE);
  } else {
    if (instance.hasGui()) result.gui_answer = instance.guiCommand(GC_CLOSE);
    if (instance.hasAudio()) result.audio_answer = instance.audioCommand(MC_CLOSE);
  }
  const Instance* gone = &instance;
  wires_.erase(std::remove_if(wires_.begin(), wires_.end(),
                              [gone](const Wire& w) { return w.from == gone || w.to == gone; }),
               wires_.end());
  messages_.erase(
      std::remove_if(messages_.begin(), messages_.end(),
                     [gone](const Message& m) { return m.cookie == gone->cookie(); }),
      messages_.end());
  if (capture_ == gone) capture_ = nullptr;
  result.log = std::move(instance.log_);
  result.faults = std::move(instance.faults_);
  instances_.erase(std::find_if(instances_.begin(), instances_.end(),
                                [gone](const auto& i) { return i.get() == gone; }));
  return result;
}

void Host::run(int samples) {
  while (samples > 0) {
    const int length = std::min(block_size_, samples);
    const int block_start = clock_;
    // Creation order: an upstream instance made first has its outputs ready
    // before its downstream neighbour runs the same block.
    for (size_t k = 0; k < instances_.size(); ++k) instances_[k]->runBlock(block_start, length);
    clock_ = clockAdd(block_start, length);
    now_ = clock_;
    samples -= length;
  }
}

// ---- messages ----

void Host::sendMessage(Instance& from, Side to, int index, int value, void* ptr) {
  const Message m{from.cookie(), to, index, value, ptr};
  if (delivery_ == Delivery::Immediate)
    deliver(m);
  else
    messages_.push_back(m);
}

void Host::deliver(const Message& m) {
  Instance* to = registry::find(m.cookie);
  if (!to) return;
  // A side closed already drops what comes for it, as a host does for a
  // panel that went; a side never made is a fault of the test's set-up.
  if (m.to == Side::Gui) {
    if (!to->hasGui()) {
      if (to->made_gui_) ++to->dropped_messages_;
      else to->fault("HR_TO_GUI with no GUI object: dropped");
      return;
    }
    to->guiCommand(GC_DSP_MESSAGE, m.index, m.value, m.ptr);
  } else {
    if (!to->hasAudio()) {
      if (to->made_audio_) ++to->dropped_messages_;
      else to->fault("GR_TO_DSP with no audio object: dropped");
      return;
    }
    to->audioCommand(MC_GUI_MESSAGE, m.index, m.value, m.ptr);
  }
}

void Host::deliverMessages() {
  for (int n = 0; n < kMaxMessagesPerDelivery && deliverNextMessage(); ++n) {
  }
}

bool Host::deliverNextMessage() {
  if (messages_.empty()) return false;
  const Message m = messages_.front();
  messages_.erase(messages_.begin());
  deliver(m);
  return true;
}

size_t Host::pendingMessages(Side to) const {
  return static_cast<size_t>(std::count_if(messages_.begin(), messages_.end(),
                                           [to](const Message& m) { return m.to == to; }));
}

void Host::deliverMessages(Side to) {
  std::vector<Message> due;
  std::vector<Message> waiting;
  for (const Message& m : messages_) (m.to == to ? due : waiting).push_back(m);
  messages_ = std::move(waiting);
  for (const Message& m : due) deliver(m);
}

// ---- wiring ----

bool Host::connect(Instance& from, int out_pin, Instance& to, int in_pin) {
  // A host wires a patch before it opens the modules, so that they find
  // their connections at open: the pins are known from the descriptions.
  from.queryPins();
  to.queryPins();
  DspPin* out = from.pin(out_pin);
  DspPin* in = to.pin(in_pin);
  if (!out || !in || out->datatype != in->datatype || out->datatype < 0) return false;
  wires_.push_back({&from, out_pin, &to, in_pin, out->datatype});
  out->connected = true;
  in->connected = true;
  return true;
}

std::vector<const Host::Wire*> Host::wiresFrom(const Instance& from, int out_pin) const {
  std::vector<const Wire*> found;
  for (const Wire& w : wires_)
    if (w.from == &from && w.out_pin == out_pin) found.push_back(&w);
  return found;
}

std::vector<const Host::Wire*> Host::wiresTo(const Instance& to, int in_pin) const {
  std::vector<const Wire*> found;
  for (const Wire& w : wires_)
    if (w.to == &to && w.in_pin == in_pin) found.push_back(&w);
  return found;
}

// ---- shared answers ----

void Host::setLead(const Library& library, std::string name) {
  for (auto& l : leads_)
    if (l.first->makeModuleEntry() == library.makeModuleEntry()) {
      l.second = std::move(name);
      return;
    }
  leads_.push_back({&library, std::move(name)});
}

Instance* Host::lead(const Library& library) {
  // One library loaded twice is still one library: the entry tells.
  auto same = [&](const Library& other) {
    return other.makeModuleEntry() == library.makeModuleEntry();
  };
  for (const auto& l : leads_)
    if (same(*l.first))
      if (Instance* named = find(l.second); named && same(named->library()) && named->hasAudio())
        return named;
  for (const auto& i : instances_)
    if (same(i->library()) && i->hasAudio()) return i.get();
  return nullptr;
}

ModuleRecord* Host::leadRecord(const Library& library) const {
  Instance* i = const_cast<Host*>(this)->lead(library);
  return i ? i->audioRecord() : nullptr;
}

void Host::setHandler(Side side, int opcode, RequestHandler handler) {
  handlers_.push_back({{side, opcode}, std::move(handler)});
}

const RequestHandler* Host::handlerFor(Side side, int opcode) const {
  for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
    if (it->first == std::make_pair(side, opcode)) return &it->second;
  return nullptr;
}

}  // namespace testhost
