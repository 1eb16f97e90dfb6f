#pragma once
// A host for tests: it records every request either side makes and answers
// from a table the test fills in. Only one is live at a time; the callback
// reaches the live one.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host_interface/se_gui_base.h"
#include "host_interface/se_module_base.h"

struct HostCall {
  void* record;
  int opcode;
  int index;
  int value;
  void* ptr;
  float opt;
};

class FakeHost {
 public:
  using Handler = std::function<int(const HostCall&)>;

  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // The answer to every request with this opcode ...
  void answer(int opcode, int result);
  // ... or to those naming this index, which wins over the opcode's answer.
  void answer(int opcode, int index, int result);
  // For requests whose answer is written through ptr; wins over both.
  void handle(int opcode, Handler handler);

  const std::vector<HostCall>& calls() const { return calls_; }
  std::vector<HostCall> callsOf(int opcode) const;
  // Every opcode asked for, in order, leaving out the ones given.
  std::vector<int> opcodes(std::vector<int> leave_out = {}) const;
  void forget() { calls_.clear(); }

  static int SE_CDECL callback(void* record, int opcode, int index, int value, void* ptr,
                               float opt);

 private:
  int respond(const HostCall& call);

  std::vector<HostCall> calls_;
  std::map<int, int> by_opcode_;
  std::map<std::pair<int, int>, int> by_index_;
  std::map<int, Handler> handlers_;
};

// The host's way into the objects: through the records' entries only.
int moduleCommand(SEModule_base& module, int opcode, int index = 0, int value = 0,
                  void* ptr = nullptr, float opt = 0.0f);
void deliverEvent(SEModule_base& module, HostEvent event);
void runProcess(SEModule_base& module, int start, int count);
int guiCommand(SEGUI_base& gui, int opcode, int index = 0, int value = 0, void* ptr = nullptr,
               float opt = 0.0f);

// A float carrying these raw bits, as the host packs mouse flags into opt.
float floatFromBits(unsigned bits);
// "0x1234": how the probes write addresses and bit patterns.
std::string hex(const void* address);
std::string hex(unsigned bits);
// A made-up address that the code under test only passes along.
void* fakeAddress(int value);
