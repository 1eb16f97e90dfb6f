// The audio side at work: inputs set by tests, events at their time
// stamps, blocks split at those stamps, sleeping, and the requests of the
// audio object.
#include <algorithm>
#include <cstring>

#include "testhost/bound_value.h"
#include "testhost/clock.h"
#include "testhost/host.h"
#include "testhost/instance.h"

namespace testhost {
namespace {

// A module that keeps posting events at the current clock would otherwise
// never let the block go on.
constexpr int kMaxEventsAtOneClock = 100000;

}  // namespace

// ---- inputs ----

bool Instance::setText(int number, std::string_view text) {
  DspPin* p = pin(number);
  if (!p || p->datatype != DT_STRING) return false;
  // Origin::Test means the module gets a status event and the GUI pin is updated, but the text is
  // not passed along wires.
  applyDspText(*p, std::string(text), host_.now(), Origin::Test);
  return true;
}

bool Instance::setInt(int number, int value) {
  DspPin* p = pin(number);
  if (!p || (p->datatype != DT_CHOICE && p->datatype != DT_SWITCH && p->datatype != DT_IVALUE))
    return false;
  applyDspWord(*p, value, host_.now(), Origin::Test);
  return true;
}

bool Instance::setFloat(int number, float value) {
  DspPin* p = pin(number);
  if (!p || p->datatype != DT_FVALUE) return false;
  // Floats share the word field with integers and are kept as their bits: 1.0f is stored as
  // 0x3F800000.
  applyDspWord(*p, floatBits(value), host_.now(), Origin::Test);
  return true;
}

bool Instance::setAudio(int number, float constant) {
  DspPin* p = pin(number);
  if (!p || p->datatype != DT_FSAMPLE) return false;
  // fillInputs prefers a generator to the constant, so an old one has to go for the constant to be
  // heard.
  p->generator = nullptr;
  p->word = floatBits(constant);
  return true;
}

bool Instance::setAudio(int number, AudioGenerator generator) {
  DspPin* p = pin(number);
  if (!p || p->datatype != DT_FSAMPLE) return false;
  // Called from the next block on, once per sample. An empty generator makes the input fall back
  // to its constant, and a wire to the pin takes precedence over both.
  p->generator = std::move(generator);
  return true;
}

bool Instance::sendStatus(int number, int status, int clock) {
  if (number < 0 || number >= pinCount()) return false;
  // A negative clock stands for the current one.
  queueEvent({clock < 0 ? host_.now() : clock, EV_PIN_STATUS, status, 0, number, 0});
  return true;
}

bool Instance::sendMidi(int number, int clock, int message, int value2) {
  const DspPin* p = pin(number);
  if (!p || number >= pinCount() || p->datatype != DT_MIDI_STREAM || p->direction != DR_INPUT)
    return false;
  // The stamp is taken as given; one that is already past is moved to the delivery clock by
  // deliverDueEvents.
  queueEvent({clock, EV_MIDI, message, value2, number, 0});
  return true;
}

void Instance::postEvent(const HostEvent& event) { queueEvent(event); }

void Instance::announceInputs(int status) {
  for (const DspPin& p : pins_)
    if (p.direction == DR_INPUT && p.number < pinCount() && p.datatype >= 0)
      sendStatus(p.number, status);
}

void Instance::setConnected(int number, bool connected) {
  if (DspPin* p = pin(number)) p->connected = connected;
}

void Instance::wake() {
  // Waking an instance that is awake records nothing, so wake_clocks_ holds real changes of state.
  if (!asleep_) return;
  asleep_ = false;
  wake_clocks_.push_back(host_.now());
}

// ---- values shared with the GUI side and along wires ----

void Instance::applyDspText(DspPin& p, std::string text, int clock, Origin origin) {
  p.text = std::move(text);
  // The assignment may have moved the characters, so the module's variable needs the address again
  // even though the pin is the same.
  writeBoundPointer(p.bound, p.text.c_str());
  // A module is not told about its own output.
  if (origin != Origin::Module && open_)
    queueEvent({clock, EV_PIN_STATUS, PS_ONE_CHANGE, 0, p.number, 0});
  // Sets the GUI pin directly instead of through writeGuiText, which would lead back into this
  // function. An equal text is not reported to the panel.
  if (origin != Origin::Gui && p.gui_pin >= 0)
    if (GuiPin* g = guiPin(p.gui_pin); g && g->text != p.text) {
      g->text = p.text;
      reportToPanel(g->number);
    }
  // A text that arrived by wire is not sent on from here, so a ring of wires cannot pass it round
  // endlessly.
  if (origin == Origin::Module || origin == Origin::Gui)
    for (const Host::Wire* w : host_.wiresFrom(*this, p.number))
      if (DspPin* in = w->to->pin(w->in_pin); in && in->datatype == DT_STRING)
        w->to->applyDspText(*in, p.text, clock, Origin::Wire);
}

void Instance::applyDspWord(DspPin& p, int32_t word, int clock, Origin origin) {
  p.word = word;
  writeBoundWord(p.datatype, p.bound, word);
  if (origin != Origin::Module && open_)
    queueEvent({clock, EV_PIN_STATUS, PS_ONE_CHANGE, 0, p.number, 0});
  if (origin != Origin::Gui && p.gui_pin >= 0)
    if (GuiPin* g = guiPin(p.gui_pin); g && g->word != word) {
      g->word = word;
      reportToPanel(g->number);
    }
  // Unlike texts, a module's own value outputs do not come through here; forwardStatus reads them
  // from the bound variable when the module reports a status.
  if (origin == Origin::Gui)
    for (const Host::Wire* w : host_.wiresFrom(*this, p.number))
      if (DspPin* in = w->to->pin(w->in_pin); in && in->datatype == p.datatype)
        w->to->applyDspWord(*in, word, clock, Origin::Wire);
}

void Instance::forwardStatus(int out_pin, int status, int clock) {
  DspPin* out = pin(out_pin);
  for (const Host::Wire* w : host_.wiresFrom(*this, out_pin)) {
    DspPin* in = w->to->pin(w->in_pin);
    if (!in) continue;
    // A value output lives in the module's own variable; it travels with
    // its status.
    const bool value_pin = in->datatype == DT_CHOICE || in->datatype == DT_SWITCH ||
                           in->datatype == DT_FVALUE || in->datatype == DT_IVALUE;
    // The value is copied when both ends have the same type; with differing types the status
    // travels alone. Writing it before the event is queued lets the receiver find the new value
    // when it handles the status.
    if (value_pin && out && out->bound && out->datatype == in->datatype) {
      const int32_t word = readBoundWord(out->datatype, out->bound);
      in->word = word;
      writeBoundWord(in->datatype, in->bound, word);
    }
    w->to->queueEvent({clock, EV_PIN_STATUS, status, 0, w->in_pin, 0});
  }
}

// ---- events and running ----

void Instance::queueEvent(HostEvent event) {
  // After every event due at the same clock: arrival order holds.
  auto at = std::upper_bound(pending_.begin(), pending_.end(), event,
                             [](const HostEvent& a, const HostEvent& b) {
                               return clockBefore(a.time_stamp, b.time_stamp);
                             });
  // Keeps pending_ sorted, which deliverDueEvents relies on by looking at the front alone. With
  // stamps 10, 20, 20, 30 waiting, a new 20 goes in just before the 30.
  pending_.insert(at, event);
}

void Instance::deliverDueEvents(int pos) {
  int delivered = 0;
  // audio_ is tested again each round because an event may make the module close. Events stamped
  // at pos or earlier are due.
  while (audio_ && !pending_.empty() && !clockBefore(pos, pending_.front().time_stamp)) {
    HostEvent e = pending_.front();
    // Removed before the module is called, since its handler may queue further events and so shift
    // or reallocate pending_.
    pending_.erase(pending_.begin());
    // One that came too late for its clock goes out now, stamped now, so
    // the clock still equals the stamp.
    if (clockBefore(e.time_stamp, pos)) e.time_stamp = pos;
    host_.now_ = pos;
    // Any event wakes the module, and the flag is cleared before delivery so that the handler can
    // ask to sleep again.
    if (asleep_) {
      asleep_ = false;
      wake_clocks_.push_back(pos);
    }
    Call call;
    call.kind = CallKind::Event;
    call.side = Side::Audio;
    call.opcode = e.kind;
    // For status and MIDI events value3 is the pin number and value1 the status or message, which
    // gives the log the same index and value layout as other calls.
    call.index = e.value3;
    call.value = e.value1;
    call.clock = pos;
    call.depth = host_.depth_;
    call.event = e;
    log_.add(call);
    ++host_.depth_;
    audio_->event_entry(audio_->object_ptr, &e);
    --host_.depth_;
    if (++delivered > kMaxEventsAtOneClock) {
      fault("more than " + std::to_string(kMaxEventsAtOneClock) + " events at clock " +
            std::to_string(pos));
      // Drops events for later clocks as well, which empties the queue and ends the loop. The
      // count starts afresh with each call, and the limit trips on delivery 100001.
      pending_.clear();
    }
  }
}

void Instance::fillInputs(int block_start, int length) {
  for (DspPin& p : pins_) {
    if (p.datatype != DT_FSAMPLE || p.direction != DR_INPUT) continue;
    float* out = p.buffer.data();
    // Sources are tried in order: wires, then the generator, then the constant. A wire reads what
    // the source's buffer holds at this moment, so the source must have run this block already for
    // its new samples to arrive; otherwise the previous ones are read.
    const auto wires = host_.wiresTo(*this, p.number);
    if (wires.size() == 1) {
      // One source reaches the input as it is, bit for bit, as a host that
      // hands over the source's buffer would.
      const DspPin* src = wires[0]->from->pin(wires[0]->out_pin);
      // A source that is missing or has too few samples gives silence. Pins that are not audio get
      // no buffer from buildPins, so they end up here too.
      if (src && static_cast<int>(src->buffer.size()) >= length)
        std::memcpy(out, src->buffer.data(), sizeof(float) * static_cast<size_t>(length));
      else
        std::fill(out, out + length, 0.0f);
    } else if (!wires.empty()) {
      // Several sources on one input add up.
      std::fill(out, out + length, 0.0f);
      for (const Host::Wire* w : wires) {
        const DspPin* src = w->from->pin(w->out_pin);
        if (!src || static_cast<int>(src->buffer.size()) < length) continue;
        for (int k = 0; k < length; ++k) out[k] += src->buffer[k];
      }
    } else if (p.generator) {
      // The generator receives the absolute clock, so its signal continues across blocks: with
      // blocks of 64 starting at clock 0, the second block asks for clocks 64 to 127.
      for (int k = 0; k < length; ++k) out[k] = p.generator(clockAdd(block_start, k));
    } else {
      fillBits(out, static_cast<size_t>(length), p.word);
    }
  }
}

void Instance::recordOutputs(int length) {
  if (!recording_ && !host_.recording_) return;
  // Inputs too, so a demonstration can show what went in beside what came out.
  for (DspPin& p : pins_)
    if (p.datatype == DT_FSAMPLE)
      p.recorded.insert(p.recorded.end(), p.buffer.begin(), p.buffer.begin() + length);
}

void Instance::runBlock(int block_start, int length) {
  if (!audio_ || !open_) return;
  // The pin buffers hold block_size_ samples; a longer request is cut to that, and the samples
  // beyond it are not run.
  length = std::min(length, block_size_);
  // Stays at the start of the block for HR_BUFFER_CLOCK, while now_ moves on with each split.
  host_.buffer_clock_ = block_start;
  host_.now_ = block_start;
  fillInputs(block_start, length);
  const int end = clockAdd(block_start, length);
  int pos = block_start;
  while (audio_) {
    deliverDueEvents(pos);
    if (!audio_) break;
    // Split where the next event is due, so it finds the clock at its stamp.
    int next = end;
    // For a block of 64 at clock 1000 with an event at 1020, the module processes 20 samples from
    // offset 0, gets the event, then processes 44 from offset 20. An event stamped 1064 is left
    // for the next block.
    if (!pending_.empty() && clockBefore(pending_.front().time_stamp, end))
      next = pending_.front().time_stamp;
    // A sleeping module skips the processing, but the loop still steps to the next event, which
    // can wake it in mid-block.
    if (!asleep_ && process_) {
      host_.now_ = pos;
      Call call;
      call.kind = CallKind::Process;
      call.side = Side::Audio;
      call.index = clockDistance(block_start, pos);
      call.value = clockDistance(pos, next);
      call.clock = pos;
      call.depth = host_.depth_;
      log_.add(call);
      ++host_.depth_;
      process_(audio_->object_ptr, call.index, call.value);
      --host_.depth_;
    }
    pos = next;
    if (!clockBefore(pos, end)) break;
  }
  recordOutputs(length);
}

// ---- outputs ----

const std::vector<float>* Instance::audioBuffer(int number) const {
  if (number < 0 || number >= static_cast<int>(pins_.size())) return nullptr;
  const DspPin& p = pins_[static_cast<size_t>(number)];
  // This is the live buffer, so its contents change with the next block; recorded() gives the
  // samples kept over time.
  return p.datatype == DT_FSAMPLE ? &p.buffer : nullptr;
}

const std::vector<float>* Instance::recorded(int number) const {
  if (number < 0 || number >= static_cast<int>(pins_.size())) return nullptr;
  const DspPin& p = pins_[static_cast<size_t>(number)];
  return p.datatype == DT_FSAMPLE ? &p.recorded : nullptr;
}

// The call log and the lists of sleep and wake clocks are left as they are.
void Instance::clearOutputs() {
  status_out_.clear();
  midi_out_.clear();
  text_out_.clear();
  for (DspPin& p : pins_) p.recorded.clear();
}

// ---- requests of the audio object ----

// A switch over the request codes: each case reads as the host's answer to
// that code; the longer answers are the functions after it.
int Instance::audioRequest(const Request& r) {
  const int now = host_.now();
  DspPin* p = pin(r.index);
  auto noPin = [&]() {
    fault(requestName(Side::Audio, r.opcode) + " for pin " + std::to_string(r.index) +
          ", which does not exist");
    return 0;
  };
  switch (r.opcode) {
    case HR_PIN_STATUS: {
      if (!p) return noPin();
      const int clock = addressToInt(r.ptr);
      // The record keeps the stamp the module gave, while the wires receive the corrected one from
      // stampNotBefore.
      status_out_.push_back({r.index, r.value, clock, host_.nextOrder()});
      forwardStatus(r.index, r.value, stampNotBefore(r, clock, now));
      return 0;
    }
    case HR_PIN_CONNECTED:
      return p && p->connected ? 1 : 0;
    case HR_SAMPLE_CLOCK:
      return now;
    case HR_MIDI_OUT: {
      if (!p) return noPin();
      const int clock = addressToInt(r.ptr);
      midi_out_.push_back({r.index, r.value, clock, host_.nextOrder()});
      // The whole word travels; a later stamp waits in the input's queue
      // until its clock, in order with everything else due there.
      const int due = stampNotBefore(r, clock, now);
      for (const Host::Wire* w : host_.wiresFrom(*this, r.index))
        w->to->queueEvent({due, EV_MIDI, r.value, 0, w->in_pin, 0});
      return 0;
    }
    case HR_PIN_BUFFER:
      if (!p || p->datatype != DT_FSAMPLE) return noPin();
      return addressToInt(p->buffer.data());
    case HR_BUFFER_CLOCK:
      return host_.bufferClock();
    case HR_TIME_INFO:
      // A time_info_ function set on the host takes the place of the built-in transport.
      if (host_.time_info_) return addressToInt(host_.time_info_(r.value));
      return addressToInt(host_.transport_.answer(now, host_.sampleRate()));
    case HR_SLEEP:
      // Repeated requests while asleep add no further clock. Processing stops from the next call
      // in runBlock, not within the current one.
      if (!asleep_) {
        asleep_ = true;
        sleep_clocks_.push_back(now);
      }
      return 0;
    case HR_LEAD_INSTANCE: {
      if (!r.ptr) {
        fault("HR_LEAD_INSTANCE without a variable");
        return 0;
      }
      ModuleRecord* lead = host_.leadRecord(library_);
      std::memcpy(r.ptr, &lead, sizeof lead);
      return 0;
    }
    case HR_PIN_COUNT:
      return pinCount();
    case HR_PIN_TEXT_COPY:
      if (!p) return noPin();
      copyPinText(*p, r);
      return 0;
    case HR_TO_GUI:
      host_.sendMessage(*this, Side::Gui, r.index, r.value, r.ptr);
      return 0;
    case HR_HOST_ID:
      return host_id_;
    case HR_POST_EVENT:
      postRequestedEvent(r, now);
      return 0;
    case HR_SHARED_BLOCK:
      return sharedBlockRequest(r);
    case HR_TEXT_OUT: {
      if (!p) return noPin();
      if (!r.ptr) fault("HR_TEXT_OUT without a text");
      // Copied first: the text may be the host's own text of another pin.
      std::string text = r.ptr ? std::string(static_cast<const char*>(r.ptr)) : std::string();
      text_out_.push_back({r.index, text, now, host_.nextOrder()});
      // Origin::Module spares the module a status event about its own text, while the GUI pin and
      // the wires still get it.
      applyDspText(*p, std::move(text), now, Origin::Module);
      return 0;
    }
    case HR_PROCESS_CHANGED:
      if (audio_) process_ = audio_->process_entry;
      return 0;
    default:
      fault("unknown audio request " + std::to_string(r.opcode));
      return 0;
  }
}

int Instance::stampNotBefore(const Request& r, int clock, int now) {
  // At clock 500, a stamp of 480 is reported and becomes 500; stamps of 500 or 520 come back
  // unchanged.
  if (!clockBefore(clock, now)) return clock;
  fault(requestName(Side::Audio, r.opcode) + " for clock " + std::to_string(clock) + " before " +
        std::to_string(now));
  return now;
}

void Instance::copyPinText(const DspPin& p, const Request& r) {
  if (!r.ptr || r.value <= 0) {
    fault("HR_PIN_TEXT_COPY without a buffer");
    return;
  }
  // r.value is the buffer size including the terminator: with a size of 4, "hello" is copied as
  // "hel" plus the zero. Longer texts are cut without a fault.
  const size_t n = std::min(p.text.size(), static_cast<size_t>(r.value - 1));
  std::memcpy(r.ptr, p.text.data(), n);
  static_cast<char*>(r.ptr)[n] = '\0';
}

void Instance::postRequestedEvent(const Request& r, int now) {
  if (!r.ptr) {
    fault("HR_POST_EVENT without an event");
    return;
  }
  HostEvent e;
  // Copied so that the queue does not depend on the module's own event after the request returns.
  std::memcpy(&e, r.ptr, sizeof e);
  // A stamp in the past is reported and kept: delivery restamps it.
  stampNotBefore(r, e.time_stamp, now);
  queueEvent(e);
}

int Instance::sharedBlockRequest(const Request& r) {
  // The index carries the address of the module's variable, since ptr is taken up by the name.
  void* variable = intToAddress<void>(r.index);
  if (!variable || !r.ptr) {
    fault("HR_SHARED_BLOCK without a variable or a name");
    return 0;
  }
  const std::string name(static_cast<const char*>(r.ptr));
  // Looked up before the request, which may create the block and so hide whether it was there.
  // Asking for more words than it has is reported, but the request still goes through.
  const int existing = host_.sharedBlocks().wordsOf(name);
  if (existing && existing < r.value)
    fault("HR_SHARED_BLOCK \"" + name + "\" asks " + std::to_string(r.value) +
          " words of a block of " + std::to_string(existing));
  const SharedBlocks::Answer a = host_.sharedBlocks().request(name, r.value);
  writeBoundPointer(variable, a.address);
  // Answers 1 to the instance whose request created the block, so it can tell that it is the
  // first; those that find an existing block get 0.
  return a.created ? 1 : 0;
}

}  // namespace testhost
