#pragma once
// The test host: owns the instances and the running sample clock, answers
// both sides' requests, and carries values along the wires between them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testhost/instance.h"
#include "testhost/library.h"
#include "testhost/shared_blocks.h"
#include "testhost/transport.h"
#include "testhost/window_contexts.h"

namespace testhost {

enum class CloseOrder { AudioFirst, GuiFirst };
enum class Delivery { Immediate, Queued };

struct CloseResult {
  int audio_answer = 0;  // MC_CLOSE, or 0 when there was no audio object
  int gui_answer = 0;    // GC_CLOSE, or 0 when there was no GUI object
  CallLog log;           // the instance's whole log, close included
  std::vector<std::string> faults;
};

// Answers HR_TIME_INFO instead of the transport. The argument is the
// request's bits (value).
using TimeInfoProvider = std::function<void*(int request_bits)>;
// The device context GC_DRAW passes; a drawing surface plugs in here.
using DrawContextProvider = std::function<void*(Instance&, const WindowInfo&)>;

class Host {
 public:
  static constexpr int kDefaultHostId = 0x7E57;

  Host();
  // Closes what is still open, audio side first.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // ---- settings for instances opened from now on; the block size stays
  // as it is once an instance is open (its buffers have that length) ----
  void setSampleRate(float rate) { sample_rate_ = rate; }
  float sampleRate() const { return sample_rate_; }
  void setBlockSize(int size) { block_size_ = size > 0 ? size : 1; }
  int blockSize() const { return block_size_; }
  void setHostId(int id) { host_id_ = id; }
  int hostId() const { return host_id_; }
  // Whether every audio output is appended to its recording after each block.
  void setRecording(bool on) { recording_ = on; }

  // ---- instances ----
  // Makes the audio object and (unless with_gui is false) the GUI object;
  // the library must outlive the instance.
  Instance& add(const Library& library, std::string name = {}, bool with_gui = true);
  // add, then open both sides (GC_OPEN with gui_open_index).
  Instance& addOpen(const Library& library, std::string name = {}, int gui_open_index = 0);
  const std::vector<std::unique_ptr<Instance>>& instances() const { return instances_; }
  Instance* find(const std::string& name);
  // Closes what is still open of an instance in that order and removes it.
  CloseResult close(Instance& instance, CloseOrder order = CloseOrder::AudioFirst);
  // One side only, as a host does when a panel goes and the audio stays (or
  // the other way round); the instance stays listed, its log readable,
  // until close. The answer of MC_CLOSE or GC_CLOSE, 0 when already gone.
  int closeAudio(Instance& instance);
  int closeGui(Instance& instance);

  // ---- running ----
  // Processes in blocks of the block size, instances in creation order.
  void run(int samples);
  int clock() const { return clock_; }   // the first sample of the next block
  int now() const { return now_; }       // what HR_SAMPLE_CLOCK answers
  // Moves the clock between runs (e.g. close to the wrap).
  void setClock(int clock) { clock_ = now_ = buffer_clock_ = clock; }
  int bufferClock() const { return buffer_clock_; }

  // ---- messages between the two sides ----
  // Queued: HR_TO_GUI and GR_TO_DSP are held, in order, until delivered
  // here, as a host that hands them to the other thread later does. A side
  // closed meanwhile (closeAudio, closeGui) leaves the messages for the
  // other side waiting; those for the closed side are dropped when they
  // come due. Closing both sides (close) drops the instance's messages.
  void setDelivery(Delivery d) { delivery_ = d; }
  Delivery delivery() const { return delivery_; }
  size_t pendingMessages() const { return messages_.size(); }
  size_t pendingMessages(Side to) const;
  // Delivers queued messages, and those they cause, in order.
  void deliverMessages();
  // Delivers the messages queued now for that side, in order; those they
  // cause (an answer) stay queued.
  void deliverMessages(Side to);
  // Delivers the oldest queued message alone; false when none is queued.
  bool deliverNextMessage();

  // ---- wiring (DSP pin numbers) ----
  // Audio, MIDI, text and value pins; both pins become connected.
  bool connect(Instance& from, int out_pin, Instance& to, int in_pin);

  // ---- shared state ----
  SharedBlocks& sharedBlocks() { return blocks_; }
  WindowContexts& contexts() { return contexts_; }
  Instance* mouseCapture() const { return capture_; }

  // ---- hooks ----
  void setHandler(Side side, int opcode, RequestHandler handler);
  void setTimeInfoProvider(TimeInfoProvider p) { time_info_ = std::move(p); }

  // ---- the transport: HR_TIME_INFO answers null until a change is made ----
  Transport& transport() { return transport_; }

  // ---- HR_LEAD_INSTANCE: the first instance of a library with an audio
  // object, unless one is named; a named lead that is gone leaves the
  // first again ----
  void setLead(const Library& library, std::string name);
  Instance* lead(const Library& library);
  void setDrawContextProvider(DrawContextProvider p) { draw_context_ = std::move(p); }

 private:
  friend class Instance;

  struct Wire {
    Instance* from;
    int out_pin;
    Instance* to;
    int in_pin;
    int datatype;
  };
  struct Message {
    int cookie;
    Side to;
    int index, value;
    void* ptr;
  };

  void sendMessage(Instance& from, Side to, int index, int value, void* ptr);
  void deliver(const Message& m);
  ModuleRecord* leadRecord(const Library& library) const;
  const RequestHandler* handlerFor(Side side, int opcode) const;
  std::vector<const Wire*> wiresFrom(const Instance& from, int out_pin) const;
  std::vector<const Wire*> wiresTo(const Instance& to, int in_pin) const;
  long nextOrder() { return ++order_; }

  float sample_rate_ = 44100.0f;
  int block_size_ = 64;
  int host_id_ = kDefaultHostId;
  bool recording_ = false;
  int clock_ = 0;
  int now_ = 0;
  int buffer_clock_ = 0;
  int depth_ = 0;  // host calls running, for the log's nesting
  long order_ = 0;
  Delivery delivery_ = Delivery::Immediate;

  std::vector<std::unique_ptr<Instance>> instances_;
  std::vector<Wire> wires_;
  std::vector<Message> messages_;
  SharedBlocks blocks_;
  WindowContexts contexts_;
  Instance* capture_ = nullptr;
  std::vector<std::pair<std::pair<Side, int>, RequestHandler>> handlers_;
  TimeInfoProvider time_info_;
  Transport transport_;
  std::vector<std::pair<const Library*, std::string>> leads_;
  DrawContextProvider draw_context_;
};

}  // namespace testhost
