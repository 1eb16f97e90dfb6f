#include "fake_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
FakeHost* g_live_host = nullptr;
}

FakeHost::FakeHost() { g_live_host = this; }
FakeHost::~FakeHost() {
  if (g_live_host == this) g_live_host = nullptr;
}

void FakeHost::answer(int opcode, int result) { by_opcode_[opcode] = result; }
void FakeHost::answer(int opcode, int index, int result) { by_index_[{opcode, index}] = result; }
void FakeHost::handle(int opcode, Handler handler) { handlers_[opcode] = std::move(handler); }

std::vector<HostCall> FakeHost::callsOf(int opcode) const {
  std::vector<HostCall> found;
  for (const auto& c : calls_)
    if (c.opcode == opcode) found.push_back(c);
  return found;
}

std::vector<int> FakeHost::opcodes(std::vector<int> leave_out) const {
  std::vector<int> found;
  for (const auto& c : calls_)
    if (std::find(leave_out.begin(), leave_out.end(), c.opcode) == leave_out.end())
      found.push_back(c.opcode);
  return found;
}

int FakeHost::respond(const HostCall& call) {
  calls_.push_back(call);
  if (auto h = handlers_.find(call.opcode); h != handlers_.end()) return h->second(call);
  if (auto a = by_index_.find({call.opcode, call.index}); a != by_index_.end()) return a->second;
  if (auto a = by_opcode_.find(call.opcode); a != by_opcode_.end()) return a->second;
  return 0;
}

int SE_CDECL FakeHost::callback(void* record, int opcode, int index, int value, void* ptr,
                                float opt) {
  if (!g_live_host) return 0;
  return g_live_host->respond({record, opcode, index, value, ptr, opt});
}

int moduleCommand(SEModule_base& module, int opcode, int index, int value, void* ptr, float opt) {
  ModuleRecord* r = module.record();
  return r->command_entry(r, opcode, index, value, ptr, opt);
}

void deliverEvent(SEModule_base& module, HostEvent event) {
  ModuleRecord* r = module.record();
  r->event_entry(r->object_ptr, &event);
}

void runProcess(SEModule_base& module, int start, int count) {
  ModuleRecord* r = module.record();
  r->process_entry(r->object_ptr, start, count);
}

int guiCommand(SEGUI_base& gui, int opcode, int index, int value, void* ptr, float opt) {
  GuiRecord* r = gui.record();
  return r->command_entry(r, opcode, index, value, ptr, opt);
}

float floatFromBits(unsigned bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::string hex(unsigned bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", bits);
  return text;
}

std::string hex(const void* address) { return hex(static_cast<unsigned>(addressToInt(address))); }

void* fakeAddress(int value) { return intToAddress<void>(value); }
