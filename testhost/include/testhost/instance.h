#pragma once
// One module instance in the test host: its audio object and GUI object,
// the pins the host keeps for them, and what they produced.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_interface/se_records.h"
#include "testhost/call_log.h"
#include "testhost/pins.h"

namespace testhost {

class Host;
class Instance;
class Library;

// A request as the module made it.
struct Request {
  Side side;
  int opcode;
  int index;
  int value;
  void* ptr;
  float opt;
};

// Answers a request instead of the host; nullopt leaves it to the host.
using RequestHandler = std::function<std::optional<int>(Instance&, const Request&)>;

class Instance {
 public:
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance();

  // ---- identity ----
  int cookie() const { return cookie_; }
  const std::string& name() const { return name_; }
  const Library& library() const { return library_; }
  Host& host() { return host_; }
  ModuleRecord* audioRecord() const { return audio_; }
  GuiRecord* guiRecord() const { return gui_; }
  bool hasAudio() const { return audio_ != nullptr; }
  bool hasGui() const { return gui_ != nullptr; }
  // Messages between the sides that found their side closed already.
  int droppedMessages() const { return dropped_messages_; }

  // ---- before open ----
  // Extra pins of a last description with IO_REPEATING.
  void setRepeats(int extra) { repeats_ = extra; }
  // Answers HR_PIN_COUNT with n instead of the described count.
  void setPinCount(int n) { pin_count_override_ = n; }
  // Stops asking MC_PIN_PROPERTIES after n descriptions.
  void setPinQueryCap(int n) { pin_query_cap_ = n; }
  void setHostId(int id) { host_id_ = id; }
  // MC_BLOCK_SIZE tells n rather than the buffers' length. A module counts
  // down a block size of samples before it asks to sleep: the benchmarks
  // keep a static module awake this way, so that they time the calls a
  // host makes rather than ones after the module asked to sleep.
  void setAnnouncedBlockSize(int n) { announced_block_size_ = n; }
  int hostId() const { return host_id_; }

  // ---- lifecycle ----
  // MC_PIN_PROPERTIES from property 0 until it answers 0; once.
  int queryPins();
  // Sample rate, block size, pin descriptions, bound variables, MC_OPEN.
  void open();
  bool isOpen() const { return open_; }
  // GC_OPEN with this index (1 or 0).
  void openGui(int index = 0);
  bool guiIsOpen() const { return gui_open_; }
  // Raw commands, logged; MC_CLOSE and GC_CLOSE here leave the side gone.
  int audioCommand(int opcode, int index = 0, int value = 0, void* ptr = nullptr,
                   float opt = 0.0f);
  int guiCommand(int opcode, int index = 0, int value = 0, void* ptr = nullptr, float opt = 0.0f);

  // ---- pins ----
  const std::vector<PinDescription>& descriptions() const { return descriptions_; }
  int pinCount() const;  // what HR_PIN_COUNT answers
  const std::vector<DspPin>& pins() const { return pins_; }
  DspPin* pin(int number);
  int guiPinCount() const { return static_cast<int>(gui_pins_.size()); }
  GuiPin* guiPin(int number);

  // ---- audio-side inputs; each change arrives as an event at the clock ----
  bool setText(int pin, std::string_view text);
  bool setInt(int pin, int value);
  bool setFloat(int pin, float value);
  bool setAudio(int pin, float constant);
  bool setAudio(int pin, AudioGenerator generator);
  // clock -1: the current sample clock.
  bool sendStatus(int pin, int status, int clock = -1);
  bool sendMidi(int pin, int clock, int message, int value2 = 0);
  void postEvent(const HostEvent& event);
  // A status event for every input, as a host sends after opening.
  void announceInputs(int status = PS_ONE_CHANGE);
  void setConnected(int pin, bool connected);

  // ---- sleeping ----
  bool asleep() const { return asleep_; }
  void wake();
  const std::vector<int>& sleepClocks() const { return sleep_clocks_; }
  const std::vector<int>& wakeClocks() const { return wake_clocks_; }

  // ---- outputs ----
  const std::vector<StatusOutput>& statusOutputs() const { return status_out_; }
  const std::vector<MidiOutput>& midiOutputs() const { return midi_out_; }
  const std::vector<TextOutput>& textOutputs() const { return text_out_; }
  // The pin's buffer as the last block left it.
  const std::vector<float>* audioBuffer(int pin) const;
  // Every block of each audio pin (inputs and outputs) appended, while
  // recording is on.
  void setRecording(bool on) { recording_ = on; }
  const std::vector<float>* recorded(int pin) const;
  void clearOutputs();

  // ---- GUI side ----
  // A value set here is reported to the panel when it changed.
  bool setGuiText(int pin, std::string_view text);
  bool setGuiInt(int pin, int value);
  bool setGuiFloat(int pin, float value);
  // GC_PIN_CHANGED whether or not anything changed.
  void reportGuiPin(int pin);
  std::string guiText(int pin) const;
  int guiInt(int pin) const;
  float guiFloat(int pin) const;
  std::pair<int, int> areaSize() const { return area_size_; }
  int areaMode() const { return area_mode_; }
  int repaints() const { return repaints_; }

  // The panel's window; its context starts the host's context chain.
  WindowInfo& window() { return window_; }
  // Mouse commands go to the panel holding the capture, if any.
  void mouseDown(int x, int y, int flags = 0, WindowInfo* wi = nullptr);
  void mouseUp(int x, int y, int flags = 0, WindowInfo* wi = nullptr);
  void mouseMove(int x, int y, int flags = 0, WindowInfo* wi = nullptr);
  // GC_DRAW; the device context comes from the host's drawing hook.
  void draw(WindowInfo* wi = nullptr);

  // ---- checking ----
  CallLog& log() { return log_; }
  // Requests the host could not make sense of, as text.
  const std::vector<std::string>& faults() const { return faults_; }
  void setHandler(Side side, int opcode, RequestHandler handler);
  void clearHandlers() { handlers_.clear(); }

  // What the host callback calls for a request of this instance.
  int handleRequest(Side side, void* record, int opcode, int index, int value, void* ptr,
                    float opt);

 private:
  friend class Host;
  Instance(Host& host, const Library& library, std::string name, int cookie);

  // Set-up
  void create(bool with_gui);
  void buildPins();
  void writeBoundVariables();

  // A log entry for a call starting now.
  Call beginCall(CallKind kind, Side side, int opcode, int index, int value, void* ptr,
                 float opt) const;
  // A command through a record's entry, in the log.
  int loggedCommand(Side side, void* record, CommandEntry entry, int opcode, int index, int value,
                    void* ptr, float opt);

  // Requests of each side
  int audioRequest(const Request& r);
  int guiRequest(const Request& r);
  void fault(std::string text);
  // The stamp an output or posted event takes effect at: never before now,
  // and an earlier one is a fault.
  int stampNotBefore(const Request& r, int clock, int now);
  void copyPinText(const DspPin& pin, const Request& r);
  void postRequestedEvent(const Request& r, int now);
  int sharedBlockRequest(const Request& r);
  void registerGuiPin(const Request& r);
  int copyWideText(const GuiPin& pin, const Request& r) const;
  void toScreen(const Request& r);

  // Events and running
  void queueEvent(HostEvent event);
  void deliverDueEvents(int pos);
  void runBlock(int block_start, int length);
  void fillInputs(int block_start, int length);
  void recordOutputs(int length);

  // Values shared between the sides and along wires. Origin says who
  // changed a value, so it is not sent back where it came from.
  enum class Origin { Test, Gui, Module, Wire };
  void applyDspText(DspPin& pin, std::string text, int clock, Origin origin);
  void applyDspWord(DspPin& pin, int32_t word, int clock, Origin origin);
  void forwardStatus(int out_pin, int status, int clock);
  bool writeGuiText(GuiPin& pin, std::string text);
  bool writeGuiWord(GuiPin& pin, int32_t word);
  void guiPinWritten(GuiPin& pin);
  void reportToPanel(int pin);
  void addGuiPin(std::unique_ptr<GuiPin> pin);
  void mouseCommand(int opcode, int x, int y, int flags, WindowInfo* wi);

  Host& host_;
  const Library& library_;
  std::string name_;
  int cookie_;
  ModuleRecord* audio_ = nullptr;
  GuiRecord* gui_ = nullptr;
  ProcessFunction process_ = nullptr;

  int block_size_ = 0;   // the buffers' length, fixed at open
  int counted_pins_ = 0;  // described audio-side pins plus repeats
  int repeats_ = 0;
  std::optional<int> pin_count_override_;
  std::optional<int> announced_block_size_;
  int pin_query_cap_ = 1024;
  int host_id_ = 0;
  bool queried_ = false;
  bool open_ = false;
  bool gui_open_ = false;
  bool asleep_ = false;
  bool recording_ = false;
  bool made_audio_ = false, made_gui_ = false;
  int dropped_messages_ = 0;

  std::vector<PinDescription> descriptions_;
  std::vector<DspPin> pins_;
  std::vector<std::unique_ptr<GuiPin>> gui_pins_;
  int registered_pins_ = 0;  // GR_ADD_PIN since the last GC_OPEN
  // GUI pin writes made before the descriptions were read (a GUI
  // constructor runs first); they reach their pins once the pins exist.
  struct EarlyWrite {
    Request request;
    std::string text;
  };
  std::vector<EarlyWrite> early_gui_writes_;
  int report_depth_ = 0;

  std::vector<HostEvent> pending_;  // by time stamp, then arrival
  std::vector<int> sleep_clocks_, wake_clocks_;
  std::vector<StatusOutput> status_out_;
  std::vector<MidiOutput> midi_out_;
  std::vector<TextOutput> text_out_;

  std::pair<int, int> area_size_{-1, -1};
  int area_mode_ = -1;
  int repaints_ = 0;
  WindowInfo window_{};

  CallLog log_;
  std::vector<std::string> faults_;
  std::vector<std::pair<std::pair<Side, int>, RequestHandler>> handlers_;
};

}  // namespace testhost
